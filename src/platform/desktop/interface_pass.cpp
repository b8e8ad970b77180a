/*
 * Lets the interface's draw list decide what else is rendered. The list is built first, the
 * textures it shows select the cameras to draw, and the list itself is drawn last, so its images
 * can show this frame's pictures.
 */
#include "platform/desktop/interface_pass.h"

#include <algorithm>

#include "platform/desktop/gl_renderer.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui.h"

namespace sr {

void RenderTextureCameras(World& world, const UiDrawList& interface, SceneRenderer& scene,
                          RenderFrame& scratch, GlRenderer& renderer) {
    const auto shown = interface.Targets();
    if (shown.empty()) return;
    for (Camera* camera : SceneRenderer::TextureCameras(world)) {
        // Cameras whose texture isn't shown are skipped before the cost of building their scene.
        if (std::find(shown.begin(), shown.end(), camera->targetTexture) == shown.end()) continue;
        scene.Build(world, *camera, scratch);
        renderer.RenderToTexture(scratch, camera->targetTexture);
    }
}

void RenderInterface(World& world, UiDrawList& interface, SceneRenderer& scene,
                     RenderFrame& scratch, GlRenderer& renderer) {
    auto* ui = world.GetSystem<UiSystem>();
    if (!ui) return;
    ui->BuildDrawList(interface);
    RenderTextureCameras(world, interface, scene, scratch, renderer);
    renderer.RenderUi(interface);
}

}  // namespace sr
