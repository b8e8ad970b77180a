// Every preference key the game stores, in one place, grouped by the class that owns it and
// under the constant name that class uses. Owning classes take theirs over, e.g.
//   static constexpr std::string_view CurrentLevelKey = keys::GameManager::CurrentLevelKey;
// so each key's text is written exactly once.
#pragma once

#include <string_view>

namespace sr::keys {

namespace GameManager {
inline constexpr std::string_view CurrentLevelKey = "CurrentLevel";  // int, level from 1
inline constexpr std::string_view LevelSeedKey = "SelectedSeed";     // int, generated-track seed
inline constexpr std::string_view LastPlayKey = "LastPlay";  // string, local time of last quit
}  // namespace GameManager

namespace UIManager {
inline constexpr std::string_view GEMKEY = "Gem";  // int, the saved gem wallet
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
inline constexpr std::string_view CurrentUpgradeKey = "CubeUP";  // int, start-box upgrades bought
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
