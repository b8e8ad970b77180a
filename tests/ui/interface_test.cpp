// The level interface played headless on its authored template: the wallet's save moments,
// flying gems, the win panel's burst and controls, toasts, badges, the level ring, settings,
// the drag guide and the frame counter.
#include <gtest/gtest.h>

#include <cmath>

#include "level/game_manager.h"
#include "level/preference_keys.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "support/game_scene_test.h"
#include "ui/gem_ui.h"
#include "ui/menu_level.h"
#include "ui/setting.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"
#include "ui/win_panel.h"

namespace sr::test {
namespace {

// Sets up a 1080x1920 screen and a reachable network for the tests below. `ui` stays null until
// LoadInterface has run; the level ring, drag guide and frame counter tests do without it and
// build their own objects.
class InterfaceTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        world.Input().screenWidth = 1080;
        world.Input().screenHeight = 1920;
        // The override is static and would outlive this test's world, so TearDown clears it for
        // the next test.
        Device::SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override { Device::SetReachabilityOverride(std::nullopt); }

    // The authored interface with a camera, a game manager at `level` and the saved `gems`.
    void LoadInterface(int level = 1, int gems = 100) {
        // The preferences are written before the scene loads, because the badges and the wallet
        // are expected to show them as soon as LoadInterface returns.
        Prefs::SetInt(GameManager::CurrentLevelKey, level);
        Prefs::SetInt(UIManager::GEMKEY, gems);
        Prefs::SetInt(keys::IsRateDoneKey, 1);  // rated already: no prompt over the win panel
        // A stage camera drawing into a texture comes first; the wallet must not project with it.
        const std::string scene = WriteScene("interface.json", R"({ "type": "Scene", "objects": [
            { "name": "Stage", "position": [0, -60, 0], "components": [
                { "type": "Camera", "targetTexture": "textures/preview_stage.json" } ] },
            { "name": "Camera", "position": [0, 6, -8], "rotation": [25, 0, 0],
              "components": [ { "type": "Camera" } ] },
            { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
            { "template": "templates/ui/level_ui.json", "name": "UI" } ] })");
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
        Frames(1);
        // Fetched again on every load, so a test that loads more than once must take its panels
        // and rows from `ui` afresh each time.
        ui = UIManager::Instance.Get();
        ASSERT_TRUE(ui);
    }

