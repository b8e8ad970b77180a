// Internal to the interface module: walking the canvases in drawing order.
#pragma once

#include <vector>

#include "platform/ui.h"

namespace sr {

// The enabled canvases of the world, lowest sorting order first.
std::vector<Canvas*> SortedCanvases(World& world);
// An element's matrix from its own local space to its canvas's space.
Matrix4 CanvasMatrix(const Transform& element);
Matrix4 LocalMatrix(const Transform& t);

// One graphic met on the walk, with what the walk knows about it.
struct UiElement {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Matrix4 matrix{1.0f};  // local to canvas space, press feedback included
    UiRect rect;           // in its local space
    float alpha = 1.0f;    // CanvasGroups above it
    float scale = 1.0f;    // the canvas scale
    bool raycast = false;  // a raycast target that no group blocks
};

// Every active, enabled graphic of every canvas in drawing order (later draws over earlier).
void WalkGraphics(World& world, std::vector<UiElement>& out);

}  // namespace sr
