// Trigger enters: once per overlap, again after leaving, never for disabled colliders or two
// static colliders, and delivered to both sides (and to a compound's body object).
#include "physics_scene.h"

namespace sr::test {
namespace {

class TriggerTest : public ::testing::Test {
  protected:
    PhysicsScene scene{"triggers.json"};

    void Place(std::string_view name, const Vector3& p) {
        scene.Get(name).GetTransform().SetPosition(p);
    }
    std::size_t Heard(std::string_view receiver, const std::string& other) {
        return scene.Component<ContactRecorder>(receiver).Count(other);
    }
};

TEST_F(TriggerTest, EnterFiresOnceWhileOverlappingAndAgainAfterReentering) {
    scene.Steps(2);
    EXPECT_EQ(Heard("Zone", "Runner"), 0u);

    Place("Runner", {0.5f, 0.0f, 0.0f});
    scene.Steps(1);
    EXPECT_EQ(Heard("Zone", "Runner"), 1u);
    EXPECT_EQ(Heard("Runner", "Zone"), 1u);
    EXPECT_TRUE(scene.Component<ContactRecorder>("Runner").enters.back().trigger);

    scene.Steps(20);  // staying inside, and moving about inside, is not a new enter
    Place("Runner", {-0.3f, 0.2f, 0.1f});
    scene.Steps(5);
    EXPECT_EQ(Heard("Zone", "Runner"), 1u);

    Place("Runner", {0.0f, 0.0f, -5.0f});
    scene.Steps(2);
    Place("Runner", {0.0f, 0.0f, 0.0f});
    scene.Steps(1);
    EXPECT_EQ(Heard("Zone", "Runner"), 2u);
    EXPECT_EQ(Heard("Runner", "Zone"), 2u);
}

TEST_F(TriggerTest, TwoStaticCollidersNeverReport) {
    scene.Steps(5);  // the post stands inside the zone from the start
    EXPECT_EQ(Heard("Zone", "Post"), 0u);
    EXPECT_EQ(Heard("Post", "Zone"), 0u);
}

TEST_F(TriggerTest, DisabledColliderReportsNothingAndEntersOnceEnabledInside) {
    Place("Ghost", {0.0f, 0.0f, 0.0f});
    scene.Steps(5);
    EXPECT_EQ(Heard("Zone", "Ghost"), 0u);
    for (const RaycastHit& hit : scene.Physics().RaycastAll({0, 0, -3}, {0, 0, 1}, 10.0f))
        EXPECT_NE(hit.collider->Object().Name(), "Ghost");

    scene.Component<BoxCollider>("Ghost").SetEnabled(true);
    scene.Steps(1);
    EXPECT_EQ(Heard("Zone", "Ghost"), 1u);
    EXPECT_EQ(Heard("Ghost", "Zone"), 1u);

    // Deactivated and activated again while still inside: a fresh enter on the next step.
    SceneObject& ghost = scene.Get("Ghost");
    ghost.SetActive(false);
    scene.Steps(3);
    EXPECT_EQ(Heard("Zone", "Ghost"), 1u);
    ghost.SetActive(true);
    scene.Steps(1);
    EXPECT_EQ(Heard("Zone", "Ghost"), 2u);
}

TEST_F(TriggerTest, CompoundTriggerReachesItsOwnObjectAndTheBodyObject) {
    Place("Carrier", {10.0f, 0.0f, -0.6f});  // the sensor sphere overlaps the crate's face
    scene.Steps(1);
    EXPECT_EQ(Heard("Sensor", "Crate"), 1u);
    EXPECT_EQ(Heard("Carrier", "Crate"), 1u);
    EXPECT_EQ(Heard("Crate", "Sensor"), 1u);
    EXPECT_EQ(scene.Component<SphereCollider>("Sensor").AttachedRigidbody(),
              &scene.Component<Rigidbody>("Carrier"));
    EXPECT_EQ(scene.Component<BoxCollider>("Crate").AttachedRigidbody(), nullptr);
}

TEST_F(TriggerTest, NothingMoreForAPairOnceOneSideIsDeactivated) {
    // The collector takes the gem on entry (deactivates it), as the run controller does.
    auto& gem = scene.Component<ContactRecorder>("Gem");
    Place("Collector", {20.0f, 0.0f, 0.0f});
    scene.Steps(1);
    EXPECT_EQ(Heard("Collector", "Gem"), 1u);
    EXPECT_EQ(gem.Count("Collector"), 0u);
    EXPECT_EQ(scene.world.Find("Gem"), nullptr);  // taken
    scene.Steps(5);
    EXPECT_EQ(Heard("Collector", "Gem"), 1u);
    EXPECT_EQ(gem.Count("Collector"), 0u);
}

}  // namespace
}  // namespace sr::test