    std::string TextAt(const std::string& path) {
        SceneObject* o = UiSystem::Of(world).FindByPath(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // A seed whose next draw from [8, 12) is n, applied.
    static void SeedForBurstOf(int n) {
        // Trying a seed uses up its first draw, so the state is set again before returning. Only 8
        // to 11 can be drawn; any other n runs through all 10000 seeds and fails the test.
        for (int seed = 0; seed < 10000; ++seed) {
            Random::InitState(seed);
            if (Random::Range(8, 12) == n) {
                Random::InitState(seed);
                return;
            }
        }
        FAIL() << "no seed draws " << n;
    }
    // Reads the stored balance, which may differ from the one `ui` holds and shows.
    int Saved() { return Prefs::GetInt(UIManager::GEMKEY, 0); }
    // Lets every flying gem arrive.
    void Settle() { Seconds(1.5f); }

    UIManager* ui = nullptr;
};

// Compares the balance held by `ui`, its text on the counter and the stored preference after each
// way of changing the wallet. Every case starts again from 100, so the cases don't build on each
// other.
TEST_F(InterfaceTest, TheWalletIsSavedExactlyAtItsSaveMoments) {
    struct Case {
        const char* name;
        std::function<void()> play;
        int shown, saved;
    };
    // The tap starts the run, then five gems worth 1 each fly to the wallet. The wait is needed
    // because a gem pays on arrival: the balance goes from 100 to 105 while the stored value stays
    // at 100.
    auto collectFive = [this]() {
        Click("UI/StartMenu/TapArea");
        for (int i = 0; i < 5; ++i) ui->CollectGem(Vector3(0.0f, 1.0f, 4.0f));
        Settle();
    };
    // In the last four cases spending is stored at once: 101 is refused against 100, and 100
    // empties the wallet. AddGemSaved stores its credit, while AddGem only raises the balance,
    // giving 1100 shown and 100 stored.
    const Case cases[] = {
        {"collect", [&]() { collectFive(); }, 105, 100},
        {"win x3 paid out",
         [&]() {
             // The win pays the 5 collected gems times 3 on top of the 105 already held: 105 + 15
             // = 120. Nothing is stored yet; the next case shows that the Next button does that.
             collectFive();
             ui->OpenWinPanel(3, 0.5f);
             Seconds(3.0f);
         },
         120, 100},
        {"win x3 then next",
         [&]() {
             collectFive();
             ui->OpenWinPanel(3, 0.5f);
             Seconds(3.0f);
             Click("UI/WinPanel/NextBtn");
         },
         120, 120},
        // The run's gems are in the balance already; a restart saves it once (not 110).
        {"lose then restart",
         [&]() {
             collectFive();
             ui->OpenLosePanel();
             Frames(30);
             Click("UI/LosePanel/RestartBtn");
         },
         105, 105},
        {"spend refused", [this]() { EXPECT_FALSE(ui->UseGem(101)); }, 100, 100},
        {"spend", [this]() { EXPECT_TRUE(ui->UseGem(100)); }, 0, 0},
        {"credit saved", [this]() { ui->AddGemSaved(2500, false); }, 2600, 2600},
        {"credit unsaved", [this]() { ui->AddGem(1000, false); }, 1100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before play(), since it replaces `ui`, which the case's function reads only
        // when it is called.
        LoadInterface(1, 100);
        c.play();
        EXPECT_EQ(ui->CurrentGemNum, c.shown);
        EXPECT_EQ(TextAt("UI/GemCounter/Count"), std::to_string(c.shown));
        EXPECT_EQ(Saved(), c.saved);
    }
}

TEST_F(InterfaceTest, ACollectedGemFliesFromItsScreenPointToTheWalletAndPaysOnce) {
    LoadInterface();
    Click("UI/StartMenu/TapArea");
    ui->CollectGem(Vector3(1.0f, 1.0f, 6.0f));
    auto gems = world.FindObjectsOfType<Gem_UI>();
    ASSERT_EQ(gems.size(), 1u);
    Gem_UI& gem = *gems.front();
    // Starts where the gem is seen, in the interface root's space; ends at the wallet icon.
    EXPECT_EQ(ui->Cam->Object().Name(), "Camera");
    const Vector3 seen = ui->Cam->WorldToScreenPoint({1.0f, 1.0f, 6.0f}, 1080, 1920);
    // Screen points count pixels from a corner, while the interface root has its origin at the
    // centre, so half of 1080 and half of 1920 are taken off. A gem seen at (540, 960) would start
    // at (0, 0).
    EXPECT_NEAR(gem.StartPos.x, seen.x - 540.0f, 1e-3f);
    EXPECT_NEAR(gem.StartPos.y, seen.y - 960.0f, 1e-3f);
    EXPECT_EQ(gem.EndPos, ui->GemCollectPoint());
    // With its control point halfway between the ends, the flight is a straight line; the win
    // burst bends it by placing that point elsewhere.
    EXPECT_EQ(gem.MidPos, (gem.StartPos + gem.EndPos) * 0.5f);
    // The round's count moves on arrival, not when the gem is collected, so it is still 0 here and
    // 1 after Settle.
    EXPECT_EQ(ui->RoundCollectedGems, 0);
    Settle();
    EXPECT_EQ(ui->RoundCollectedGems, 1);
    EXPECT_FALSE(gem.Object().ActiveSelf());  // back in its pool
}

TEST_F(InterfaceTest, AFlightArrivesInTheFirstFrameAtOrAfterItsTime) {
    LoadInterface();
    int calls = 0;
    // Create gets the amount 4 but no round flag below, so the callback must receive true by
    // default.
    auto count = [&](int amount, bool round) {
        EXPECT_EQ(amount, 4);
        EXPECT_TRUE(round);
        ++calls;
    };
    // MoveTime 0.6 with -0.1 extra: 0.5 s; with -0.7 extra no time at all, so at once.
    for (float extra : {-0.1f, -0.7f}) {
        calls = 0;
        Gem_UI* probe = nullptr;
        Gem_UI::Create(ui->GemTemplate, {0, 0, 0}, {0, 100, 0}, {200, 0, 0}, 4, count, extra);
        for (Gem_UI* g : world.FindObjectsOfType<Gem_UI>()) probe = g;
        ASSERT_TRUE(probe);
        // Both times are set by hand after Create, so the expected frame count doesn't rest on the
        // template's own MoveTime.
        probe->MoveTime = 0.6f;
        probe->_MoveTime = 0.6f + extra;
        const float due = std::max(probe->_MoveTime, 0.0f);
        int frames = 0;
        while (calls == 0 && frames < 100) {
            Frames(1, 0.1f);
            ++frames;
        }
        // For 0.5 s in 0.1 s frames this gives 5. For -0.1 s, `due` is 0 and the maximum gives 1,
        // since arrival still takes a frame. The 1e-4 keeps a rounding error just above 5 from
        // being raised to 6.
        EXPECT_EQ(frames, std::max(1, static_cast<int>(std::ceil(due / 0.1f - 1e-4f)))) << extra;
        // Ten more frames would expose a gem that paid a second time.
        Frames(10, 0.1f);
        EXPECT_EQ(calls, 1) << extra;
    }
    // Halfway along, the curve weighs the ends by a quarter each and the control point by a half:
    // x is 200 / 4 = 50 and y is 100 / 2 = 50.
    EXPECT_EQ(Gem_UI::TriLerp({0, 0, 0}, {0, 100, 0}, {200, 0, 0}, 0.5f), Vector3(50, 50, 0));
}

TEST_F(InterfaceTest, TheWinBurstSplitsTheTotalAsWritten) {
    struct Case {
        int gems, multiplier, n;
        std::vector<int> amounts;
    };
    // 7 x 3 = 21 over 8 gems is 2 each, and the last also takes the 5 left over, making 7. A total
    // of 5 over 9 gems would be 0 each, so a single gem carries it all. A total of 0 sends none.
    const Case cases[] = {
        {7, 3, 8, {2, 2, 2, 2, 2, 2, 2, 7}},
        {1, 5, 9, {5}},
        {0, 4, 10, {}},
    };
    for (const Case& c : cases) {
        LoadInterface();
        WinPanel& panel = *ui->winPanel;
        panel.Init(c.gems, c.multiplier);
        EXPECT_EQ(panel.CollectedGemNum_txt->text, std::to_string(c.gems * c.multiplier));
        EXPECT_EQ(panel.Multiplier_txt->text, std::to_string(c.multiplier) + " X");
        // Seeding comes right before PopGems, because any draw in between would use up the one
        // that picks the number of gems.
        SeedForBurstOf(c.n);
        panel.PopGems();
        std::vector<int> amounts;
        // Whole-number division: 45 degrees for 8 gems, 40 for 9.
        const float step = static_cast<float>(360 / c.n);
        int i = 0;
        for (Gem_UI* g : world.FindObjectsOfType<Gem_UI>()) {
            // With these arguments atan2 gives 0 for straight up and 90 for straight left, so
            // angles grow counterclockwise.
            amounts.push_back(g->Amount);
            // The control point: up turned by about i steps, within the jitter and the radius.
            const float angle = std::atan2(-g->MidPos.x, g->MidPos.y) * 180.0f / 3.14159265f;
            // remainder brings the difference into -180 to 180. Gem 7 of 8 is due at 315 degrees,
            // but atan2 reports about -45; the gap of -360 becomes 0. This relies on the gems
            // being found in the order they were sent out.
            float off = std::remainder(angle - step * static_cast<float>(i++), 360.0f);
            EXPECT_LE(std::abs(off), 0.2f * step + 1e-3f);
            const float r = glm::length(g->MidPos);
            EXPECT_GE(r, 0.8f * panel.GemExplosionRadious - 1e-3f);
            EXPECT_LE(r, panel.GemExplosionRadious + 1e-3f);
        }
        EXPECT_EQ(amounts, c.amounts) << c.gems << "x" << c.multiplier;
        Settle();
        // Init was given its gems directly and none were collected, so only the total is added to
        // 100: 121, 105 and 100 for the three cases.
        EXPECT_EQ(ui->CurrentGemNum, 100 + c.gems * c.multiplier);
    }
}

TEST_F(InterfaceTest, PrizeLevelsOfferThePrizeInsteadOfNextAndDouble) {
    for (int level : {5, 10, 11}) {
        LoadInterface(level);
        ui->OpenWinPanel(2, 0.5f);
        Seconds(1.0f);
        // Multiples of five are prize levels: 5 and 10 show the prize button alone, 11 shows Next
        // and the double reward.
        const bool prize = level % 5 == 0;
        EXPECT_EQ(Shown("UI/WinPanel/PrizeBtn"), prize) << level;
        EXPECT_EQ(Shown("UI/WinPanel/NextBtn"), !prize) << level;
        EXPECT_EQ(Shown("UI/WinPanel/DoubleRewardBtn"), !prize) << level;
        EXPECT_FALSE(Shown("UI/GameMenu/LevelBar"));
    }
    // The prize control leads to the prize panel (tests/ui/prize_panel_test.cpp plays it).
    Prefs::SetInt(UIManager::GEMKEY, 0);
    LoadInterface(5, 40);
    ui->OpenWinPanel(2, 0.1f);
    Seconds(2.0f);
    Click("UI/WinPanel/PrizeBtn");
    EXPECT_TRUE(Shown("UI/PrizePanel"));
    EXPECT_FALSE(Shown("UI/WinPanel"));
}

TEST_F(InterfaceTest, ADoubleRewardWithoutAnAdPaysNothingAndSaysSo) {
    LoadInterface();
    ui->OpenWinPanel(3, 0.1f);
    Seconds(2.0f);
    Click("UI/WinPanel/DoubleRewardBtn");
    Seconds(1.0f);
    // The tap must not use the button up: it is still on screen a second later.
    EXPECT_TRUE(Shown("UI/WinPanel/DoubleRewardBtn"));
    EXPECT_EQ(ui->CurrentGemNum, 100);
}

TEST_F(InterfaceTest, StartMenuBadgesShowTheBlockOfFiveAndTheirState) {
    struct Case {
        int level;
        int first;    // the first badge's number
        int current;  // badge index of the current level
    };
    // Levels come in blocks of five. Level 5 is the last badge of the block from 1, level 6 the
    // first of the block from 6, and level 12 the second of the block from 11.
    const Case cases[] = {{1, 1, 0}, {5, 1, 4}, {6, 6, 0}, {12, 11, 1}};
    for (const Case& c : cases) {
        LoadInterface(c.level);
        MenuLevel& row = *ui->menuLevel;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(row.Levels_txt[i]->text, std::to_string(c.first + i)) << c.level;
            // For level 12, badge 0 (level 11) has the passed colour, badge 1 the current one, and
            // badges 2 to 4 the locked one.
            const Color want = i < c.current    ? row.PassedlvlCol
                               : i == c.current ? row.CurrentlvlCol
                                                : row.LockedLevelCol;
            EXPECT_EQ(row.Levels_img[i]->color, want) << c.level << " badge " << i;
        }
        // Reading the label by its path as well ties the first entry of the row's array to the
        // template's first badge.
        EXPECT_EQ(TextAt("UI/StartMenu/Levels/Badge1/Number"), std::to_string(c.first));
    }
}

TEST_F(InterfaceTest, TheFirstTouchStartsTheRunOnceAndTheBarFollowsTheDistance) {
    LoadInterface(3);
    EXPECT_TRUE(Shown("UI/StartMenu"));
    Click("UI/StartMenu/TapArea");
    EXPECT_TRUE(ui->HasStartedGames);
    EXPECT_FALSE(Shown("UI/StartMenu"));
    EXPECT_TRUE(Shown("UI/GameMenu"));
    EXPECT_EQ(TextAt("UI/GameMenu/LevelBar/Current/Number"), "3");
    EXPECT_EQ(TextAt("UI/GameMenu/LevelBar/Next/Number"), "4");
    ui->FinishProgressBar();
    Frames(1);
    // The fill and the pointer are set separately and must agree: a full bar has its pointer
    // anchored at the right end, x = 1.
    EXPECT_EQ(ui->LevelProgressBar->FillAmount(), 1.0f);
    EXPECT_EQ(ui->Pointer->AnchorMin(), Vector2(1.0f, 0.5f));
}

TEST_F(InterfaceTest, ToastsShowTheirKindsTextForFiveSecondsAfterTheLast) {
    LoadInterface();
    Toast& toast = *Toast::instance;
    toast.SetData(ToastEnum::rewardRecieved, "50");
    EXPECT_TRUE(Shown("UI/Toast/Panel"));
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), "Reward received: 50");
    Seconds(3.0f);
    toast.SetData(ToastEnum::adNotReady);
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), "No video ready yet, try again soon");
    // This is 7.9 s after the first toast but only 4.9 s after the second, so a visible panel
    // proves that the second restarted the timer. The next 0.2 s passes the five second limit.
    Seconds(4.9f);
    EXPECT_TRUE(Shown("UI/Toast/Panel"));
    Seconds(0.2f);
    EXPECT_FALSE(Shown("UI/Toast/Panel"));

    // Loading: no text, "isMsg" off, and the same timer.
    toast.LoadingActivation(true);
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), "");
    EXPECT_FALSE(toast.toastAnimator->GetBool("isMsg"));
    Seconds(5.2f);
    EXPECT_FALSE(Shown("UI/Toast/Panel"));

    // The first entry of a kind wins; every placeholder is replaced; a missing kind is reported.
    toast.toasList = {{ToastEnum::done, "_1_ of _1_"}, {ToastEnum::done, "second"}};
    toast.SetData(ToastEnum::done, "7");
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), "7 of 7");
    // Without a value each placeholder is replaced by nothing, which leaves the spaces around
    // "of".
    toast.SetData(ToastEnum::done);
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), " of ");
    // The error count keeps running, so it is compared with its value just before the call.
    // lowCoin has no entry in the list set above, which gives the fallback text and one error.
    const int errors = Log::ErrorCount();
    toast.SetData(ToastEnum::lowCoin);
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), toast.toast_emptyText);
    EXPECT_EQ(Log::ErrorCount(), errors + 1);
}

