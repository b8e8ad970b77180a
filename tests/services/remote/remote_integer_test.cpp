/*
 * Checks how stored integers become values: a RemoteInteger prefers the entry "remote_" plus its
 * key over its default, and CubeUpgrade adds one to its stored count.
 */
#include "services/remote/remote_integer.h"

#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "shop/cube_upgrade.h"

namespace sr {
namespace {

TEST(RemoteInteger, ReadsTheCachedValueElseItsDefault) {
    Prefs::OpenInMemory();
    RemoteInteger value;
    value.remoteKey = "character_index";
    value.defaultValue = 2;
    EXPECT_EQ(value.Value(), 2);
    Prefs::SetInt("remote_character_index", 0);
    // A stored 0 counts as a value, so the default of 2 must not return.
    EXPECT_EQ(value.Value(), 0);
    value.SetValue(5);
    EXPECT_EQ(Prefs::GetInt("remote_character_index"), 5);
    EXPECT_EQ(value.Value(), 5);
}

TEST(CubeUpgrade, CurrentLevelIsTheStoredCountPlusOne) {
    Prefs::OpenInMemory();
    EXPECT_EQ(CubeUpgrade::currentLevel(), 1);
    Prefs::SetInt(CubeUpgrade::CurrentUpgradeKey, 3);
    EXPECT_EQ(CubeUpgrade::currentLevel(), 4);
}

}  // namespace
}  // namespace sr
