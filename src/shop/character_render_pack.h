// The preview model of the shop and the preview stage it stands on.
//
// CharacterRenderPack dresses the preview model in a character's mesh with the same material
// rule as the track's character. RenderPack is the stage: a camera drawing into a render
// texture that the interface shows, the model turning slowly, a box, and the confetti that the
// win panel plays.
#pragma once

#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

class CharacterRenderPack : public Component {
  public:
    static inline Ref<CharacterRenderPack> Instance;
    Ref<SkinnedMeshRenderer> MeshFilter;                // the preview model's body
    std::vector<std::shared_ptr<Material>> PlayerMats;  // at least two

    void Awake() override;
    // The shop dresses the preview when it is first shown; until then the stage (which the win
    // panel shows too) wears the saved character the run starts with.
    void Start() override;
    void SetMesh(const std::shared_ptr<Mesh>& NewMesh);

    static void Check(const CharacterRenderPack& pack, ReadContext& ctx);

  private:
    bool dressed_ = false;  // SetMesh has run
};

class RenderPack : public Component {
  public:
    static inline Ref<RenderPack> Instance;
    Ref<ParticleSystem> ConfettiPS;  // the burst, with its child effects
    Ref<SceneObject> CubeObj;        // the box on the stage
    Ref<Transform> Turntable;        // turns the model slowly
    float TurnSpeed = 30.0f;         // degrees per second

    void Awake() override;
    void Update() override;
    void PlayConfetti();

    static void Check(const RenderPack& pack, ReadContext& ctx);
};

}  // namespace sr
