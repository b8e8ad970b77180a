// Every video button of the interface end to end on our simulated networks (double reward,
// skip, prize refill, both shops' gem grants and both upgrades): a tap on the button shows
// the full-screen ad, which stands over the interface and takes its touches; the reward comes
// only when the player closes the ad after its countdown, never when it is closed early, and with
// no ad ready the player is told and nothing is paid.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "level/game_manager.h"
#include "level/preference_keys.h"
#include "platform/ads.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ui.h"
#include "services/ads/quorvel_ad_manager.h"
#include "shop/cube_upgrade.h"
#include "support/game_scene_test.h"
#include "ui/prize_panel.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace sr::test {
namespace {

constexpr float kAdSeconds = 2.0f;
constexpr int kSaved = 50;  // the saved wallet: below the upgrades' first price

class RewardButtonsTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world.Input().screenWidth = 1080;
        world.Input().screenHeight = 1920;
    }
    void TearDown() override { ads::AdNetworks::Install(nullptr, nullptr); }

    // A level scene at level 2 (rated already, so no prompt stands over the win panel) with the
    // services and the interface; `fillRate` for the primary network, ads the player closes.
    void LoadLevel(float fillRate) {
        ads::AdNetworkSettings settings;
        for (ads::SimulatedNetworkSettings* s : {&settings.primary, &settings.fallback}) {
            s->initSeconds = 0.0f;
            s->loadSeconds = 0.0f;
            s->adSeconds = kAdSeconds;
        }
        // Only the primary network fills, so each ad's end is its to report.
        settings.primary.fillRate = fillRate;
        settings.fallback.fillRate = 0.0f;
        settings.overlayTemplate = "templates/ad_overlay.json";
        ads::AttachSimulatedAds(world, settings, ads::AdViewer::Player);
        Prefs::DeleteAll();  // each case starts from the same saved progress
        Prefs::SetInt(GameManager::CurrentLevelKey, 2);
        Prefs::SetInt(UIManager::GEMKEY, kSaved);
        Prefs::SetInt(keys::IsRateDoneKey, 1);
        const std::string level = WriteScene("reward_level.json", R"({"type": "Scene", "objects": [
            {"template": "templates/services.json"},
            {"name": "Camera", "components": [{"type": "Camera"}]},
            {"name": "GameManager", "components": [{"type": "GameManager"}]},
            {"template": "templates/ui/level_ui.json", "name": "UI"}]})");
        world.SetBuildList({level, level, level, level});
        world.LoadScene(2);
        world.Frame(kFrame);
        ui = UIManager::Instance.Get();
        ASSERT_TRUE(ui);
        if (fillRate > 0.0f) {
            ASSERT_TRUE(FramesUntil([] { return QuorvelAdManager::IsRewardedAdReady(); }));
        }
    }
    ads::AdOverlay* Overlay() { return Find<ads::AdOverlay>("Ad Overlay"); }

    UIManager* ui = nullptr;
};

// One video button: how to get to it, and what its reward leaves behind.
struct RewardButton {
    const char* name;
    const char* path;
    // Another control of the same screen, kept from the player while the ad shows, and the
    // object that stays on screen as long as that control was not reached (or none).
    const char* beside;
    const char* stays;
    std::function<void(UIManager&)> open;  // brings the button on screen
    std::function<bool()> paid;            // whether the reward arrived
};

