// The UI manager's first pieces: the first touch, the wallet, the result panels and the
// selected character's mesh.
#include <gtest/gtest.h>

#include "game/game_types.h"
#include "level/preference_keys.h"
#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "run/player_controller.h"
#include "shop/characters_data.h"
#include "ui/ui_manager.h"

namespace sr {
namespace {

// Runs a bare manager in a world of its own, without the authored interface, so each test adds
// just the objects it needs.
class UIManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        Prefs::OpenInMemory();
    }
    // No frame has run when this returns; tests that depend on start-up work step one themselves.
    UIManager& Make() {
        SceneObject& o = world.CreateObject("UI");
        return *o.AddComponent<UIManager>();
    }
    World world;
};

TEST_F(UIManagerTest, WalletStartsFromTheSavedGemsAndCreditsTheRun) {
    // The balance must be stored before the first frame, because the wallet is loaded from it once
    // and then counted in memory.
    Prefs::SetInt(UIManager::GEMKEY, 100);
    UIManager& ui = Make();
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(UIManager::Instance.Get(), &ui);
    EXPECT_EQ(ui.CurrentGemNum, 100);
    EXPECT_EQ(ui.RoundCollectedGems, 0);
    for (int i = 0; i < 5; ++i) ui.CollectGem(Vector3(0.0f));
    EXPECT_EQ(ui.CurrentGemNum, 105);
    EXPECT_EQ(ui.RoundCollectedGems, 5);
    EXPECT_EQ(UIManager::GemNum(), 100);  // plain credits stay in memory
    // Passing false credits the wallet but not the run: 105 + 7 gives 112 while the round count
    // stays at 5.
    ui.AddGem(7, false);
    EXPECT_EQ(ui.RoundCollectedGems, 5);
    // One gem more than the 112 held is refused and takes nothing. Spending exactly 112 succeeds
    // and, unlike a plain credit, also updates the store.
    EXPECT_FALSE(ui.UseGem(113));
    EXPECT_EQ(ui.CurrentGemNum, 112);
    EXPECT_TRUE(ui.UseGem(112));
    EXPECT_EQ(ui.CurrentGemNum, 0);
    EXPECT_EQ(UIManager::GemNum(), 0);
}

TEST_F(UIManagerTest, WinPanelOpensAfterItsDelayWithTheRunsGems) {
    UIManager& ui = Make();
    world.Frame(1.0f / 60.0f);
    ui.CollectGem(Vector3(0.0f));
    ui.CollectGem(Vector3(0.0f));
    ui.OpenWinPanel(3, 0.5f);
    ui.CollectGem(Vector3(0.0f));  // arrives after the win: not part of the total
    EXPECT_EQ(ui.WinMultiplier, 3);
    EXPECT_EQ(ui.WinRoundGems, 2);
    EXPECT_TRUE(ui.IsInvoking("_OpenWinPanel"));
    // 27 frames are 0.45 s, short of the 0.5 s delay; six more reach 0.55 s. The margin on both
    // sides keeps frame rounding from deciding the result.
    for (int i = 0; i < 27; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ui.IsWinPanelOpen);
    for (int i = 0; i < 6; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(ui.IsWinPanelOpen);
}

TEST_F(UIManagerTest, FirstPointerDownStartsTheRunOnce) {
    UIManager& ui = Make();
    SceneObject& player = world.CreateObject("Player");
    PlayerController* controller = player.AddComponent<PlayerController>();
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(controller->SpeedMultiplier, 0.0f);
    world.Input().pointerDown = true;
    world.Input().pointerHeld = true;
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(ui.HasStartedGames);
    EXPECT_EQ(controller->SpeedMultiplier, 1.0f);
    // A value other than 1 makes a second start visible, and the looser bound below tolerates a
    // small change during the frame.
    controller->SpeedMultiplier = 1.7f;
    world.Input().pointerDown = true;
    world.Frame(1.0f / 60.0f);
    EXPECT_GT(controller->SpeedMultiplier, 1.6f);  // later touches do not reset it to 1
}

TEST_F(UIManagerTest, PlayerMeshFollowsTheSavedCharacterAndFallsBackToTheFirst) {
    UIManager& ui = Make();
    EXPECT_EQ(ui.GetPlayerMesh(), nullptr);
    auto catalogue = std::make_shared<CharactersData>();
    // Every character gets its own mesh, so comparing pointers shows which index was chosen.
    for (int i = 0; i < 3; ++i) catalogue->Characters.push_back({std::make_shared<Mesh>(), {}});
    ui.Characters = catalogue;
    struct Case {
        int saved;
        int expected;
    };
    // With three characters, 0 and 2 are the ends of the valid range; 3 and -1 lie just outside it
    // and select index 0.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.saved);
        Prefs::SetInt(keys::ShopMenu::CurrentItemKey, c.saved);
        EXPECT_EQ(ui.GetPlayerMesh(), catalogue->GetMesh(c.expected));
    }
}

}  // namespace
}  // namespace sr
