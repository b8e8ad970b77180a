// The rating prompt on the authored interface, played headless: the levels it asks at, the
// stored flag in its integer encoding, the three outcomes of a rating with the win panel opening
// after each, hovering, the close button's reveal and the wave after a submission without stars.
#include "ui/rate_us.h"

#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "level/preference_keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/game_scene_test.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"
#include "ui/win_panel.h"

namespace sr::test {
namespace {

constexpr const char* kStorePage =
    "https://store.stackrun.example/store/apps/details?id=com.stackrun.game";

class RateUsTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world.Input().screenWidth = 1080;
        world.Input().screenHeight = 1920;
        Device::ClearOpenedUrls();
        Device::SetUrlOpener([](const std::string&) { return true; });
    }
    void TearDown() override {
        Device::SetUrlOpener(nullptr);
        Device::ClearOpenedUrls();
    }

    // The authored interface at `level`, with the win panel asked for and faded in.
    void WinAt(int level) {
        Prefs::SetInt(GameManager::CurrentLevelKey, level);
        const std::string scene = WriteScene("rate_us.json", R"({ "type": "Scene", "objects": [
            { "name": "Camera", "components": [ { "type": "Camera" } ] },
            { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
            { "template": "templates/ui/level_ui.json", "name": "UI" } ] })");
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
        Frames(1);
        UIManager::Instance->OpenWinPanel(2, 0.1f);
        Seconds(1.0f);
        rate = UIManager::Instance->winPanel->_RateUs.Get();
        ASSERT_TRUE(rate);
    }
    // The win panel's buttons come in with its "WinPanel_Open" clip, after the prompt.
    bool WinPanelOpened() {
        return UIManager::Instance->winPanel->Anim->LastPlayed() == "WinPanel_Open";
    }
    void HoverOver(const std::string& path) {
        auto at = UiSystem::Of(world).ScreenPointOf(path);
        ASSERT_TRUE(at) << path;
        world.Input().pointerPosition = *at;
        world.Frame(kFrame);
    }
    int LitStars() {
        int lit = 0;
        for (const Ref<UiImage>& star : rate->starImages)
            if (star->color == rate->color_selectd) ++lit;
        return lit;
    }
    std::string ToastText() {
        SceneObject* o = UiSystem::Of(world).FindByPath("UI/Toast/Panel/Text");
        return o ? o->GetComponent<Text>()->text : "<no toast>";
    }

    RateUs* rate = nullptr;
};

TEST_F(RateUsTest, AsksAtEveryLevelToTenEvenOnesToTwentyThenEveryThird) {
    struct Case {
        int level;
        bool asks;
    };
    const Case cases[] = {{1, true},   {7, true},  {10, true},   {11, false}, {12, true},
                          {19, false}, {20, true}, {21, false},  {22, false}, {23, true},
                          {24, false}, {26, true}, {100, false}, {101, true}};
    RateUs prompt;
    for (const Case& c : cases)
        EXPECT_EQ(prompt.RateUs_Availability(c.level, false), c.asks) << c.level;

    // The flag is the integer encoding of a boolean: only a stored 1 is "rated".
    struct Stored {
        int value;
        bool asks;
    };
    for (Stored s : {Stored{1, false}, Stored{0, true}, Stored{5, true}, Stored{-1, true}}) {
        Prefs::SetInt(keys::IsRateDoneKey, s.value);
        EXPECT_EQ(prompt.RateUs_Availability(7, false), s.asks) << s.value;
        EXPECT_TRUE(prompt.RateUs_Availability(11, true)) << "a player's own request always asks";
    }
    LogCapture log;
    (void)prompt.RateUs_Availability(7, false);
    EXPECT_TRUE(log.HasInfo(">> rateUs. isDone:False  "));
}