std::vector<RewardButton> Buttons() {
    auto shown = [] { return UIManager::Instance ? UIManager::Instance->CurrentGemNum : -1; };
    return {
        {"double reward", "UI/WinPanel/DoubleRewardBtn", "UI/WinPanel/NextBtn", "UI/WinPanel",
         [](UIManager& ui) {
             for (int i = 0; i < 5; ++i) ui.AddGem(1, true);  // the run's gems, times 3: 15
             ui.OpenWinPanel(3, 0.1f);
         },
         // The burst pays the 15 once more.
         [shown] { return shown() == kSaved + 5 + 15 + 15; }},
        {"skip", "UI/LosePanel/SkipBtn", "UI/LosePanel/RestartBtn", "UI/LosePanel",
         [](UIManager& ui) { ui.OpenLosePanel(); },
         [] { return Prefs::GetInt(GameManager::CurrentLevelKey, 0) == 3; }},
        {"prize refill", "UI/PrizePanel/Card/AdBtn", "UI/PrizePanel/ContinueBtn", "UI/PrizePanel",
         [](UIManager& ui) { ui.OpenPrizePanel(true); },
         [] { return PrizePanel::Instance && PrizePanel::Instance->addNum == 1; }},
        // Its close control lies under the ad's own: a quick second tap meant for the shop
        // lands on the card's close control while it still takes no tap.
        {"character shop gems", "UI/CharacterShopPanel/Card/AdBtn",
         "UI/CharacterShopPanel/Card/CloseBtn", "UI/CharacterShopPanel",
         [](UIManager& ui) { ui.OpenCharacterShop(true); },
         [] { return Prefs::GetInt(UIManager::GEMKEY, 0) == kSaved + 2500; }},
        {"box-skin shop gems", "UI/ShopPanel/Card/AdBtn", "UI/ShopPanel/Card/CloseBtn",
         "UI/ShopPanel", [](UIManager& ui) { ui.OpenShopPanel(true); },
         [shown] { return shown() == kSaved + 1000; }},
        // The saved wallet is below the first price, so the upgrades offer their videos.
        {"stack upgrade", "UI/StartMenu/StackUpgrade/AdBtn", "UI/StartMenu/TapArea", "UI/StartMenu",
         [](UIManager&) {}, [] { return Prefs::GetInt(CubeUpgrade::CurrentUpgradeKey, 0) == 1; }},
        {"gem upgrade", "UI/StartMenu/GemUpgrade/AdBtn", "UI/StartMenu/TapArea", "UI/StartMenu",
         [](UIManager&) {}, [] { return Prefs::GetInt(GemUpgrade::CurrentUpgradeKey, 0) == 1; }},
    };
}

TEST_F(RewardButtonsTest, EachVideoButtonPaysOnlyForAnAdWatchedThrough) {
    for (const RewardButton& b : Buttons()) {
        for (bool watched : {true, false}) {
            SCOPED_TRACE(std::string(b.name) + (watched ? ", watched through" : ", closed early"));
            LoadLevel(1.0f);
            b.open(*ui);
            Seconds(2.0f);  // the panel is open and its gems have landed
            ASSERT_TRUE(Shown(b.path));
            ASSERT_FALSE(b.paid());

            Click(b.path);
            ASSERT_NE(Overlay(), nullptr) << "no ad shown";
            // The ad stands over everything: a tap on another control reaches only the ad.
            if (b.beside) {
                Click(b.beside);
                EXPECT_TRUE(Shown(b.stays)) << b.beside << " was reached under the ad";
            }
            Seconds(watched ? kAdSeconds + 0.2f : kAdSeconds * 0.5f);
            Click("Ad Overlay/Close");
            // The network reports the ad's end from its own thread: the earned reward (watched
            // through only), then the close, which frees its slot.
            ASSERT_TRUE(FramesUntil([this] {
                return Find<PrimaryAdsEngine>("Primary")->rewardedState.load() != AdsState::Ready;
            }));
            Seconds(1.5f);  // the reward's gems fly in, or the next level loads
            EXPECT_EQ(b.paid(), watched);
        }
    }
}

TEST_F(RewardButtonsTest, WithNoAdReadyTheButtonsSaySoAndPayNothing) {
    for (const RewardButton& b : Buttons()) {
        SCOPED_TRACE(b.name);
        LoadLevel(0.0f);
        b.open(*ui);
        Seconds(2.0f);
        Click(b.path);
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(Toast::instance->currentToast, ToastEnum::adNotReady);
        EXPECT_TRUE(Shown("UI/Toast/Panel"));
        Seconds(1.5f);
        EXPECT_FALSE(b.paid());
    }
}

}  // namespace
}  // namespace sr::test
