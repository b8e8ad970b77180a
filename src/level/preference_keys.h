// Every preference key the game stores, in one place, grouped by the class that owns it and
// under the constant name that class uses. A key's text is written once: classes that exist
// declare their own constant and it is re-exported here; the others are written here until
// their class takes them over, e.g.
//   static constexpr std::string_view CurrentItemKey = keys::ShopMenu::CurrentItemKey;
#pragma once

#include <string_view>

#include "level/game_manager.h"
#include "shop/cube_upgrade.h"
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
inline constexpr std::string_view CurrentItemKey = "CurrentPlayerMesh";  // int, selected character
inline constexpr std::string_view PurchasedKeys = "PCharacters";  // int array, owned characters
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
inline constexpr std::string_view VibrationKey = "Vibrate";  // int, 1 = on, anything else off
}  // namespace Setting

// Keys whose owners declare no constant of their own.
inline constexpr std::string_view IsRateDoneKey = "isRateDone";  // RateUs, bool via the codec
// A remote value caches its last delivered integer under this prefix + its remote key.
inline constexpr std::string_view RemoteKeyPrefix = "remote_";

}  // namespace sr::keys
