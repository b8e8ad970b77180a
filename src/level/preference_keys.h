// Every preference key the game stores, in one place, grouped by the class that owns it and
// under the constant name that class uses. A key's text is written once, beside its class: this
// header only re-exports those constants. Keys of classes still to come are written here until
// their class takes them over (then the line here becomes a re-export). A class reads a key from
// the class that owns it; only a key still written here is read through this header, so the
// header adds no include cycle between the folders.
#pragma once

#include <string_view>

#include "level/game_manager.h"
#include "services/remote/remote_integer.h"
#include "shop/cube_upgrade.h"
#include "shop/shop_menu.h"
#include "ui/setting.h"
#include "ui/ui_manager.h"

namespace sr::keys {

namespace GameManager {
inline constexpr std::string_view CurrentLevelKey = sr::GameManager::CurrentLevelKey;
inline constexpr std::string_view LevelSeedKey = sr::GameManager::LevelSeedKey;
inline constexpr std::string_view LastPlayKey = sr::GameManager::LastPlayKey;
}  // namespace GameManager

namespace UIManager {
inline constexpr std::string_view GEMKEY = sr::UIManager::GEMKEY;
}  // namespace UIManager

namespace ShopMenu {
inline constexpr std::string_view CurrentItemKey = sr::ShopMenu::CurrentItemKey;
inline constexpr std::string_view PurchasedKeys = sr::ShopMenu::PurchasedKeys;
}  // namespace ShopMenu

namespace CubeShopMenu {
inline constexpr std::string_view CurrentItemKey = "CurrentCubeMat";  // int, selected box skin
inline constexpr std::string_view PurchasedKeys = "PCubes";           // int array, owned skins
}  // namespace CubeShopMenu

namespace CubeUpgrade {
inline constexpr std::string_view CurrentUpgradeKey = sr::CubeUpgrade::CurrentUpgradeKey;
}  // namespace CubeUpgrade

namespace GemUpgrade {
inline constexpr std::string_view CurrentUpgradeKey = "GemUp";  // int, gem upgrades bought
}  // namespace GemUpgrade

namespace Setting {
inline constexpr std::string_view VibrationKey = sr::Setting::VibrationKey;  // int, 1 on
}  // namespace Setting

// Keys whose owners declare no constant of their own.
inline constexpr std::string_view IsRateDoneKey = "isRateDone";  // RateUs, bool via the codec
// A remote value caches its last delivered integer under this prefix + its remote key.
inline constexpr std::string_view RemoteKeyPrefix = sr::RemoteInteger::KeyPrefix;

}  // namespace sr::keys
