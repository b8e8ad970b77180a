/*
 * Copies the UI manager's gem count into a label each frame, and rejects at load a component
 * without the label, which Update uses unchecked.
 */
#include "ui/gem_balance.h"

#include <string>

#include "ui/ui_manager.h"

namespace sr {

void GemBalance::Update() {
    if (UIManager* ui = UIManager::Instance.Get()) Label->text = std::to_string(ui->CurrentGemNum);
}

void GemBalance::Check(const GemBalance& balance, ReadContext& ctx) {
    if (balance.Label) return;
    PathScope scope(ctx, "Label");
    ctx.Fail("Label must be set");
}

}  // namespace sr
