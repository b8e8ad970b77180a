// Plain mesh data and the procedural primitives the game builds its look from (boxes, track
// planes, ramps, gems, character parts). Headless-safe: no GL here; the desktop renderer uploads
// a MeshData once and keeps it cached by identity, so a mesh is not changed after first drawn.
//
// Winding: seen from the front, a triangle's corners run clockwise on screen, which in our
// left-handed world (+x right, +y up, +z forward) means cross(b - a, c - a) points along the
// outward normal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace sr {

struct Vertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector2 uv{0.0f};
    Color color{1.0f};  // multiplied with the material colours
};

struct MeshData {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangle list
};

// Every primitive is centred on the origin and sized by its arguments.
MeshData MakeBox(const Vector3& size = Vector3(1.0f));
// Flat, facing +y, in the xz plane.
MeshData MakePlane(const Vector2& size = Vector2(1.0f), int subdivisions = 1);
// A wedge rising along +z: low edge at the front (-z), vertical back face at +z.
MeshData MakeRamp(const Vector3& size = Vector3(1.0f));
// Axis along y, flat-capped, smooth sides.
MeshData MakeCylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
// A faceted cut stone: flat table on top, girdle, pointed base; flat-shaded facets.
MeshData MakeGem(float radius = 0.5f, float height = 1.0f, int facets = 8);
MeshData MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Axis along y; `height` is the full height including both caps (at least 2 * radius).
MeshData MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);

// A primitive by its content name ("box", "plane", "ramp", "cylinder", "gem", "sphere",
// "capsule"), fitted to the bounding size: the plane spans size.x by size.z, round shapes take
// their radius from size.x / 2 and their height from size.y. Unknown names give nothing.
std::optional<MeshData> MakePrimitive(std::string_view primitive, const Vector3& size,
                                      int segments = 24);

}  // namespace sr
