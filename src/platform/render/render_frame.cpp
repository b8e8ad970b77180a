/*
 * Stores trails for a frame and supplies the camera maths. Trails share one point array and refer
 * to it by offset, while WorldToScreenPoint chains the view and projection matrices below.
 */
#include "platform/render/render_frame.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sr {

void RenderFrame::Clear() {
    items.clear();
    particles.clear();
    trails.clear();
    trailPoints.clear();
    shadows.clear();
}

void RenderFrame::AddTrail(std::span<const Vector3> points, const Color& startColor,
                           const Color& endColor, float startWidth, float endWidth,
                           const Vector3& flatNormal) {
    if (points.size() < 2) return;
    // The offset must be taken before the points are appended: with 5 points stored, 3 new ones
    // give firstPoint 5 and pointCount 3.
    trails.push_back(Trail{static_cast<uint32_t>(trailPoints.size()),
                           static_cast<uint32_t>(points.size()), startColor, endColor, startWidth,
                           endWidth, flatNormal});
    trailPoints.insert(trailPoints.end(), points.begin(), points.end());
}

Matrix4 ViewMatrix(const RenderCamera& camera) {
    // The conjugate inverts the rotation only while the quaternion has unit length.
    return glm::mat4_cast(glm::conjugate(camera.rotation)) *
           glm::translate(Matrix4(1.0f), -camera.position);
}

Matrix4 ProjectionMatrix(const RenderCamera& camera, float aspect) {
    return glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect, camera.nearClip,
                                 camera.farClip);
}

Vector3 WorldToScreenPoint(const RenderCamera& camera, int screenWidth, int screenHeight,
                           const Vector3& world) {
    const Vector4 view = ViewMatrix(camera) * Vector4(world, 1.0f);
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    const Vector4 clip = ProjectionMatrix(camera, aspect) * view;
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return Vector3((clip.x / w * 0.5f + 0.5f) * static_cast<float>(screenWidth),
                   (clip.y / w * 0.5f + 0.5f) * static_cast<float>(screenHeight), view.z);
}

}  // namespace sr
