// A second view of the wallet for the menus that hide the in-game counter (the start menu and
// the shops): its label follows the UI manager's shown balance every frame.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

class GemBalance : public Component {
  public:
    Ref<Text> Label;  // shows UIManager.CurrentGemNum

    void Update() override;

    static void Check(const GemBalance& balance, ReadContext& ctx);
};

}  // namespace sr