TEST_F(InterfaceTest, TheConnectionCheckAsksTheDeviceAndTellsThePlayerWhenAsked) {
    LoadInterface();
    Toast& toast = *Toast::instance;
    // The result follows the device, and the argument only decides whether a failed check shows a
    // toast. A connected device shows none even when asked.
    EXPECT_TRUE(toast.CheckConnection(true));
    EXPECT_FALSE(Shown("UI/Toast/Panel"));
    Device::SetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_FALSE(toast.CheckConnection(false));
    EXPECT_FALSE(Shown("UI/Toast/Panel"));
    EXPECT_FALSE(toast.CheckConnection(true));
    EXPECT_EQ(TextAt("UI/Toast/Panel/Text"), "No internet connection");

    // A second toast while the first lives removes its own object.
    SceneObject& other = world.CreateObject("Toast2");
    other.AddComponent<Toast>();
    Frames(1);
    EXPECT_EQ(world.Find("Toast2"), nullptr);
    EXPECT_EQ(Toast::instance.Get(), &toast);
}

TEST_F(InterfaceTest, TheLevelRingEasesATenthOfTheGapPerFrameAndKeepsOneInstance) {
    SceneObject& a = world.CreateObject("Ring");
    auto* fill = a.AddComponent<UiImage>();
    auto* ring = a.AddComponent<LevelProgress_Circle>();
    ring->fillImage = fill->SelfRefAs<UiImage>();
    // No label is set on the ring yet, so RefreshAll has to cope with num1_text and num2_text
    // being empty.
    ring->RefreshAll(7);
    ring->Fill_Change(1.0f);
    Frames(1);
    // Each frame adds a tenth of what is left: 0 + 0.1 x 1 = 0.1, then 0.1 + 0.1 x 0.9 = 0.19. The
    // step depends on the number of frames, not on their length.
    EXPECT_NEAR(fill->FillAmount(), 0.1f, 1e-6f);
    Frames(1);
    EXPECT_NEAR(fill->FillAmount(), 0.19f, 1e-6f);
    ring->isTestNum = true;
    ring->testLevel = 3;
    auto* n1 = world.CreateObject("N1").AddComponent<Text>();
    auto* n2 = world.CreateObject("N2").AddComponent<Text>();
    ring->num1_text = n1->SelfRefAs<Text>();
    ring->num2_text = n2->SelfRefAs<Text>();
    // With isTestNum on, testLevel replaces the 7 passed in, so the labels read 3 and 4. The
    // refresh also puts the fill back from 0.19 to 0.
    ring->RefreshAll(7, Color(1.0f));
    EXPECT_EQ(n1->text, "3");
    EXPECT_EQ(n2->text, "4");
    EXPECT_EQ(fill->FillAmount(), 0.0f);
    world.CreateObject("Ring2").AddComponent<LevelProgress_Circle>();
    Frames(1);
    EXPECT_EQ(world.Find("Ring2"), nullptr);
    EXPECT_EQ(LevelProgress_Circle::instance.Get(), ring);
}

