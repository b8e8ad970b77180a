// MovingObstacle: the sweep's ends from Offset, the start where it was placed, the Speed² rule
// and exact reversals at the ends.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_types.h"
#include "platform/engine_types.h"
#include "platform/scene.h"
#include "run/moving_obstacle.h"

namespace sr::test {
namespace {

class MovingObstacleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
    }
    MovingObstacle& Make(float speed, float length, float offset, bool right, float yaw = 0.0f,
                         Vector3 at = {2, 0, 10}) {
        SceneObject& o = world.CreateObject("Obstacle");
        o.GetTransform().SetPositionAndRotation(at, EulerDegrees({0, yaw, 0}));
        auto* m = o.AddComponent<MovingObstacle>();
        m->Speed = speed;
        m->Length = length;
        m->Offset = offset;
        m->Right = right;
        return *m;
    }
    World world;
};

struct SweepCase {
    const char* name;
    float offset;
    bool right;
    float startAlong, endAlong;  // ends along the right axis from the placed position
    float startTime;             // of Duration
    bool rightAfterFirstFrame;
};

class SweepEnds : public MovingObstacleTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepEnds, EndsAndStartFollowOffset) {
    const SweepCase& c = GetParam();
    for (float yaw : {0.0f, 90.0f}) {
        MovingObstacle& m = Make(2.0f, 4.0f, c.offset, c.right, yaw);
        Vector3 p = m.GetTransform().Position(), r = m.GetTransform().Right();
        world.Frame(0.0f);  // Start, and a first frame without time
        EXPECT_FLOAT_EQ(m.Duration, 2.0f);
        EXPECT_NEAR(glm::distance(m.StartPos, p + r * c.startAlong), 0.0f, 1e-5f) << yaw;
        EXPECT_NEAR(glm::distance(m.EndPos, p + r * c.endAlong), 0.0f, 1e-5f) << yaw;
        EXPECT_NEAR(m.time, c.startTime * m.Duration, 1e-5f);
        EXPECT_NEAR(glm::distance(m.GetTransform().Position(), p), 0.0f, 1e-5f);
        EXPECT_EQ(m.Right, c.rightAfterFirstFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, SweepEnds,
    ::testing::Values(SweepCase{"centred", 0.0f, true, -2.0f, 2.0f, 0.5f, true},
                      SweepCase{"centredLeft", 0.0f, false, -2.0f, 2.0f, 0.5f, false},
                      // Placed at the right end: clamped there and turned left at once.
                      SweepCase{"halfLength", 2.0f, true, -4.0f, 0.0f, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovingObstacleTest, MovesAtSpeedSquaredAndDoublingSpeedIsFourTimesFaster) {
    MovingObstacle& slow = Make(1.0f, 8.0f, 0.0f, true, 0.0f, {0, 0, 0});
    MovingObstacle& fast = Make(2.0f, 8.0f, 0.0f, true, 0.0f, {0, 0, 5});
    world.Frame(0.0f);
    for (int i = 0; i < 25; ++i) world.Frame(0.02f);             // half a second
    EXPECT_NEAR(slow.GetTransform().Position().x, 0.5f, 1e-4f);  // 1² units per second
    EXPECT_NEAR(fast.GetTransform().Position().x, 2.0f, 1e-4f);  // 2² units per second
}

TEST_F(MovingObstacleTest, ReversesExactlyAtEachEndAndNeverLeavesTheSweep) {
    MovingObstacle& m = Make(2.0f, 4.0f, 0.0f, true, 0.0f, {0, 0, 0});
    world.Frame(0.0f);
    int reachedRight = 0, reachedLeft = 0;
    bool wasRight = m.Right;
    for (int i = 0; i < 600; ++i) {
        world.Frame(1.0f / 60.0f);
        float x = m.GetTransform().Position().x;
        ASSERT_GE(x, -2.0f - 1e-5f);
        ASSERT_LE(x, 2.0f + 1e-5f);
        if (m.Right != wasRight) {
            // A turn happens on the frame that lands exactly on an end.
            if (wasRight) {
                EXPECT_EQ(x, m.EndPos.x);
                ++reachedRight;
            } else {
                EXPECT_EQ(x, m.StartPos.x);
                ++reachedLeft;
            }
            wasRight = m.Right;
        }
    }
    // 10 s at 4 units per second over a 4-unit sweep: ten sweeps, five to each end.
    EXPECT_EQ(reachedRight, 5);
    EXPECT_EQ(reachedLeft, 5);
}

TEST_F(MovingObstacleTest, ZeroSpeedOrLengthStandsStill) {
    MovingObstacle& still = Make(0.0f, 4.0f, 0.0f, true);
    MovingObstacle& flat = Make(2.0f, 0.0f, 0.0f, true);
    Vector3 a = still.GetTransform().Position(), b = flat.GetTransform().Position();
    world.Frame(0.0f);
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(still.GetTransform().Position(), a);
    EXPECT_EQ(flat.GetTransform().Position(), b);
    EXPECT_FALSE(std::isnan(still.time));
    EXPECT_FALSE(std::isnan(flat.time));
}

// The position-at-time query the bots use agrees with where Update takes the obstacle, across
// reversals at both ends. Update stops a frame's overshoot at an end where the query folds it
// back, so each reversal may differ by one frame of travel (4 units/s here, frames of 0.01 s).
TEST_F(MovingObstacleTest, PositionAtForetellsWhereUpdateTakesIt) {
    for (bool right : {true, false}) {
        MovingObstacle& m = Make(2.0f, 4.0f, 0.5f, right);
        world.Frame(0.0f);
        for (float ahead : {0.1f, 0.9f, 1.3f, 2.7f}) {
            SCOPED_TRACE(testing::Message() << "right " << right << " ahead " << ahead);
            const Vector3 foretold = m.PositionAt(ahead);
            const int frames = static_cast<int>(std::lround(ahead / 0.01f));
            for (int i = 0; i < frames; ++i) world.Frame(0.01f);
            const float reversals = std::floor(ahead + 0.5f) + 1.0f;  // a sweep takes 1 s
            EXPECT_NEAR(glm::distance(m.GetTransform().Position(), foretold), 0.0f,
                        0.041f * reversals);
        }
    }
}

}  // namespace
}  // namespace sr::test
