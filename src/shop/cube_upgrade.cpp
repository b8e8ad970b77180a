#include "shop/cube_upgrade.h"

#include "platform/prefs.h"

namespace sr {

int CubeUpgrade::currentLevel() {
    return Prefs::GetInt(CurrentUpgradeKey, 0) + 1;
}

}  // namespace sr
