// Camera maths (view, projection, world to screen) and the per-world render settings.
#include <cmath>

#include "platform/render.h"

namespace sr {

// Builds left-handed view and projection matrices, uses them to turn world points into pixels, and
// gives a world its render settings, adding them on first request.
Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    Vector3 eye = t.Position();
    return glm::lookAtLH(eye, eye + t.Forward(), t.Up());
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, int screenWidth, int screenHeight) const {
    float aspect = static_cast<float>(screenWidth) / static_cast<float>(std::max(1, screenHeight));
    Vector4 clip = ProjectionMatrix(aspect) * ViewMatrix() * Vector4(world, 1.0f);
    // A point in the camera's own plane has w 0, and the tiny value avoids a division by zero.
    float w = clip.w == 0.0f ? 1e-6f : clip.w;
    Vector3 ndc = Vector3(clip) / w;
    // Normalised x runs from -1 to 1, so 0 on a 1080-wide screen gives 540. w is the depth,
    // negative behind the camera.
    return Vector3((ndc.x * 0.5f + 0.5f) * static_cast<float>(screenWidth),
                   (ndc.y * 0.5f + 0.5f) * static_cast<float>(screenHeight), clip.w);
}

RenderSettings& RenderSettings::Of(World& world) {
    if (auto* s = world.GetSystem<RenderSettings>()) return *s;
    return world.AddSystem(std::make_unique<RenderSettings>());
}

}  // namespace sr
