// The plain-data description of one frame that a renderer draws: camera, light, sky, meshes,
// particles, trails and blob shadows. Scene components fill it; the desktop renderer draws it.
// Headless-safe, so the headless tool and the tests can build and inspect frames without GL.
//
// Keep one RenderFrame alive across frames and call Clear() before refilling it: the vectors
// keep their capacity, so steady-state frames allocate nothing (trails share one point array
// for the same reason).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/render/image.h"
#include "platform/render/mesh_data.h"

namespace sr {

struct RenderCamera {
    Vector3 position{0.0f, 0.0f, -10.0f};
    Quaternion rotation = IdentityRotation();  // looks along its +z
    float fieldOfView = 60.0f;                 // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

struct DirectionalLight {
    Vector3 direction = glm::normalize(Vector3(0.3f, -1.0f, 0.5f));  // the way the light travels
    Color color{1.0f};
    float intensity = 1.0f;
};

// A vertical gradient: `top` straight up, `bottom` at and below the horizon.
struct SkyGradient {
    Color top{0.35f, 0.70f, 1.00f, 1.0f};
    Color bottom{0.85f, 0.95f, 1.00f, 1.0f};
};

struct DrawItem {
    std::shared_ptr<const MeshData> mesh;  // cached by identity: do not change it once drawn
    Matrix4 model{1.0f};
    Color color{1.0f};                         // lit side
    Color shadeColor{0.6f, 0.6f, 0.7f, 1.0f};  // "_SColor": side turned away from the light
    std::shared_ptr<const Image> texture;      // "_MainTex", multiplied in; may be empty
    bool transparent = false;  // blended by colour alpha, drawn far to near after the opaque
    bool unlit = false;        // colour times texture, no light or shade
    // 0: the mesh's own texture coordinates. Above 0: the texture is laid over the world, one
    // repeat per this many units, on the plane each face turns to (so stretched boxes tile).
    float textureTiling = 0.0f;
};

// A camera-facing soft round quad.
struct Particle {
    Vector3 position{0.0f};
    float size = 1.0f;  // width in world units
    Color color{1.0f};
};

// A ribbon along trailPoints[firstPoint .. firstPoint + pointCount), ordered from the head (the
// emitter, where the start colour and width apply) to the tail. It turns to face the camera, or
// lies flat across `flatNormal` when that is set: a trail behind a runner points straight at a
// chasing camera, where a facing ribbon would collapse to a line.
struct Trail {
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    Color startColor{1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float startWidth = 0.5f;
    float endWidth = 0.0f;
    Vector3 flatNormal{0.0f};  // zero: face the camera
};

// A soft dark disc lying on the ground (y up) under an object.
struct BlobShadow {
    Vector3 position{0.0f};
    float radius = 0.5f;
    float opacity = 0.35f;
};

struct RenderFrame {
    RenderCamera camera;
    DirectionalLight light;
    SkyGradient sky;
    // Without the sky the picture starts from this colour, alpha included (a camera that
    // draws into a texture for the interface can leave its background see-through).
    bool drawSky = true;
    Color background{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<DrawItem> items;
    std::vector<Particle> particles;
    std::vector<Trail> trails;
    std::vector<Vector3> trailPoints;
    std::vector<BlobShadow> shadows;

    // Empties the lists, keeping their capacity, camera, light and sky.
    void Clear();
    // Appends a trail over `points` (head first).
    void AddTrail(std::span<const Vector3> points, const Color& startColor, const Color& endColor,
                  float startWidth, float endWidth, const Vector3& flatNormal = Vector3(0.0f));
};

// World to camera space: +x right, +y up, +z forward (left-handed, like the world).
[[nodiscard]] Matrix4 ViewMatrix(const RenderCamera& camera);
// Camera space to GL clip space for a viewport of the given width / height.
[[nodiscard]] Matrix4 ProjectionMatrix(const RenderCamera& camera, float aspect);
// Screen pixel of a world point (origin bottom-left, z = distance along the view axis); the
// same projection the renderer uses, for the interface's world-to-screen needs.
[[nodiscard]] Vector3 WorldToScreenPoint(const RenderCamera& camera, int screenWidth,
                                         int screenHeight, const Vector3& world);

}  // namespace sr
