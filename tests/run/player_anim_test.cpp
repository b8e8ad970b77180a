// The character rig: one hop per fixed step, the material order of two meshes, the ragdoll
// switch and the ground probe.
#include "run_scene.h"

namespace sr::test {
namespace {

// Calls the character rig's methods directly or through the player and reads back what they leave
// in the physics body, renderer and animator. Each test loads the run scene, which fills player
// and rig after one frame. Tests that depend on the rig standing still first wait 2.5 s, since its
// start-up hop would disturb the velocity and ground checks.
class CharacterRig : public RunScene {};

TEST_F(CharacterRig, JumpsAtMostOncePerFixedStep) {
    Load("scenes/run.json");
    Seconds(2.5f);  // the start-up hop has landed
    Rigidbody* body = rig->rb.Get();
    ASSERT_NE(body, nullptr);
    ASSERT_NEAR(body->Velocity().y, 0.0f, 0.05f);
    // Both calls come before the next fixed step. The speed ends near 7, not 14, so the second
    // call adds no push.
    rig->Jump();
    rig->Jump();
    EXPECT_TRUE(rig->IsPlayerForced);
    EXPECT_TRUE(rig->IsInvoking("_jump"));
    world.Frame(0.02f);
    EXPECT_NEAR(body->Velocity().y, 7.0f, 0.25f);
    EXPECT_FALSE(rig->IsPlayerForced);  // cleared by the fixed step
}

TEST_F(CharacterRig, BoyAndMotorcyclistSwapTheFirstTwoMaterials) {
    Load("scenes/run.json");
    auto first = std::make_shared<Material>();
    auto second = std::make_shared<Material>();
    auto third = std::make_shared<Material>();
    rig->PlayerMats = {first, second, third};
    auto boy = AssetDatabase::Get().Load<Mesh>("meshes/boy.json");
    auto body = AssetDatabase::Get().Load<Mesh>("meshes/body.json");
    ASSERT_EQ(boy->name, "boy");
    rig->SetCharacterMesh(boy);
    EXPECT_EQ(rig->meshRenderer->SharedMesh(), boy);
    EXPECT_EQ(rig->meshRenderer->materials,
              (std::vector<std::shared_ptr<Material>>{second, first}));
    rig->SetCharacterMesh(body);
    EXPECT_EQ(rig->meshRenderer->materials, rig->PlayerMats);
    // Renaming the same mesh object shows that its name decides the order. The body mesh restored
    // the full list just before, so this swap cannot be left over from the first one.
    boy->name = "motorcyclist";
    player->SetCharacterMesh(boy);
    EXPECT_EQ(rig->meshRenderer->materials,
              (std::vector<std::shared_ptr<Material>>{second, first}));
}

TEST_F(CharacterRig, RagdollSwitchesEveryPartAndPushesLimbsAlongWorldForward) {
    Load("scenes/run.json");
    player->GetTransform().SetRotation(AngleAxis(90.0f, kUp));  // face +x: limbs still go +z
    Seconds(1.0f);
    Rigidbody* limb = rig->Ragdoll.at(0).Get();
    ASSERT_NE(limb, nullptr);
    Collider* limbCollider = limb->GetComponent<Collider>();
    EXPECT_TRUE(limb->IsKinematic());
    EXPECT_FALSE(limbCollider->Enabled());
    EXPECT_FALSE(rig->GetComponent<ConstantForce>()->Enabled());

    rig->RagdollPlayer(true);
    EXPECT_FALSE(rig->Enabled());
    EXPECT_FALSE(rig->Anim->Enabled());
    EXPECT_TRUE(rig->GetComponent<ConstantForce>()->Enabled());
    EXPECT_FALSE(limb->IsKinematic());
    EXPECT_TRUE(limbCollider->Enabled());
    // The player faces +x, so a push along its own heading would show up in x instead.
    EXPECT_NEAR(limb->Velocity().z, 20.0f, 1e-3f);
    EXPECT_NEAR(limb->Velocity().x, 0.0f, 1e-3f);

    // A ragdoll no longer updates the ground flag.
    rig->Anim->SetBool("IsOnGround", false);
    Frames(3);
    EXPECT_FALSE(rig->Anim->GetBool("IsOnGround"));
}

TEST_F(CharacterRig, GroundProbeDrivesTheAnimator) {
    Load("scenes/run.json");
    Seconds(2.5f);
    EXPECT_TRUE(rig->IsOnGround());
    EXPECT_TRUE(rig->Anim->GetBool("IsOnGround"));
    // The probe is called without running a frame, so it must read the moved transform itself.
    rig->GetTransform().SetLocalPosition(Vector3(0.0f, 3.5f, 0.0f));  // well above the stack
    EXPECT_FALSE(rig->IsOnGround());
}

TEST_F(CharacterRig, DeathPushesTheRigAlongTheRunAndFreesIt) {
    Load("scenes/run.json");
    Seconds(2.5f);
    // Frozen first, so that finding None afterwards proves Death cleared the constraints.
    rig->rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    player->Death();
    EXPECT_TRUE(player->IsDead);
    EXPECT_EQ(rig->rb->Constraints(), RigidbodyConstraints::None);
    EXPECT_NEAR(rig->rb->Velocity().z, 10.0f, 1e-3f);
    EXPECT_EQ(rig->GetTransform().Parent(), nullptr);
    // The panel is only scheduled at this point; no frame has run since Death.
    EXPECT_TRUE(UIManager::Instance->IsInvoking("OpenLosePanel"));
}

}  // namespace
}  // namespace sr::test
