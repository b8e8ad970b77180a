// The desktop window: an SDL2 window with an OpenGL 3.3 core context, or OpenGL ES 3.0 when
// core is not available, and the event pump that turns SDL events into the engine's
// InputState plus window events (quit, pause on focus loss or minimise, resize).
// Works under an X server (also xvfb-run) and with SDL_VIDEODRIVER=offscreen.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"

struct SDL_Window;
union SDL_Event;

namespace sr {

enum class GlProfile {
    Auto,    // core 3.3, falling back to ES 3.0
    Core33,  // OpenGL 3.3 core only
    Es30,    // OpenGL ES 3.0 only
};

struct WindowOptions {
    std::string title = "Stack Runner";
    int width = 540;  // portrait, like the phones the game is made for
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;
    GlProfile profile = GlProfile::Auto;
};

// What happened to the window during one PollEvents call.
struct WindowEvents {
    bool quit = false;          // closed or asked to quit
    bool pauseChanged = false;  // the application pause state changed this frame
    bool paused = false;        // current state: unfocused or minimised
    bool resized = false;       // the drawable size changed
};

class Window {
  public:
    // Opens the window and makes its context current. Failures (no video driver, no usable
    // context) are logged as errors and give nothing.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts the input frame (input.BeginFrame()), drains SDL's queue into it and sets the
    // screen size in pixels. The primary pointer is the left mouse button or the first touch.
    WindowEvents PollEvents(InputState& input);
    void SwapBuffers();

    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    [[nodiscard]] bool Fullscreen() const { return fullscreen_; }
    void SetVsync(bool vsync);

    // The kind of context actually made (Core33 or Es30) and the driver's version text.
    [[nodiscard]] GlProfile Profile() const { return profile_; }
    [[nodiscard]] const std::string& GlVersion() const { return glVersion_; }
    [[nodiscard]] glm::ivec2 DrawableSize() const;

  private:
    struct SdlWindowDeleter {
        void operator()(SDL_Window* window) const;
    };
    Window() = default;
    void HandleEvent(const SDL_Event& event, InputState& input, WindowEvents& events);
    [[nodiscard]] glm::vec2 MouseToPixels(int x, int y) const;
    void PressPointer(InputState& input, const glm::vec2& position);
    void ReleasePointer(InputState& input, const glm::vec2& position);

    std::unique_ptr<SDL_Window, SdlWindowDeleter> window_;
    void* context_ = nullptr;  // SDL_GLContext, deleted with the window
    GlProfile profile_ = GlProfile::Core33;
    std::string glVersion_;
    bool fullscreen_ = false;
    bool videoStarted_ = false;

    bool focused_ = true;
    bool minimised_ = false;
    bool paused_ = false;
    std::optional<int64_t> primaryFinger_;  // the touch that acts as the pointer
    bool releaseNextFrame_ = false;         // pressed and released within one frame
};

}  // namespace sr
