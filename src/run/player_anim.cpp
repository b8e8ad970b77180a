// PlayerAnim: the ground probe, the hop (at most one per fixed step), the win burst, the
// animated/ragdoll switch and the character mesh with its material order.
#include "run/player_anim.h"

namespace sr {

namespace {
constexpr float kJumpSpeed = 7.0f;
constexpr float kRagdollPush = 20.0f;
}  // namespace

void PlayerAnim::Awake() {
    if (auto* body = GetComponent<Rigidbody>()) rb = body->SelfRefAs<Rigidbody>();
    if (auto* animator = GetComponent<Animator>()) Anim = animator->SelfRefAs<Animator>();
}

void PlayerAnim::Update() {
    if (Anim) Anim->SetBool("IsOnGround", IsOnGround());
}

void PlayerAnim::FixedUpdate() {
    IsPlayerForced = false;
}

bool PlayerAnim::IsOnGround() const {
    // From one unit above the pivot, so the default length reaches exactly down to it.
    const Vector3 origin = GetTransform().Position() + kUp;
    return Physics::Raycast(GetWorld(), origin, -kUp, MaxLength, GroundLayer).has_value();
}

void PlayerAnim::Jump() {
    if (IsPlayerForced) return;
    IsPlayerForced = true;
    Invoke("_jump", 0.0f);
}

void PlayerAnim::_jump() {
    if (rb) rb->AddVelocityChange(kUp * kJumpSpeed);
}

void PlayerAnim::PlayParticle() {
    if (GemPS) GemPS->Play(true);
}

void PlayerAnim::RagdollPlayer(bool Active) {
    if (auto* force = GetComponent<ConstantForce>()) force->SetEnabled(Active);
    SetEnabled(!Active);
    if (Anim) Anim->SetEnabled(!Active);
    for (const Ref<Rigidbody>& limb : Ragdoll) {
        Rigidbody* body = limb.Get();
        if (!body) continue;
        if (auto* collider = body->GetComponent<Collider>()) collider->SetEnabled(Active);
        body->SetKinematic(!Active);
        // Along the world's forward axis, whatever way the player faces.
        if (Active) body->AddVelocityChange(kForward * kRagdollPush);
    }
}

void PlayerAnim::SetCharacterMesh(const std::shared_ptr<Mesh>& NewMesh) {
    if (!meshRenderer) return;
    meshRenderer->SetSharedMesh(NewMesh);
    const bool swapped = NewMesh && (NewMesh->name == "motorcyclist" || NewMesh->name == "boy");
    if (swapped && PlayerMats.size() >= 2)
        meshRenderer->materials = {PlayerMats[1], PlayerMats[0]};
    else
        meshRenderer->materials = PlayerMats;
}

}  // namespace sr
