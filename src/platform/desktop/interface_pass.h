// The interface drawn over a frame's scene, the same way in the desktop and the web loops: the
// pictures of the cameras that an image on screen shows, then the canvases and overlay labels.
#pragma once

namespace sr {

class GlRenderer;
class SceneRenderer;
class World;
struct RenderFrame;
struct UiDrawList;

// Draws the picture of every enabled camera whose render texture the interface list shows,
// after the screen's frame and before the interface (`scratch` is reused frame to frame).
void RenderTextureCameras(World& world, const UiDrawList& interface, SceneRenderer& scene,
                          RenderFrame& scratch, GlRenderer& renderer);

// After the screen's frame: builds `interface` from the world's interface, when the scene has
// one, draws the cameras it shows and then the interface itself over the frame.
void RenderInterface(World& world, UiDrawList& interface, SceneRenderer& scene,
                     RenderFrame& scratch, GlRenderer& renderer);

}  // namespace sr
