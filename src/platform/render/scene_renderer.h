// Turns the live scene into a RenderFrame for one camera: the light, the sky, every active mesh
// renderer on a layer the camera draws (procedural meshes cached on their Mesh asset,
// characters posed from their animator), particles, trails and blob shadows under renderers
// flagged castShadow. The screen's camera is the first enabled one without a target texture;
// cameras with one draw into it for the interface (see Camera).
// Headless-safe: it reads components and fills plain data; the GL renderer draws the result.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "platform/render/character_model.h"
#include "platform/render/render_frame.h"
#include "platform/scene.h"

namespace sr {

class SceneRenderer {
  public:
    // Clears `frame` and fills it from the world as the screen's camera sees it. Without such a
    // camera the frame keeps its previous camera and holds only the sky.
    void Build(World& world, RenderFrame& frame);
    // The same for one camera, whatever its target.
    void Build(World& world, const Camera& camera, RenderFrame& frame);

    // The enabled cameras that draw into a texture, in scene order.
    [[nodiscard]] static std::vector<Camera*> TextureCameras(World& world);

    // The mesh data a Mesh asset draws with, built once and kept on the asset; empty for
    // characters and unknown primitives (the latter logged once).
    [[nodiscard]] static std::shared_ptr<const MeshData> MeshDataFor(Mesh& mesh);

  private:
    // One pass over the world for everything a frame draws; returns the screen's camera.
    Camera* Gather(World& world);
    void Fill(World& world, const Camera* camera, RenderFrame& frame);
    void AddRenderer(World& world, MeshRenderer& renderer, RenderFrame& frame);
    void AddCharacter(MeshRenderer& renderer, const Mesh& mesh, RenderFrame& frame);
    void AddShadow(World& world, MeshRenderer& renderer, const Mesh& mesh, RenderFrame& frame);
    CharacterModel characters_;
    // Scratch, kept for their capacity: what one pass over the world found this frame.
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<TrailRenderer*> trails_;
    Light* light_ = nullptr;
    std::vector<Vector3> trailPoints_;
};

}  // namespace sr
