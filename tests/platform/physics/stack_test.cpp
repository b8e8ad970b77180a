// Dynamic columns of boxes: settling, riding a moving parent, running into a wall, landing on
// one, and reproducibility of the whole simulation.
#include <cstring>

#include "physics_scene.h"

namespace sr::test {
namespace {

// Runs columns of five boxes, Box0 at the bottom to Box4 on top, and checks where they come to
// rest and which contacts they report. Poses come from each box's Transform and contacts from its
// ContactRecorder, which keeps every enter since the scene was loaded, so counts cover the whole
// run. The last test runs one scene twice and compares the resulting poses bit by bit.
std::string BoxName(int i) {
    return "Box" + std::to_string(i);
}

TEST(PhysicsStackTest, ColumnOfFiveSettlesOnTheGroundAndStays) {
    PhysicsScene scene("column.json");
    scene.Seconds(2.0f);
    std::vector<Vector3> settled;
    for (int i = 0; i < 5; ++i) {
        Vector3 p = scene.Get(BoxName(i)).GetTransform().Position();
        EXPECT_NEAR(p.y, 0.5f + static_cast<float>(i), 0.05f) << BoxName(i);
        EXPECT_NEAR(p.x, 0.0f, 1e-3f);
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        settled.push_back(p);
    }
    scene.Seconds(3.0f);
    for (int i = 0; i < 5; ++i) {
        Vector3 p = scene.Get(BoxName(i)).GetTransform().Position();
        // Drift is measured from the pose at 2 s rather than the ideal height, so it can be held
        // to 0.002 although settling itself is allowed 0.05.
        EXPECT_NEAR(glm::length(p - settled[static_cast<std::size_t>(i)]), 0.0f, 2e-3f)
            << BoxName(i);
        EXPECT_LT(glm::length(scene.Component<Rigidbody>(BoxName(i)).Velocity()), 0.05f);
    }
    // Resting contacts enter once: only the bottom box touches the ground, and each box meets
    // its neighbours once in all that time.
    EXPECT_EQ(scene.Component<ContactRecorder>("Box0").Count("Ground"), 1u);
    for (int i = 0; i < 5; ++i) {
        auto& heard = scene.Component<ContactRecorder>(BoxName(i));
        // The end boxes have one neighbour each: nothing named Box-1 lies below Box0 and no Box5
        // lies above Box4.
        if (i > 0) {
            EXPECT_EQ(heard.Count("Ground"), 0u) << BoxName(i);
            EXPECT_EQ(heard.Count(BoxName(i - 1)), 1u) << BoxName(i);
        }
        if (i < 4) {
            EXPECT_EQ(heard.Count(BoxName(i + 1)), 1u) << BoxName(i);
        }
    }
}

TEST(PhysicsStackTest, ColumnRidesItsMovingParentAndKeepsItsLocalPose) {
    PhysicsScene scene("column_wall.json");
    scene.Seconds(0.6f);  // 3 units along, still short of the wall
    // 3 units in 0.6 s is 5 units per second, or 0.1 per step, so the 0.02 allowed below is less
    // than one step of lag.
    float holderZ = scene.Get("Holder").GetTransform().Position().z;
    EXPECT_NEAR(holderZ, 3.0f, 1e-3f);
    for (int i = 0; i < 5; ++i) {
        Transform& t = scene.Get(BoxName(i)).GetTransform();
        EXPECT_EQ(t.Parent(), &scene.Get("Holder").GetTransform());
        EXPECT_NEAR(t.Position().z, holderZ, 0.02f) << BoxName(i);
        EXPECT_NEAR(t.LocalPosition().y, 0.5f + static_cast<float>(i), 0.05f) << BoxName(i);
    }
}

TEST(PhysicsStackTest, WallTwoBoxesHighHitsExactlyTheBottomTwoHeadOn) {
    PhysicsScene scene("column_wall.json");
    scene.Seconds(1.5f);
    Vector3 travel = scene.Get("Holder").GetTransform().Forward();
    for (int i = 0; i < 5; ++i) {
        auto& enters = scene.Component<ContactRecorder>(BoxName(i)).enters;
        int headOn = 0;
        for (auto& e : enters) {
            // Enters from the ground and from neighbouring boxes are recorded in the same list.
            if (e.other != "Wall") continue;
            EXPECT_FALSE(e.trigger);
            EXPECT_TRUE(e.thisIsSelf);
            EXPECT_GE(e.contacts, 1u);
            EXPECT_LE(e.separation, 0.0f);
            // The normal points from the wall towards the box, so a frontal hit gives about -1.
            // Below -0.9 means within about 26 degrees of head on, while a box coming down on the
            // wall's top gives about 0.
            float d = glm::dot(e.normal, travel);
            if (d < -0.9f)
                ++headOn;
            else  // anything else against the wall is a graze from above
                EXPECT_GT(e.normal.y, 0.9f) << BoxName(i);
        }
        EXPECT_EQ(headOn, i < 2 ? 1 : 0) << BoxName(i);
    }
    // One enter for the whole time the bottom box is pressed against the wall.
    EXPECT_EQ(scene.Component<ContactRecorder>("Box0").Count("Wall"), 1u);
}

TEST(PhysicsStackTest, BoxLandingOnTopOfAWallGetsAnUpwardNormal) {
    PhysicsScene scene("landing.json");
    scene.Seconds(1.5f);
    auto& enters = scene.Component<ContactRecorder>("Falling").enters;
    // Stops the test if there is no enter, since enters[0] is read next. Exactly one also rules
    // out a bounce that would enter again.
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].other, "Wall");
    EXPECT_NEAR(enters[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(scene.Get("Falling").GetTransform().Position().y, 2.5f, 0.05f);
}

// The two members are compared separately, so any padding between them cannot affect the result.
struct PoseBits {
    Vector3 position;
    Quaternion rotation;
};

// The scene is local and is destroyed on return, so the second run starts from a fresh load; the
// poses are copied out first.
std::vector<PoseBits> RunColumnIntoWall() {
    PhysicsScene scene("column_wall.json");
    scene.Seconds(2.0f);
    std::vector<PoseBits> out;
    for (int i = 0; i < 5; ++i) {
        Transform& t = scene.Get(BoxName(i)).GetTransform();
        out.push_back({t.LocalPosition(), t.LocalRotation()});
    }
    return out;
}

TEST(PhysicsStackTest, TwoRunsOfTheSameSceneEndInBitIdenticalPoses) {
    auto first = RunColumnIntoWall();
    auto second = RunColumnIntoWall();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Stricter than ==, which treats 0 and -0 as equal. One differing bit fails the test, so
        // there is no tolerance to hide a small divergence between runs.
        EXPECT_EQ(std::memcmp(&first[i].position, &second[i].position, sizeof(Vector3)), 0) << i;
        EXPECT_EQ(std::memcmp(&first[i].rotation, &second[i].rotation, sizeof(Quaternion)), 0) << i;
    }
}

}  // namespace
}  // namespace sr::test
