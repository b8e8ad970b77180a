// Box: the magnet pull towards the foot of the stack, and the knock-offs by walls, finish steps
// and lava.
#include "run/box.h"

#include <glm/geometric.hpp>

#include "run/player_controller.h"

namespace sr {

void Box::Awake() {
    // Only a pull has per-frame work: a resting crowd of loose boxes costs a frame nothing.
    SetUpdateWanted(IsFollwoing);
}

void Box::Update() {
    if (!IsFollwoing) return;
    PlayerController* player = PlayerController::Instance.Get();
    if (!player || !player->Graphics) return;
    time += GetWorld().Time().deltaTime;
    const float t = Clamp01(time / MoveDuration);
    // The target moves with the player, so the box homes in on it.
    GetTransform().SetPosition(Lerp(Startpos, player->Graphics->Position(), t));
}

void Box::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider) return;
    SceneObject& other = collision.collider->Object();
    PlayerController* player = PlayerController::Instance.Get();
    if (other.CompareTag("Wall") || other.CompareTag("Finish")) {
        const ContactPoint& contact = collision.GetContact(0);
        // Only a head-on hit against the direction of travel: landing on top of a wall or
        // grazing its side knocks nothing off.
        if (glm::dot(contact.normal, GetTransform().Forward()) < 0.0f && player)
            player->DropBox(GetTransform(), *collision.collider, contact.normal);
    }
    if (other.CompareTag("Lava")) {
        if (player)
            player->DropBox(GetTransform(), *collision.collider, collision.GetContact(0).normal);
        Object().SetActive(false);
    }
}

void Box::Collect() {
    if (PS) PS->Play();
    IsFollwoing = false;
    time = 0.0f;
    SetUpdateWanted(false);
}

void Box::GoToPlayer() {
    Startpos = GetTransform().Position();
    IsFollwoing = true;
    time = 0.0f;
    SetUpdateWanted(true);
}

void Box::DestroyBox() {
    Object().SetActive(false);
}

void Box::JoinColumn(int stackLayer) {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body || looseConstraints_) return;
    looseConstraints_ = body->Constraints();
    body->SetConstraints(*looseConstraints_ | RigidbodyConstraints::FreezePositionX |
                         RigidbodyConstraints::FreezePositionZ |
                         RigidbodyConstraints::FreezeRotation);
    looseLayer_ = Object().Layer();
    if (stackLayer >= 0) Object().SetLayer(stackLayer);
}

void Box::LeaveColumn() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body || !looseConstraints_) return;
    body->SetConstraints(*looseConstraints_);
    looseConstraints_.reset();
    Object().SetLayer(looseLayer_);
}

}  // namespace sr
