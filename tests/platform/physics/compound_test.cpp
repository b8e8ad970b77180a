// Bodies made of several colliders, kinematic bodies pushing dynamic ones, and the lifecycle
// of physics objects across handlers that destroy things and across scene reloads.
#include "physics_scene.h"

namespace sr::test {
namespace {

TEST(PhysicsCompoundTest, ChildCollidersFormOneBodyAndBothObjectsHearTheLanding) {
    PhysicsScene scene("compound.json");
    scene.Seconds(2.0f);
    Transform& body = scene.Get("Dumbbell").GetTransform();
    EXPECT_NEAR(body.Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(scene.Get("Left").GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(scene.Get("Right").GetTransform().Position().x -
                    scene.Get("Left").GetTransform().Position().x,
                2.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(body.Up(), Vector3(0, 1, 0)), 1.0f, 1e-3f);  // landed flat

    // Each child collider meets the ground once; the body's object hears both of them.
    EXPECT_EQ(scene.Component<ContactRecorder>("Left").Count("Ground"), 1u);
    EXPECT_EQ(scene.Component<ContactRecorder>("Right").Count("Ground"), 1u);
    EXPECT_EQ(scene.Component<ContactRecorder>("Dumbbell").Count("Ground"), 2u);
    for (auto& e : scene.Component<ContactRecorder>("Left").enters) {
        EXPECT_TRUE(e.thisIsSelf);
        EXPECT_NEAR(e.normal.y, 1.0f, 1e-3f);
    }
    EXPECT_EQ(scene.Component<BoxCollider>("Left").AttachedRigidbody(),
              &scene.Component<Rigidbody>("Dumbbell"));
}

TEST(PhysicsCompoundTest, KinematicBodyMovedByItsTransformShovesADynamicOne) {
    PhysicsScene scene("compound.json");
    scene.Seconds(2.5f);  // the pusher travels 5 units, reaching the crate after 1 s
    float pusher = scene.Get("Pusher").GetTransform().Position().z;
    float crate = scene.Get("Crate").GetTransform().Position().z;
    EXPECT_NEAR(pusher, 2.0f, 1e-3f);
    EXPECT_GT(crate, pusher + 0.9f);  // ahead of the pusher, not inside it
    EXPECT_GT(crate, 2.5f);
}

TEST(PhysicsCompoundTest, RemovingAChildColliderRebuildsTheBody) {
    PhysicsScene scene("compound.json");
    scene.Seconds(0.2f);
    scene.world.Destroy(scene.Get("Right"));
    scene.Seconds(2.0f);
    // The remaining box lands on its own; the body's pose follows it, not the old pair.
    EXPECT_NEAR(scene.Get("Left").GetTransform().Position().y, 0.5f, 0.05f);
    auto hit = scene.Physics().Raycast({1.0f, 5.0f, 0.0f}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Object().Name(), "Ground");
}

// Destroys whatever runs into it, except the ground it stands on.
class Wrecker : public Component {
  public:
    int heard = 0;
    void OnCollisionEnter(const Collision& c) override {
        ++heard;
        if (c.gameObject->Name() != "Ground") GetWorld().Destroy(*c.gameObject);
    }
};

TEST(PhysicsCompoundTest, HandlerDestroyingTheOtherSideEndsThePair) {
    PhysicsScene scene("compound.json");
    TypeRegistry::Get().Register<Wrecker>("Wrecker");
    auto* wrecker = scene.Get("Crate").AddComponent<Wrecker>();
    scene.Seconds(2.0f);
    EXPECT_EQ(wrecker->heard, 2);  // the ground, then the pusher
    EXPECT_EQ(scene.world.Find("Pusher"), nullptr);
    float crate = scene.Get("Crate").GetTransform().Position().z;
    scene.Seconds(0.5f);  // the world steps on without the pusher: nothing shoves the crate
    EXPECT_EQ(wrecker->heard, 2);
    EXPECT_NEAR(scene.Get("Crate").GetTransform().Position().z, crate, 0.05f);
}

TEST(PhysicsCompoundTest, ReloadingTheSceneReplacesEveryBody) {
    PhysicsScene scene("compound.json");
    scene.Seconds(1.0f);
    std::string error;
    ASSERT_TRUE(scene.world.LoadSceneNow(PhysicsFixture("compound.json"), &error)) << error;
    EXPECT_NEAR(scene.Get("Dumbbell").GetTransform().Position().y, 3.0f, 1e-6f);
    scene.Seconds(2.0f);
    EXPECT_NEAR(scene.Get("Dumbbell").GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(scene.Component<ContactRecorder>("Dumbbell").Count("Ground"), 2u);
}

}  // namespace
}  // namespace sr::test
