// Ray casts: layer masks per collider, triggers on request, unbounded length, nearest first.
#include "physics_scene.h"

namespace sr::test {
namespace {

// Casts rays into one fixture scene and checks which collider answers, how far away and with what
// normal. Casts along the shared above and down vectors start at y 10, so an expected distance is
// 10 minus the height of the surface hit. Layers builds a query's mask, and NameOf turns its
// result into text that can be compared even after a miss. Queries must answer for the scene as it
// is when asked, so several tests change layers, poses or parents and cast again without stepping.
LayerMask Layers(std::initializer_list<int> layers) {
    LayerMask m;
    // One bit per layer index: Layers({9}) sets bit 9, value 512. Indexes must stay within 0 to
    // 31, since a wider shift is undefined.
    for (int l : layers) m.value |= 1u << l;
    return m;
}

// GoogleTest builds a new fixture object for each test, so the scene is reloaded and a test may
// move or destroy objects without affecting the next.
class RaycastTest : public ::testing::Test {
  protected:
    PhysicsScene scene{"raycast.json"};
    const Vector3 above{0.0f, 10.0f, 0.0f};
    const Vector3 down{0.0f, -1.0f, 0.0f};

    std::string NameOf(const std::optional<RaycastHit>& hit) {
        return hit ? hit->collider->Object().Name() : "(none)";
    }
};

struct MaskCase {
    const char* label;
    LayerMask mask;
    QueryTriggers triggers;
    const char* expected;
    // Compared only when something was hit, so the 0 in the "(none)" rows is never checked.
    float distance;
};

TEST_F(RaycastTest, MaskAndTriggerChoiceDecideTheNearestHit) {
    // Under the ray the slab's top is at y 3.25, the crate's at 1.5 and the ground's at 0. The
    // slab is a trigger, so ignoring triggers moves the answer on to the crate.
    const MaskCase cases[] = {
        {"all layers", kAllLayers, QueryTriggers::Collide, "Slab", 6.75f},
        {"all, triggers ignored", kAllLayers, QueryTriggers::Ignore, "Crate", 8.5f},
        {"ground layer, triggers ignored", Layers({8}), QueryTriggers::Ignore, "Ground", 10.0f},
        {"crate layer", Layers({9}), QueryTriggers::Collide, "Crate", 8.5f},
        {"no layer", LayerMask{0}, QueryTriggers::Collide, "(none)", 0.0f},
        {"unused layer", Layers({3}), QueryTriggers::Collide, "(none)", 0.0f},
    };
    for (const MaskCase& c : cases) {
        auto hit = scene.Physics().Raycast(above, down, kInfiniteDistance, c.mask, c.triggers);
        EXPECT_EQ(NameOf(hit), c.expected) << c.label;
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.label;
            EXPECT_NEAR(hit->point.y, above.y - c.distance, 1e-3f) << c.label;
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f) << c.label;
        }
    }
}

TEST_F(RaycastTest, LengthBoundsTheRayAndInfinityReachesAnything) {
    Vector3 high{0.0f, 5000.0f, 0.0f};
    auto far =
        scene.Physics().Raycast(high, down, kInfiniteDistance, Layers({8}), QueryTriggers::Ignore);
    EXPECT_EQ(NameOf(far), "Ground");
    // EXPECT_EQ does not stop the test on a miss, so the result is tested before it is
    // dereferenced.
    if (far) {
        EXPECT_NEAR(far->distance, 5000.0f, 0.05f);
    }
    EXPECT_FALSE(scene.Physics().Raycast(high, down, 4000.0f, Layers({8})).has_value());
    // The ground is exactly 10 below the start, so 9.9 stops just short of it and 10.1 just
    // reaches it.
    EXPECT_FALSE(scene.Physics().Raycast(above, down, 9.9f, Layers({8}), QueryTriggers::Ignore));
    EXPECT_TRUE(scene.Physics().Raycast(above, down, 10.1f, Layers({8}), QueryTriggers::Ignore));
    // The direction's length does not matter.
    auto scaled = scene.Physics().Raycast(above, down * 7.0f, kInfiniteDistance, Layers({9}));
    ASSERT_TRUE(scaled);
    EXPECT_NEAR(scaled->distance, 8.5f, 1e-3f);
}

TEST_F(RaycastTest, DegenerateRaysHitNothing) {
    EXPECT_FALSE(scene.Physics().Raycast(above, Vector3(0.0f), 100.0f));
    EXPECT_FALSE(scene.Physics().Raycast(above, down, 0.0f));
    EXPECT_FALSE(scene.Physics().Raycast(above, down, -1.0f));
    // NaN makes every ordered comparison false, so a length check written as "less than or equal
    // to zero" would let it through; this direction needs its own case.
    EXPECT_FALSE(
        scene.Physics().Raycast(above, Vector3(std::numeric_limits<float>::quiet_NaN()), 100.0f));
}

