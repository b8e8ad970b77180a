/*
 * A collider tagged Player starts the turn routine on the player instance; without an instance the
 * trigger stays unused for a later entry.
 */
#include "run/turn_point.h"

#include "platform/physics.h"
#include "run/player_controller.h"

namespace sr {

void TurnPoint::Start() {
    IsUsed = false;
}

void TurnPoint::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player") || IsUsed) return;
    PlayerController* player = PlayerController::Instance.Get();
    if (!player) return;
    IsUsed = true;
    player->StartRoutine(player->_Turn(IsToRight));
}

}  // namespace sr
