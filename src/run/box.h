// A box, loose on the track ("Collectible") or in the stack ("Respawn"). A magnet pulls a loose
// box to the foot of the stack; a stacked box hit head-on by a wall or a finish step is knocked
// off, and one that touches lava vanishes.
#pragma once

#include <optional>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

class Box : public Component {
  public:
    float MoveDuration = 1.0f;  // seconds a magnet pull takes to reach the stack
    Ref<ParticleSystem> PS;     // played when the box joins the stack
    bool IsFollwoing = false;   // being pulled towards the stack
    float time = 0.0f;          // seconds since the pull began
    Vector3 Startpos{0.0f};     // where the pull began (world)

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

    void Collect();
    void GoToPlayer();
    void DestroyBox();

    // A stacked box keeps the column: its sideways motion and rotation are frozen (world axes),
    // so only gravity and what it lands on move it while `Graphics` carries it through turns
    // and steering; a tall column would otherwise squeeze boxes out sideways. It moves to
    // `stackLayer` (unless -1), where it does not collide with the other stacked boxes. A box
    // that leaves the stack gets back the constraints and the layer it was authored with.
    void JoinColumn(int stackLayer);
    void LeaveColumn();

  private:
    std::optional<RigidbodyConstraints> looseConstraints_;
    int looseLayer_ = -1;
};

}  // namespace sr
