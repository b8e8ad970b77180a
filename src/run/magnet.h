// A pick-up that, once taken, rides behind the player for Duration seconds and pulls the loose
// boxes entering its pull area (Col) to the stack. Its own object is tagged "Magnet" and carries
// the trigger through which the player takes it; Col sits on the same object, disabled until then.
#pragma once

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

class Magnet : public Component {
  public:
    float Duration = 5.0f;
    Ref<Collider> Col;         // the pull area
    Ref<Transform> MagnetObj;  // the visible model, a child of this object
    Ref<ParticleSystem> PS;    // runs while the magnet is active
    Ref<Animation> Anim;       // the idle animation on MagnetObj

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

    void Activate(Transform& AttachTarget);
    void Deactive();
};

}  // namespace sr