TEST_F(InterfaceTest, TheVibrationSwitchPersistsAndTheGearSlidesTheMenu) {
    LoadInterface();
    Setting* setting = UiSystem::Of(world).FindByPath("UI/GameMenu/Settings") ? nullptr : nullptr;
    Click("UI/StartMenu/TapArea");
    setting = UiSystem::Of(world).FindByPath("UI/GameMenu/Settings")->GetComponent<Setting>();
    ASSERT_TRUE(setting);
    EXPECT_TRUE(Setting::IsVibrating);  // fresh install: on
    EXPECT_EQ(setting->VibrationIcon->sprite, setting->VibrateOn);
    Click("UI/GameMenu/Settings/Gear");
    EXPECT_EQ(setting->Anim->LastPlayed(), "Setting_Open");
    // Click aims at where the control is now, so the menu gets time to slide open first.
    Seconds(0.3f);
    Click("UI/GameMenu/Settings/Menu/Vibrate");
    // The default of -1 tells a stored 0 from nothing stored at all.
    EXPECT_EQ(Prefs::GetInt(Setting::VibrationKey, -1), 0);
    EXPECT_EQ(setting->VibrationIcon->sprite, setting->VibrateOff);
    const int pulses = Vibration::RecordedCount();
    GameManager::Instance->Vibrate();
    EXPECT_EQ(Vibration::RecordedCount(), pulses);
    Click("UI/GameMenu/Settings/Menu/Vibrate");
    EXPECT_EQ(Prefs::GetInt(Setting::VibrationKey, -1), 1);
    GameManager::Instance->Vibrate();
    // Exactly one more than before switching off: the muted call recorded nothing, and neither did
    // the tap that switched vibration on again.
    EXPECT_EQ(Vibration::RecordedCount(), pulses + 1);
    Click("UI/GameMenu/Settings/Gear");
    EXPECT_EQ(setting->Anim->LastPlayed(), "Setting_Close");

    // Any stored value but 1 reads as off.
    for (int stored : {0, 2}) {
        Prefs::SetInt(Setting::VibrationKey, stored);
        // Adding the component reads the preference straight away, with no frame in between.
        world.CreateObject("Another").AddComponent<Setting>();
        EXPECT_FALSE(Setting::IsVibrating) << stored;
    }
}

