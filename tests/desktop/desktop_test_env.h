// Shared by the desktop tests: they draw offscreen unless a video driver was chosen (so they
// can also be run by hand under xvfb-run with SDL_VIDEODRIVER=x11).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/window.h"
#include "platform/render/image.h"

namespace sr::testing_env {

inline void UseOffscreenVideoUnlessChosen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A hidden window with a renderer on its context. The renderer is declared last so it goes
// first, while its context still exists.
struct OffscreenGl {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
};

// Fails the calling test when no window or renderer can be made: call it inside
// ASSERT_NO_FATAL_FAILURE.
inline void OpenOffscreenGl(OffscreenGl& gl, int width, int height,
                            GlProfile profile = GlProfile::Auto) {
    UseOffscreenVideoUnlessChosen();
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.profile = profile;
    gl.window = Window::Open(options);
    ASSERT_TRUE(gl.window);
    if (profile != GlProfile::Auto) {
        ASSERT_EQ(gl.window->Profile(), profile);
    }
    gl.renderer = GlRenderer::Create(gl.window->Profile());
    ASSERT_TRUE(gl.renderer);
}

// Set STACKRUN_RENDER_PNG_DIR to look at what the tests drew.
inline void KeepPng(const Image& image, const std::string& name) {
    if (const char* dir = std::getenv("STACKRUN_RENDER_PNG_DIR"))
        WritePng(std::string(dir) + "/" + name + ".png", image);
}

}  // namespace sr::testing_env
