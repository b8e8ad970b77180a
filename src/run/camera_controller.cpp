// CameraController: the following, the rise limit, the zoom-out and the win framing.
#include "run/camera_controller.h"

#include <algorithm>

#include "run/player_controller.h"

namespace sr {

namespace {
constexpr float kZoomEaseRate = 5.0f;  // per second
}

void CameraController::Awake() {
    Instance = SelfRefAs<CameraController>();
    if (auto* anim = Cam->Object().GetComponent<Animation>())
        CamAnim = anim->SelfRefAs<Animation>();
    // Destroys the whole object that carries the light, not just the component.
    for (Light* light : GetWorld().FindObjectsOfType<Light>())
        if (!(CameraLightSource == light)) GetWorld().Destroy(light->Object());
}

void CameraController::Start() {
    // Measured in world axes and later turned by the player's rotation, so it matches the authored
    // view when the player starts unrotated.
    StartOffset = GetTransform().Position() - Target->GetCameraPos();
    ZoomOutOffset = Vector3(0.0f);
    ZoomDirection = -Cam->Forward();
}

void CameraController::FixedUpdate() {
    const float h = GetWorld().Time().fixedDeltaTime;
    const Quaternion targetRotation = Target->GetTransform().Rotation();
    const Vector3 desired = Target->GetCameraPos() + targetRotation * StartOffset;
    const Vector3 current = GetTransform().Position();
    // A rate of 10 with a step of 0.02 s closes 0.2 of the gap each step; the clamp prevents
    // overshooting.
    const float t = Clamp01(LerpSpeed * h);
    const float x = current.x + (desired.x - current.x) * t;
    const float z = current.z + (desired.z - current.z) * t;
    // Rises at most YSpeed per second, drops at once.
    const float y = std::min(current.y + h * YSpeed, desired.y);
    GetTransform().SetPosition(Vector3(x, y, z));
    CurrentZoomOffset = Lerp(CurrentZoomOffset, ZoomOutOffset, Clamp01(kZoomEaseRate * h));
    Cam->SetLocalPosition(CurrentZoomOffset);
    GetTransform().SetRotation(targetRotation);
}

void CameraController::SetZoomOut(int StackCount) {
    // Sets only the goal, which FixedUpdate eases towards. With 0.5 per box and a limit of 6, 8
    // boxes give 4 and 20 boxes give 6.
    ZoomOutOffset =
        ZoomDirection * std::min(ZoomOutAmount * static_cast<float>(StackCount), ZoomMax);
}

void CameraController::FinalRotate() {
    if (CamAnim) CamAnim->Play("Adjust");
    // FixedUpdate reads this on its next step, so the tighter following needs no separate mode.
    LerpSpeed = RotateLerpSpeed;
}

}  // namespace sr
