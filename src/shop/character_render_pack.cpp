// CharacterRenderPack and RenderPack: the preview's mesh and materials, the turning stage and
// its confetti.
#include "shop/character_render_pack.h"

#include <glm/gtc/quaternion.hpp>

#include "shop/shop_check.h"
#include "ui/ui_manager.h"

namespace sr {

// Dresses the shop's preview model and runs the stage around it. Each component publishes itself
// through a static Instance in Awake, so other code can reach it without a reference. The mesh
// comes from a SetMesh call or, if none came before Start, from the UI manager; RenderPack turns
// the model on each update and plays the confetti on request.
void CharacterRenderPack::Awake() {
    Instance = SelfRefAs<CharacterRenderPack>();
}

void CharacterRenderPack::Start() {
    // A mesh set before Start wins; without the dressed_ test the UI manager's mesh would replace
    // it.
    if (dressed_ || !UIManager::Instance) return;
    if (auto mesh = UIManager::Instance->GetPlayerMesh()) SetMesh(mesh);
}

void CharacterRenderPack::SetMesh(const std::shared_ptr<Mesh>& NewMesh) {
    dressed_ = true;
    MeshFilter->SetSharedMesh(NewMesh);
    // These two meshes take the first two materials in reverse order; other meshes get the whole
    // list as authored.
    const bool swapped = NewMesh && (NewMesh->name == "motorcyclist" || NewMesh->name == "boy");
    if (swapped)
        MeshFilter->materials = {PlayerMats[1], PlayerMats[0]};
    else
        MeshFilter->materials = PlayerMats;
}

void CharacterRenderPack::Check(const CharacterRenderPack& pack, ReadContext& ctx) {
    RequireSet(ctx, "MeshFilter", pack.MeshFilter);
    // SetMesh reads entries 0 and 1 without a bounds test.
    if (pack.PlayerMats.size() < 2) {
        PathScope scope(ctx, "PlayerMats");
        ctx.Fail("the preview needs at least two materials (clothes and skin)");
    }
    RequireAllSet(ctx, "PlayerMats", pack.PlayerMats);
}

void RenderPack::Awake() {
    Instance = SelfRefAs<RenderPack>();
}

void RenderPack::Update() {
    if (!Turntable) return;
    // Scaling by the frame time keeps the turn independent of the frame rate: 30 degrees per
    // second over 0.02 s is 0.6 degrees.
    const float step = TurnSpeed * GetWorld().Time().deltaTime;
    Turntable->SetLocalRotation(Turntable->LocalRotation() *
                                glm::angleAxis(glm::radians(step), kUp));
}

void RenderPack::PlayConfetti() {
    CubeObj->SetActive(false);
    ConfettiPS->Play(true);
}

void RenderPack::Check(const RenderPack& pack, ReadContext& ctx) {
    RequireSet(ctx, "ConfettiPS", pack.ConfettiPS);
    RequireSet(ctx, "CubeObj", pack.CubeObj);
}

}  // namespace sr
