// Rigid-body operations: velocity changes, constraints, the kinematic switch, gravity,
// constant forces, and the initial velocity authored in JSON.
#include "physics_scene.h"

namespace sr::test {
namespace {

// Drives single bodies through their Rigidbody calls and compares speed and position with values
// worked out by hand. Where reads the Transform, not the body, so the position checks also prove
// that the simulated pose was written back. Each test loads its own scene.
class RigidbodyTest : public ::testing::Test {
  protected:
    PhysicsScene scene{"bodies.json"};
    Vector3 Where(std::string_view name) { return scene.Get(name).GetTransform().Position(); }
};

TEST_F(RigidbodyTest, ConstantForceEqualToItsWeightHoldsABodyStill) {
    scene.Seconds(1.0f);
    EXPECT_NEAR(Where("Floater").y, 5.0f, 1e-3f);
    scene.Component<ConstantForce>("Floater").SetEnabled(false);
    scene.Seconds(0.5f);  // free fall: 0.5 * 9.81 * 0.25 ~ 1.2
    // Starting from y 5, the fall ends near 3.8, just under the limit of 4.
    EXPECT_LT(Where("Floater").y, 4.0f);
}

TEST_F(RigidbodyTest, VelocityChangeRespectsFrozenAxesUntilTheyAreRemoved) {
    auto& rb = scene.Component<Rigidbody>("Slider");
    rb.AddVelocityChange({1.0f, 3.0f, 0.0f});
    // Velocity is read back before any step runs, so the frozen y axis must be filtered when the
    // change is added, not during simulation.
    EXPECT_FLOAT_EQ(rb.Velocity().x, 1.0f);
    EXPECT_FLOAT_EQ(rb.Velocity().y, 0.0f);
    scene.Seconds(1.0f);
    EXPECT_NEAR(Where("Slider").x, 11.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Where("Slider").y, 5.0f);

    rb.SetConstraints(RigidbodyConstraints::None);
    rb.AddVelocityChange({0.0f, 2.0f, 0.0f});
    // Reads 2, not 5: the 3 refused while y was frozen was dropped, not saved up.
    EXPECT_FLOAT_EQ(rb.Velocity().y, 2.0f);
    scene.Seconds(0.5f);
    EXPECT_NEAR(Where("Slider").y, 6.0f, 1e-3f);  // no gravity on this one
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreVelocityChangesUntilReleased) {
    auto& rb = scene.Component<Rigidbody>("Puppet");
    rb.AddVelocityChange({0.0f, 0.0f, 20.0f});
    scene.Seconds(0.5f);
    EXPECT_FLOAT_EQ(Where("Puppet").z, 0.0f);

    // Released and pushed in the same breath, as a ragdoll is at death.
    rb.SetKinematic(false);
    rb.AddVelocityChange({0.0f, 0.0f, 20.0f});
    // Likewise 20, not 40, because the push given while kinematic left nothing behind.
    EXPECT_FLOAT_EQ(rb.Velocity().z, 20.0f);
    scene.Seconds(0.5f);
    EXPECT_NEAR(Where("Puppet").z, 10.0f, 1e-2f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransform) {
    scene.Component<Rigidbody>("Faller").SetKinematic(true);
    scene.Get("Faller").GetTransform().SetPosition({30.0f, 8.0f, 1.0f});
    scene.Seconds(0.5f);
    // An exact comparison: 25 steps of gravity and the authored velocity must not shift a
    // kinematic body at all.
    EXPECT_EQ(Where("Faller"), Vector3(30.0f, 8.0f, 1.0f));
    EXPECT_EQ(scene.Component<Rigidbody>("Faller").Position(), Vector3(30.0f, 8.0f, 1.0f));
}

TEST_F(RigidbodyTest, AuthoredVelocityAndGravityDriveAFreeBody) {
    scene.Seconds(1.0f);
    Vector3 p = Where("Faller");
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
    // Speed is updated before position, so 50 steps of 0.02 s fall 9.81 * 0.0004 * 1275, about
    // 5.00 rather than 4.905. The tolerance of 0.15 covers that gap.
    EXPECT_NEAR(p.y, 5.0f - 0.5f * 9.81f, 0.15f);  // Bullet integrates semi-implicitly
    EXPECT_NEAR(scene.Component<Rigidbody>("Faller").Velocity().y, -9.81f, 1e-3f);

    scene.Physics().SetGravity({0.0f, 0.0f, 0.0f});
    Vector3 v = scene.Component<Rigidbody>("Faller").Velocity();
    scene.Seconds(0.5f);
    EXPECT_NEAR(scene.Component<Rigidbody>("Faller").Velocity().y, v.y, 1e-4f);
}

TEST_F(RigidbodyTest, TeleportByCodeKeepsTheVelocity) {
    scene.Seconds(0.2f);
    auto& rb = scene.Component<Rigidbody>("Faller");
    Vector3 v = rb.Velocity();
    scene.Get("Faller").GetTransform().SetPosition({40.0f, 20.0f, 0.0f});
    scene.Steps(1);
    EXPECT_NEAR(Where("Faller").x, 40.0f, 1e-4f);
    // One step at roughly 2 units per second drops it only about 0.04, so a larger fall would mean
    // the teleport was lost or turned into speed.
    EXPECT_GT(Where("Faller").y, 19.5f);
    EXPECT_NEAR(rb.Velocity().z, v.z, 1e-4f);
}

}  // namespace
}  // namespace sr::test