TEST_F(InterfaceTest, TheDragGuideMarksThePressAndTheFinger) {
    SceneObject& o = world.CreateObject("Guide");
    auto* guide = o.AddComponent<JoyStickGuide>();
    guide->mousePad_start = world.CreateObject("A").TransformRef();
    guide->mousePad_current = world.CreateObject("B").TransformRef();
    struct Case {
        Vector2 press, now;
        Vector3 start, current;
    };
    // Positions are measured from the screen centre (540, 960): a press at (0, 0) lands at (-540,
    // -960), and a finger at (100, 50) at (-440, -910).
    const Case cases[] = {
        {{540, 960}, {540, 960}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0}, {100, 50}, {-540, -960, 0}, {-440, -910, 0}},
    };
    for (const Case& c : cases) {
        world.Input().pointerPosition = c.press;
        guide->Mouse_Down();
        // A press puts both marks at the same point, so the finger's mark doesn't start from where
        // the last drag left it.
        EXPECT_EQ(guide->mousePad_current->LocalPosition(), c.start);
        world.Input().pointerPosition = c.now;
        guide->Mouse_Hold();
        guide->Mouse_Up();
        // Checked after Mouse_Up, which must leave both marks where they were.
        EXPECT_EQ(guide->mousePad_start->LocalPosition(), c.start);
        EXPECT_EQ(guide->mousePad_current->LocalPosition(), c.current);
    }
    world.Input().screenWidth = 1081;  // halves in whole pixels
    world.Input().pointerPosition = {540, 960};
    guide->Mouse_Down();
    // 1081 / 2 is taken as 540, so a press at x = 540 gives 0 and not -0.5.
    EXPECT_EQ(guide->mousePad_start->LocalPosition(), Vector3(0, 0, 0));
}

