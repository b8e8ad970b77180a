// Registers the shops' components and data assets: the character catalogue and the upgrades.
#include "shop/shop_types.h"

#include "shop/characters_data.h"
#include "shop/cube_upgrade.h"

namespace sr {

void RegisterShopTypes() {
    auto& r = TypeRegistry::Get();

    r.Register<CharactersData>("CharactersData", [](TypeBuilder<CharactersData>& t) {
        t.Field("Characters", &CharactersData::Characters).Check(&CharactersData::Check);
    });

    r.Register<CubeUpgrade>("CubeUpgrade", [](TypeBuilder<CubeUpgrade>& t) {
        t.Field("UpgradeCost", &CubeUpgrade::UpgradeCost);
    });
}

}  // namespace sr