TEST_F(RaycastTest, RayStartingInsideAColliderPassesOutOfIt) {
    // The crate spans y 0.5 to 1.5. A ray from y 1 must not report the crate it starts in, which
    // leaves the ground 1 below as the single hit.
    auto hits = scene.Physics().RaycastAll({0.0f, 1.0f, 0.0f}, down);  // from the crate's centre
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->Object().Name(), "Ground");
    EXPECT_NEAR(hits[0].distance, 1.0f, 1e-3f);
}

TEST_F(RaycastTest, RaycastAllReturnsEveryColliderNearestFirst) {
    auto hits = scene.Physics().RaycastAll(above, down);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->Object().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Slab", "Crate", "Ground"}));
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(RaycastTest, SpheresCapsulesAndRuntimeLayerChanges) {
    auto ball = scene.Physics().Raycast({5.0f, 10.0f, 0.0f}, down, kInfiniteDistance, Layers({9}));
    EXPECT_EQ(NameOf(ball), "Ball");
    if (ball) {
        EXPECT_NEAR(ball->distance, 9.0f, 1e-2f);
    }
    // A level ray from x -10 meets the pill at x -5.5, and the normal points back towards the
    // start.
    auto pill = scene.Physics().Raycast({-10.0f, 1.0f, 0.0f}, {1, 0, 0}, 20.0f, Layers({9}));
    EXPECT_EQ(NameOf(pill), "Pill");
    if (pill) {
        EXPECT_NEAR(pill->distance, 4.5f, 1e-2f);
        EXPECT_NEAR(pill->normal.x, -1.0f, 1e-2f);
    }

    // A collider's layer is its object's layer, read at query time.
    scene.Get("Crate").SetLayer(10);
    // No step runs after the layer change, so a layer cached at the last step would still answer
    // to 9 here.
    EXPECT_EQ(NameOf(scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({9}))),
              "(none)");
    EXPECT_EQ(NameOf(scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({10}))),
              "Crate");
}

TEST_F(RaycastTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    scene.Steps(1);
    // The step above has already run with the old pose. The crate's top is now at 4.5, so the
    // distance is 10 - 4.5 = 5.5, and a stale pose would give 8.5.
    scene.Get("Crate").GetTransform().SetPosition({0.0f, 4.0f, 0.0f});
    auto hit = scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({9}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    // A static collider moved by code is moved too.
    scene.Get("Ground").GetTransform().Translate({0.0f, -1.0f, 0.0f});
    auto ground =
        scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({8}), QueryTriggers::Ignore);
    ASSERT_TRUE(ground);
    EXPECT_NEAR(ground->distance, 11.0f, 1e-3f);
    // And through the component convenience.
    auto again = Physics::Raycast(scene.world, above, down, kInfiniteDistance, Layers({9}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->collider, hit->collider);
}

TEST_F(RaycastTest, QueriesSeeCollidersMovedByAnAncestorOrByReparenting) {
    // Only transforms whose chain changed are synced; a move or a re-parent further up counts.
    SceneObject& rig = scene.world.CreateObject("Rig");
    SceneObject& far = scene.world.CreateObject("Far");
    far.GetTransform().SetPosition({0.0f, 6.0f, 0.0f});
    SceneObject& plate = scene.world.CreateObject("Plate", &rig.GetTransform());
    plate.SetLayer(7);
    // Starts 50 units to the side, so the first cast down the y axis misses it.
    plate.GetTransform().SetLocalPosition({50.0f, 0.0f, 0.0f});
    plate.AddComponent<BoxCollider>()->SetSize({2.0f, 0.2f, 2.0f});
    scene.Steps(2);
    EXPECT_FALSE(scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({7})));

    // Only the parent moves: -50 + 50 puts the plate at x 0 and y 2. Half its 0.2 thickness puts
    // the top at 2.1.
    rig.GetTransform().SetPosition({-50.0f, 2.0f, 0.0f});
    auto hit = scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({7}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 10.0f - 2.1f, 1e-3f);

    scene.Steps(1);
    // With false the plate keeps its local offset of 50, not its world position, so it jumps to x
    // 50 and the ray misses. Keeping the world pose would leave it under the ray.
    plate.GetTransform().SetParent(&far.GetTransform(), false);
    EXPECT_FALSE(scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({7})));
    plate.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    hit = scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({7}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 10.0f - 6.1f, 1e-3f);

    // Moved, then gone before anything looked at the move: the next queries and steps follow
    // what is left (a sanitizer run catches a move remembered past its object).
    far.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    // The plate is now Far's child and must go with it. Left behind at y 3, it would be hit by the
    // last cast at 6.9.
    scene.world.Destroy(far);
    scene.world.Frame(0.0f);
    rig.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    scene.Steps(1);
    EXPECT_FALSE(scene.Physics().Raycast(above, down, kInfiniteDistance, Layers({7})));
}

}  // namespace
}  // namespace sr::test
