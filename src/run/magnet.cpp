/*
 * Runs a timed pickup: Activate hangs the magnet on a target and enables its collider, each
 * "Collectible" box entering that collider is told to fly to the player, and Deactive ends it
 * after Duration seconds.
 */
#include "run/magnet.h"

#include "platform/physics.h"
#include "platform/trace.h"
#include "run/box.h"

namespace sr {

void Magnet::Awake() {
    if (Transform* model = MagnetObj.Get())
        if (auto* anim = model->Object().GetComponent<Animation>())
            Anim = anim->SelfRefAs<Animation>();
}

void Magnet::Activate(Transform& AttachTarget) {
    Trace::Event("magnet_on", {{"seconds", Duration}});
    if (ParticleSystem* ps = PS.Get()) ps->Play(true);
    // Parented first, because the local position set below is relative to the new parent.
    GetTransform().SetParent(&AttachTarget, true);
    if (Transform* model = MagnetObj.Get())
        model->SetLocalRotation(EulerDegrees({90.0f, 0.0f, 0.0f}));
    GetTransform().SetLocalPosition({0.0f, 0.0f, -2.0f});
    if (Animation* anim = Anim.Get()) anim->Stop();
    if (Collider* col = Col.Get()) col->SetEnabled(true);
    Invoke("Deactive", Duration);
}

void Magnet::Deactive() {
    Trace::Event("magnet_off");
    if (ParticleSystem* ps = PS.Get()) ps->Stop(true);
    if (Collider* col = Col.Get()) col->SetEnabled(false);
    Object().SetActive(false);
}

void Magnet::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Collectible")) return;
    // GoToPlayer restarts the pull from where the box is, so entering again begins it anew.
    if (Box* box = other.Object().GetComponent<Box>()) box->GoToPlayer();
}

}  // namespace sr
