// Starts the game-analytics service before its first frame. The level-end hooks are where
// milestone events would be reported; they report nothing yet.
#pragma once

#include "platform/scene.h"

namespace sr {

class MonetizationToolsManager : public Component {
  public:
    static inline Ref<MonetizationToolsManager> Instance;

    void Awake() override;
    void Start() override;

    void Level_5_End_Event() {}
    void Level_10_End_Event() {}
    void Level_20_End_Event() {}
    void Level_50_End_Event() {}
};

}  // namespace sr
