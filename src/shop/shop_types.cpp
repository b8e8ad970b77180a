// Registers the shops' components.
#include "shop/shop_types.h"

#include "shop/cube_upgrade.h"

namespace sr {

void RegisterShopTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<CubeUpgrade>("CubeUpgrade", [](TypeBuilder<CubeUpgrade>& t) {
        t.Field("UpgradeCost", &CubeUpgrade::UpgradeCost);
    });
}

}  // namespace sr
