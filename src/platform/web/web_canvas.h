// The web page's canvas: a WebGL 2 context on it, the pointer and the page's visibility.
//
// The canvas is kept at its CSS size times the device pixel ratio, so a phone's screen is drawn
// at its full resolution, and InputState gets that size and pixel positions from the
// bottom-left, as on the desktop. The primary pointer is the first touch (later fingers are
// ignored until it lifts) or the left mouse button. Touch events are consumed, so the browser
// neither scrolls nor zooms while the player drags, nor makes mouse events of them. A hidden page
// (another tab, the phone's screen off) pauses the game.
#pragma once

#include <emscripten/html5.h>

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/input_script.h"

namespace sr {

class WebCanvas {
  public:
    // Makes a WebGL 2 context on the canvas element `selector` ("#canvas") current and starts
    // listening to it. A browser without WebGL 2 is logged as an error and gives nothing.
    static std::unique_ptr<WebCanvas> Open(const std::string& selector);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Starts the input frame: sizes the canvas to the page, then applies the pointer events that
    // arrived since the last call to `input`.
    void PollInput(InputState& input);

    // Canvas size in pixels, as of the last PollInput.
    [[nodiscard]] glm::ivec2 Size() const { return size_; }
    // Whether the page is hidden (the game should pause).
    [[nodiscard]] bool Hidden() const { return hidden_; }
    // Called as soon as the page is hidden or shown again: a hidden page gets no more frames,
    // so the game has to hear it from the event itself.
    void OnVisibilityChange(std::function<void(bool hidden)> handler) {
        visibilityHandler_ = std::move(handler);
    }

  private:
    WebCanvas() = default;
    void Resize();
    // CSS pixels from the canvas's top-left to drawable pixels from its bottom-left.
    [[nodiscard]] glm::vec2 ToPixels(double cssX, double cssY) const;
    void Queue(PointerPhase phase, glm::vec2 position);
    void Listen();
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);

    std::string selector_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    glm::ivec2 size_{1, 1};
    glm::dvec2 cssSize_{1.0, 1.0};
    bool hidden_ = false;
    std::function<void(bool)> visibilityHandler_;

    std::vector<InputRow> pending_;     // pointer events since the last PollInput
    std::optional<glm::vec2> hover_;    // the mouse's latest position while no button is down
    PointerPlayback playback_;          // the same edge rules as recorded input
    std::optional<long> primaryTouch_;  // the touch that acts as the pointer
    bool mouseDown_ = false;
};

}  // namespace sr
