/*
 * Completes the level progress bar when an object tagged "PlayerObj" enters, if a UIManager
 * exists.
 */
#include "run/progress_end.h"

#include "platform/physics.h"
#include "ui/ui_manager.h"

namespace sr {

void ProgressEnd::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("PlayerObj")) return;
    if (UIManager* ui = UIManager::Instance.Get()) ui->FinishProgressBar();
}

}  // namespace sr
