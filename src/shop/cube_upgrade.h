// The box upgrade: at stored level L a run starts with L + 1 boxes.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace sr {

class CubeUpgrade : public Component {
  public:
    static constexpr std::string_view CurrentUpgradeKey = "CubeUP";  // int, upgrades bought

    std::vector<int> UpgradeCost;  // UpgradeCost[L]: gems from stored level L to L + 1
    int CurrentLevel = 0;          // the stored level as last read or written here

    // Boxes a run starts with: the stored level ("CubeUP", absent 0) + 1, read on every call.
    [[nodiscard]] static int currentLevel();
};

}  // namespace sr