TEST_F(InterfaceTest, TheFrameCounterSettlesOnTheSmoothedFrameTime) {
    EXPECT_EQ(FPSDisplay::Format(1.0f / 60.0f), "16.7 ms (60 fps)");
    // 1 / 0.0325 is 30.77, so the rate is rounded to 31, not cut to 30.
    EXPECT_EQ(FPSDisplay::Format(0.0325f), "32.5 ms (31 fps)");
    SceneObject& o = world.CreateObject("Fps");
    auto* fps = o.AddComponent<FPSDisplay>();
    // The counter smooths the frame time, so it gets 200 equal frames to settle before its value
    // is read.
    Frames(200, 1.0f / 60.0f);
    EXPECT_EQ(FPSDisplay::Format(fps->deltaTime), "16.7 ms (60 fps)");
    UiSystem& system = UiSystem::Of(world);
    UiDrawList list;
    system.BuildDrawList(list);
    // No interface is loaded in this test, so any label in the list could come only from the
    // counter.
    EXPECT_TRUE(system.Labels().empty());  // off until its key
    world.Input().keysPressed.insert("f3");
    Frames(1);
    system.BuildDrawList(list);
    ASSERT_EQ(system.Labels().size(), 1u);
    EXPECT_EQ(system.Labels()[0].fontSize, 38);
    EXPECT_EQ(system.Labels()[0].text, "16.7 ms (60 fps)");
    EXPECT_EQ(system.Labels()[0].color, Color(0, 0, 0.5f, 1));
}

}  // namespace
}  // namespace sr::test
