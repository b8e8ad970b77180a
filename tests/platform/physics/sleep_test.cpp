// Sleeping: a resting column falls asleep at the same step every run, keeps its touching pairs
// through sleep and wake-up, and wakes for each thing that can disturb it.
#include <functional>

#include "physics_scene.h"

namespace sr::test {
namespace {

std::string BoxName(int i) {
    return "Box" + std::to_string(i);
}

bool AllAsleep(PhysicsScene& scene) {
    for (int i = 0; i < 5; ++i)
        if (!scene.Component<Rigidbody>(BoxName(i)).IsSleeping()) return false;
    return true;
}

// Steps until the whole column sleeps; the step it fell asleep at, or 0 if it never did.
std::uint64_t SettleAsleep(PhysicsScene& scene, float seconds = 6.0f) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
        scene.Steps(1);
        if (AllAsleep(scene)) return scene.world.Time().fixedStepCount;
    }
    return 0;
}

TEST(PhysicsSleepTest, RestingColumnSleepsAtTheSameStepEveryRunAndWakesWithoutNewEnters) {
    PhysicsScene first("column.json");
    PhysicsScene second("column.json");
    const std::uint64_t asleepAt = SettleAsleep(first);
    ASSERT_GT(asleepAt, 0u);
    EXPECT_EQ(SettleAsleep(second), asleepAt);

    // An awake box dropped on top wakes the column through the pile.
    SceneObject& falling = first.world.CreateObject("Falling");
    falling.GetTransform().SetPosition({0.0f, 6.5f, 0.0f});
    falling.AddComponent<BoxCollider>();
    falling.AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    bool woke = false;
    for (int i = 0; i < 100 && !woke; ++i) {
        first.Steps(1);
        woke = !first.Component<Rigidbody>("Box0").IsSleeping();
    }
    EXPECT_TRUE(woke);
    first.Seconds(1.0f);
    EXPECT_NEAR(falling.GetTransform().Position().y, 5.5f, 0.05f);
    ASSERT_GT(SettleAsleep(first), 0u);

    // Every pair touched once in all that time: sleeping and waking ended none of them.
    EXPECT_EQ(first.Component<ContactRecorder>("Box0").Count("Ground"), 1u);
    for (int i = 0; i < 5; ++i) {
        auto& heard = first.Component<ContactRecorder>(BoxName(i));
        if (i > 0) {
            EXPECT_EQ(heard.Count(BoxName(i - 1)), 1u) << BoxName(i);
        }
        if (i < 4) {
            EXPECT_EQ(heard.Count(BoxName(i + 1)), 1u) << BoxName(i);
        }
        EXPECT_NEAR(first.Get(BoxName(i)).GetTransform().Position().y, 0.5f + float(i), 0.05f);
    }
    EXPECT_EQ(first.Component<ContactRecorder>("Box4").Count("Falling"), 1u);
}

struct WakeCase {
    const char* label;
    std::function<void(PhysicsScene&)> disturb;
    const char* woken;  // the box that must be awake one step later
    float heightAfter;  // its height a second later
};

TEST(PhysicsSleepTest, EachDisturbanceWakesTheBodyItConcerns) {
    const WakeCase cases[] = {
        {"moved by code",
         [](PhysicsScene& s) {
             s.Get("Box4").GetTransform().Translate({0.0f, 1.0f, 0.0f});
         },
         "Box4", 4.5f},
        {"velocity set",
         [](PhysicsScene& s) {
             s.Component<Rigidbody>("Box4").SetVelocity({0.0f, 2.0f, 0.0f});
         },
         "Box4", 4.5f},
        {"ground moved down",
         [](PhysicsScene& s) {
             s.Get("Ground").GetTransform().Translate({0.0f, -1.0f, 0.0f});
         },
         "Box0", -0.5f},
        {"ground collider disabled",
         [](PhysicsScene& s) { s.Component<BoxCollider>("Ground").SetEnabled(false); }, "Box0",
         -4.7f},  // free fall for 51 steps
        {"box below deactivated", [](PhysicsScene& s) { s.Get("Box0").SetActive(false); }, "Box1",
         0.5f},
        {"gravity changed",
         [](PhysicsScene& s) {
             s.Physics().SetGravity({0.0f, -20.0f, 0.0f});
         },
         "Box4", 4.5f},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.label);
        PhysicsScene scene("column.json");
        ASSERT_GT(SettleAsleep(scene), 0u);
        c.disturb(scene);
        scene.Steps(1);
        EXPECT_FALSE(scene.Component<Rigidbody>(c.woken).IsSleeping());
        scene.Seconds(1.0f);
        EXPECT_NEAR(scene.Get(c.woken).GetTransform().Position().y, c.heightAfter, 0.1f);
    }
}

TEST(PhysicsSleepTest, TriggerAppearingAroundASleepingBoxReportsItsEnter) {
    PhysicsScene scene("column.json");
    ASSERT_GT(SettleAsleep(scene), 0u);
    SceneObject& gate = scene.world.CreateObject("Gate");
    gate.GetTransform().SetPosition({0.0f, 2.5f, 0.0f});
    gate.AddComponent<BoxCollider>()->SetIsTrigger(true);
    scene.Steps(2);
    auto& heard = scene.Component<ContactRecorder>("Box2").enters;
    ASSERT_EQ(heard.size(), 3u);  // Box1, Box3, then the gate
    EXPECT_EQ(heard.back().other, "Gate");
    EXPECT_TRUE(heard.back().trigger);
}

TEST(PhysicsSleepTest, LongAsleepColumnIsStillHitByRaysAndSeenByAPassingTrigger) {
    PhysicsScene scene("column.json");
    ASSERT_GT(SettleAsleep(scene), 0u);
    scene.Seconds(1.0f);  // nothing awake near: out of the stepped world by now

    std::vector<std::string> hit;
    for (const RaycastHit& h : scene.Physics().RaycastAll({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}))
        hit.push_back(h.collider->Object().Name());
    EXPECT_EQ(hit, (std::vector<std::string>{"Box4", "Box3", "Box2", "Box1", "Box0", "Ground"}));

    // A trigger carried by a kinematic body sweeps through the middle box.
    SceneObject& sweeper = scene.world.CreateObject("Sweeper");
    sweeper.GetTransform().SetPosition({-4.0f, 2.5f, 0.0f});
    sweeper.AddComponent<Rigidbody>()->SetKinematic(true);
    sweeper.AddComponent<BoxCollider>()->SetIsTrigger(true);
    sweeper.AddComponent<Mover>()->velocity = {5.0f, 0.0f, 0.0f};
    scene.Seconds(2.0f);
    auto& heard = scene.Component<ContactRecorder>("Box2");
    EXPECT_EQ(heard.Count("Sweeper"), 1u);
    EXPECT_EQ(heard.Count("Box1"), 1u);
    EXPECT_EQ(heard.Count("Box3"), 1u);
    EXPECT_NEAR(scene.Get("Box2").GetTransform().Position().y, 2.5f, 0.05f);
}

TEST(PhysicsSleepTest, WithSleepingOffEveryBodyStaysAwakeUntilItIsAllowedAgain) {
    PhysicsScene scene("column.json");
    scene.Physics().SetSleepingAllowed(false);
    EXPECT_EQ(SettleAsleep(scene, 5.0f), 0u);
    scene.Physics().SetSleepingAllowed(true);
    EXPECT_GT(SettleAsleep(scene), 0u);
}

}  // namespace
}  // namespace sr::test
