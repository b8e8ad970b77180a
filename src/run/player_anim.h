// The component on each character rig: drives the animator from a ground probe, hops when a box
// joins, plays the gem burst at a win, switches between animated and ragdoll, and dresses the
// rig with the shop's character mesh.
//
// Rig set-up: the rig's object carries this, an Animator, a Rigidbody and a ConstantForce;
// `Ragdoll` lists the limb bodies, each with its collider on the same object.
#pragma once

#include <memory>
#include <vector>

#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

class PlayerAnim : public Component {
  public:
    std::vector<Ref<Rigidbody>> Ragdoll;  // limb bodies
    Ref<ParticleSystem> GemPS;            // gem burst at a win
    Ref<SkinnedMeshRenderer> meshRenderer;
    std::vector<std::shared_ptr<Material>> PlayerMats;  // body materials in authored order
    LayerMask GroundLayer;                              // what counts as ground for the animator
    Ref<Animator> Anim;                                 // taken at creation
    Ref<Rigidbody> rb;                                  // taken at creation
    float MaxLength = 1.0f;                             // length of the ground probe
    bool IsPlayerForced = false;  // a hop was asked for during this fixed step

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void Jump();
    void _jump();
    void PlayParticle();
    void RagdollPlayer(bool Active);
    void SetCharacterMesh(const std::shared_ptr<Mesh>& NewMesh);
    [[nodiscard]] bool IsOnGround() const;
};

}  // namespace sr
