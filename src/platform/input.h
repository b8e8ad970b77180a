// Input and screen state for one frame: the primary pointer, key presses and the screen size.
// Backends (the desktop window, the headless tool's bots and input files) fill it before each
// frame; components only read it.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <unordered_set>

namespace sr {

// Click: a press and release in one frame on a control named by its object path (input files).
enum class PointerPhase { None, Down, Held, Up, Click };

struct InputState {
    // The primary pointer: the first touch, or the left mouse button.
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;  // is down this frame (also true in the frame it went down)
    bool pointerUp = false;    // was released this frame
    glm::vec2 pointerPosition{0.0f, 0.0f};  // pixels, origin at the bottom-left corner

    // Keys pressed this frame, by lower-case name ("space", "r", "f", "escape", ...).
    std::unordered_set<std::string> keysPressed;

    int screenWidth = 540;
    int screenHeight = 960;

    [[nodiscard]] bool KeyPressed(const std::string& name) const {
        return keysPressed.count(name) != 0;
    }

    // Clears the one-frame edges, keeping the held state and position.
    void BeginFrame() {
        pointerDown = false;
        pointerUp = false;
        keysPressed.clear();
    }
};

}  // namespace sr
