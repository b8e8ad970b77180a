/*
 * Finds the gate's Animation at Awake, then answers a trigger entry by an object tagged "Player"
 * with a trace event and whichever effects are set, keeping no record of earlier passes.
 */
#include "run/check_point.h"

#include "platform/physics.h"
#include "platform/trace.h"

namespace sr {

void CheckPoint::Awake() {
    if (Animation* anim = GetComponent<Animation>()) Anim = anim->SelfRefAs<Animation>();
}

void CheckPoint::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    Trace::Event("checkpoint", {{"name", Object().Name()}});
    if (AudioEvent) AudioEvent->PlayClip();
    for (auto& confetti : Confetti)
        if (ParticleSystem* ps = confetti.Get()) ps->Play();
    if (Animation* anim = Anim.Get()) anim->Play("Flag_stand");
}

}  // namespace sr