TEST_F(RateUsTest, FiveStarsStoreTheFlagOpenTheStorePageAndNeverAskAgain) {
    WinAt(7);
    EXPECT_TRUE(Shown("UI/RateUs"));
    EXPECT_FALSE(WinPanelOpened());
    Click("UI/RateUs/Card/Stars/Star5");
    EXPECT_EQ(Prefs::GetInt(keys::IsRateDoneKey, -1), 1);
    EXPECT_EQ(Device::OpenedUrls(), std::vector<std::string>{kStorePage});
    EXPECT_FALSE(Shown("UI/RateUs"));
    EXPECT_TRUE(WinPanelOpened());

    for (int level : {8, 12, 23}) {
        WinAt(level);
        EXPECT_FALSE(Shown("UI/RateUs")) << level;
        EXPECT_TRUE(WinPanelOpened()) << level;
    }
    EXPECT_EQ(Device::OpenedUrls().size(), 1u);
}

TEST_F(RateUsTest, OneToThreeStarsThankTheCloseAndAskAgainLater) {
    WinAt(12);
    Click("UI/RateUs/Card/Stars/Star2");
    EXPECT_EQ(ToastText(), "Thanks for rating!");
    EXPECT_FALSE(Shown("UI/RateUs"));
    EXPECT_TRUE(WinPanelOpened());
    EXPECT_FALSE(Prefs::HasKey(keys::IsRateDoneKey));
    EXPECT_TRUE(Device::OpenedUrls().empty());

    WinAt(13);
    EXPECT_FALSE(Shown("UI/RateUs"));
    WinAt(14);
    EXPECT_TRUE(Shown("UI/RateUs"));
}

TEST_F(RateUsTest, HoveringLightsUpToTheStarAndLeavingKeepsTheRating) {
    WinAt(3);
    HoverOver("UI/RateUs/Card/Stars/Star3");
    EXPECT_EQ(rate->starCount, 3);
    EXPECT_EQ(LitStars(), 3);
    HoverOver("UI/RateUs/Card/Message");
    EXPECT_EQ(rate->starCount, 3);
    EXPECT_EQ(LitStars(), 3);
    // The RATE button submits what was hovered: three stars thank and close.
    Click("UI/RateUs/Card/SubmitBtn");
    EXPECT_EQ(ToastText(), "Thanks for rating!");
    EXPECT_FALSE(Shown("UI/RateUs"));
}

TEST_F(RateUsTest, TheCloseButtonComesAfterThreeSecondsAndClosingStoresNothing) {
    WinAt(5);
    // The prompt came up at the end of the fade-in, half a second ago.
    Seconds(2.0f);
    EXPECT_FALSE(Shown("UI/RateUs/Card/Reveal/CloseBtn"));
    Seconds(1.0f);
    EXPECT_TRUE(Shown("UI/RateUs/Card/Reveal/CloseBtn"));
    Click("UI/RateUs/Card/Reveal/CloseBtn");
    EXPECT_FALSE(Shown("UI/RateUs"));
    EXPECT_TRUE(WinPanelOpened());
    EXPECT_FALSE(Prefs::HasKey(keys::IsRateDoneKey));
    EXPECT_TRUE(Device::OpenedUrls().empty());
}

TEST_F(RateUsTest, SubmittingWithoutAStarFlashesTheStarsTwiceAndStaysOpen) {
    WinAt(2);
    Click("UI/RateUs/Card/SubmitBtn");
    EXPECT_EQ(ToastText(), "Tap a star to rate");
    EXPECT_TRUE(Shown("UI/RateUs"));
    // Count the times the whole row comes alight, frame by frame, until it has gone dark again.
    int flashes = 0, lit = LitStars();
    for (int frame = 0; frame < 120; ++frame) {
        world.Frame(kFrame);
        const int now = LitStars();
        if (now == 5 && lit < 5) ++flashes;
        lit = now;
    }
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(LitStars(), 0);
    EXPECT_TRUE(Shown("UI/RateUs"));
    EXPECT_FALSE(WinPanelOpened());
}

TEST_F(RateUsTest, AStorePageThatCannotOpenStillClosesThePrompt) {
    Device::SetUrlOpener([](const std::string&) { return false; });
    WinAt(4);
    Click("UI/RateUs/Card/Stars/Star4");
    EXPECT_EQ(Prefs::GetInt(keys::IsRateDoneKey, -1), 1);
    EXPECT_FALSE(Shown("UI/RateUs"));
    EXPECT_TRUE(WinPanelOpened());
}

}  // namespace
}  // namespace sr::test
