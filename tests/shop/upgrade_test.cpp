// The two upgrade panels over a cost table {100, 200, 300}: the price labels, "Max" at the
// top, the gem and video buttons by the saved wallet, and the levels they store.
#include "shop/cube_upgrade.h"

#include "support/game_scene_test.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

class UpgradeTest : public GameSceneTest {
  protected:
    UpgradeTest() : GameSceneTest("tests/shop/fixtures/content") {}

    void Load(int gems) {
        Prefs::SetInt(UIManager::GEMKEY, gems);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("scenes/upgrades.json", &error)) << error;
        world.Frame(kFrame);
        cube = Find<CubeUpgrade>("CubeUpgrade");
        gem = Find<GemUpgrade>("GemUpgrade");
        ASSERT_TRUE(cube && gem);
    }
    static std::string Shown(const UpgradePanel& p) {
        return p.CurrentLevel_txt->text + " | " + p.GemNum->text + " | " +
               (p.GemBtn->ActiveSelf() ? "gem" : "-") + (p.AdBtn->ActiveSelf() ? " ad" : "");
    }

    CubeUpgrade* cube = nullptr;
    GemUpgrade* gem = nullptr;
};

TEST_F(UpgradeTest, GemPurchasesClimbTheCostTableToMax) {
    Load(10000);
    EXPECT_EQ(Prefs::GetInt(CubeUpgrade::CurrentUpgradeKey, -1), 0);  // written on first refresh
    EXPECT_EQ(Prefs::GetInt(GemUpgrade::CurrentUpgradeKey, -1), 0);
    EXPECT_EQ(CubeUpgrade::currentLevel(), 1);
    EXPECT_EQ(Shown(*cube), "x 1 | 100 | gem");

    // The box upgrade charges 100 and 200 and stops at 3 starting boxes.
    cube->GemUpgrade();
    EXPECT_EQ(Shown(*cube), "x 2 | 200 | gem");
    cube->GemUpgrade();
    EXPECT_EQ(Shown(*cube), "x 3 | Max | gem");
    cube->GemUpgrade();  // does nothing at the top
    EXPECT_EQ(CubeUpgrade::currentLevel(), 3);
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 10000 - 300);

    // The gem upgrade charges all three and stops at a multiplier of 4.
    for (const char* shown : {"x 2 | 200 | gem", "x 3 | 300 | gem", "x 4 | Max | gem"}) {
        gem->GemUpgradeType();
        EXPECT_EQ(Shown(*gem), shown);
    }
    gem->GemUpgradeType();
    EXPECT_EQ(GemUpgrade::GemMultiplier(), 4);
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 10000 - 300 - 600);
    EXPECT_EQ(Prefs::GetInt(UIManager::GEMKEY), 10000 - 900);
}

TEST_F(UpgradeTest, TheSavedWalletDecidesBetweenTheGemAndTheVideoButton) {
    Load(99);
    UIManager::Instance->AddGem(500, false);  // shown but not saved
    cube->UpdateUpgradeBtn();
    EXPECT_EQ(Shown(*cube), "x 1 | 100 | - ad");
    EXPECT_EQ(Shown(*gem), "x 1 | 100 | - ad");

    // The video's reward raises each by one level and spends nothing.
    cube->OnAdFinish();
    gem->OnADFinished();
    EXPECT_EQ(CubeUpgrade::currentLevel(), 2);
    EXPECT_EQ(GemUpgrade::GemMultiplier(), 2);
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 599);
    EXPECT_EQ(Shown(*cube), "x 2 | 200 | - ad");
}

TEST_F(UpgradeTest, AnEmptyCostTableIsAtTheTopAtOnce) {
    Load(1000);
    cube->UpgradeCost.clear();
    gem->UpgradeCost.clear();
    cube->UpdateUpgradeBtn();
    gem->UpdateUpgradeBtn();
    EXPECT_EQ(Shown(*cube), "x 1 | Max | gem");
    EXPECT_EQ(Shown(*gem), "x 1 | Max | gem");
    cube->GemUpgrade();
    gem->GemUpgradeType();
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 1000);
}

}  // namespace
}  // namespace sr::test
