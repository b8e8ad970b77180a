// The camera rig: follows the player's camera point at its starting offset in the player's
// turning frame, turns with the player, eases horizontally, rises slowly but drops at once, and
// pushes its child camera back along the view axis as the stack grows. At a win it tightens its
// following and plays the "Adjust" framing clip while the player's root spins.
#pragma once

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

class PlayerController;

class CameraController : public Component {
  public:
    static inline Ref<CameraController> Instance;  // the live rig of the scene

    // Target, CameraLightSource and Cam are required: content that leaves one out fails to load.
    Ref<PlayerController> Target;
    Ref<Light> CameraLightSource;   // the only light that survives the rig's creation
    Ref<Transform> Cam;             // the camera, a child of the rig
    float ZoomOutAmount = 0.0f;     // zoom distance per stacked box
    float ZoomMax = 0.0f;           // largest zoom distance
    float LerpSpeed = 10.0f;        // horizontal following rate, per second
    float YSpeed = 3.0f;            // largest rising speed
    float RotateLerpSpeed = 20.0f;  // following rate from the win on
    Ref<Animation> CamAnim;         // on Cam; holds "Adjust"
    Vector3 StartOffset{0.0f};
    Vector3 CurrentZoomOffset{0.0f};
    Vector3 ZoomOutOffset{0.0f};
    Vector3 ZoomDirection{0.0f};  // out of the back of the camera, found at start-up

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void SetZoomOut(int StackCount);
    void FinalRotate();
};

}  // namespace sr
