/*
 * Covers the projection from world to screen and the per-frame draw lists. The projection tests
 * place a camera, project points whose answer follows from symmetry, and check position in pixels
 * and depth in world units. The frame test adds trails to the shared point list, then clears the
 * frame and looks at what is left.
 */
#include "platform/render/render_frame.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

TEST(WorldToScreenPoint, KeepsTheWorldAxesOnScreen) {
    RenderCamera camera;
    camera.position = {0.0f, 0.0f, 0.0f};
    const int w = 540, h = 960;
    const Vector3 ahead = WorldToScreenPoint(camera, w, h, {0.0f, 0.0f, 10.0f});
    EXPECT_NEAR(ahead.x, w / 2.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, h / 2.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // +x is right and +y is up on screen (origin bottom-left), as in the world.
    EXPECT_GT(WorldToScreenPoint(camera, w, h, {1.0f, 0.0f, 10.0f}).x, w / 2.0f);
    EXPECT_GT(WorldToScreenPoint(camera, w, h, {0.0f, 1.0f, 10.0f}).y, h / 2.0f);
    // Depth is signed, so a caller can tell a point behind the camera from one in front by its z.
    EXPECT_LT(WorldToScreenPoint(camera, w, h, {0.0f, 0.0f, -10.0f}).z, 0.0f);
}

TEST(WorldToScreenPoint, FollowsTheCameraPose) {
    RenderCamera camera;
    camera.position = {5.0f, 2.0f, 0.0f};
    camera.rotation = EulerDegrees({0.0f, 90.0f, 0.0f});  // looking along +x
    // The camera is at x = 5 and the point at x = 15 with the same y and z, so it lands in the
    // middle of 100 x 200 at depth 10.
    const Vector3 p = WorldToScreenPoint(camera, 100, 200, {15.0f, 2.0f, 0.0f});
    EXPECT_NEAR(p.x, 50.0f, 1e-3f);
    EXPECT_NEAR(p.y, 100.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
    // Looking along +x, the world's -z is on the right.
    EXPECT_GT(WorldToScreenPoint(camera, 100, 200, {15.0f, 2.0f, -1.0f}).x, 50.0f);
}

TEST(RenderFrame, TrailsShareOnePointListAndClearKeepsCapacity) {
    RenderFrame frame;
    const Vector3 first[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    const Vector3 second[] = {{1, 0, 0}, {1, 0, 1}};
    const Vector3 single[] = {{9, 9, 9}};
    frame.AddTrail(first, Color(1.0f), Color(0.0f), 1.0f, 0.0f);
    frame.AddTrail(single, Color(1.0f), Color(0.0f), 1.0f, 0.0f);  // no ribbon from one point
    frame.AddTrail(second, Color(1.0f), Color(0.0f), 1.0f, 0.0f);
    ASSERT_EQ(frame.trails.size(), 2u);
    // The first trail holds points 0 to 2 and the refused one adds none, so the second starts at
    // 3. If the single point had been appended before the refusal, this would be 4.
    EXPECT_EQ(frame.trails[1].firstPoint, 3u);
    EXPECT_EQ(frame.trails[1].pointCount, 2u);
    EXPECT_EQ(frame.trailPoints[frame.trails[1].firstPoint], Vector3(1, 0, 0));

    frame.items.resize(10);
    const size_t capacity = frame.items.capacity();
    frame.Clear();
    EXPECT_TRUE(frame.items.empty());
    EXPECT_TRUE(frame.trails.empty());
    EXPECT_TRUE(frame.trailPoints.empty());
    // Clearing keeps the allocation, so a frame object that is reused does not have to grow its
    // item list again.
    EXPECT_EQ(frame.items.capacity(), capacity);
}

}  // namespace
}  // namespace sr
