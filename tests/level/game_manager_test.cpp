// The game manager: the level number, the theme per twenty levels, the box skin, the offline
// bonus, the vibration switch and the level advance through the build's scenes.
#include "level/game_manager.h"

#include <gtest/gtest.h>

#include "level/preference_keys.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/game_scene_test.h"
#include "ui/setting.h"
#include "ui/ui_manager.h"

namespace sr {
namespace {

std::shared_ptr<Material> NewMaterial(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
}

DateTime At(int hour, int minute) {
    return *DateTime::FromParts(2026, 3, 14, hour, minute);
}

class GameManagerTest : public test::GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        GameManager::ResetOfflineBonusForTesting();
        Clock::SetNowForTesting(std::nullopt);
    }
    void TearDown() override { Clock::SetNowForTesting(std::nullopt); }

    // A manager (beside a UI manager) whose start-up runs when `Start` activates it.
    GameManager& Prepare() {
        world.CreateObject("UI").AddComponent<UIManager>();
        SceneObject& o = world.CreateObject("Game");
        o.SetActive(false);
        return *o.AddComponent<GameManager>();
    }
    GameManager& Start(GameManager& gm) {
        gm.Object().SetActive(true);
        return gm;
    }
};

TEST_F(GameManagerTest, ReadsTheLevelNumberFromOne) {
    EXPECT_EQ(Start(Prepare()).CurrentLevelIndex, 1);
    Prefs::SetInt(GameManager::CurrentLevelKey, 7);
    GameManager& second = Start(Prepare());
    EXPECT_EQ(second.CurrentLevelIndex, 7);
    EXPECT_EQ(GameManager::Instance.Get(), &second);
}

TEST_F(GameManagerTest, EveryTwentyLevelsBringTheNextThemeAndTheListWrapsAround) {
    struct Case {
        int level;
        int themes;
        int theme;
    };
    for (const Case c : {Case{1, 5, 0}, Case{19, 5, 0}, Case{20, 5, 1}, Case{60, 3, 0},
                         Case{80, 5, 4}, Case{-20, 5, 4}}) {
        SCOPED_TRACE(c.level);
        Prefs::SetInt(GameManager::CurrentLevelKey, c.level);
        GameManager& gm = Prepare();
        for (int t = 0; t < c.themes; ++t) {
            gm.Skyboxes.push_back(NewMaterial("sky" + std::to_string(t)));
            gm.GroundTexture.push_back(
                std::make_shared<Texture>("textures/ground" + std::to_string(t) + ".png"));
        }
        gm.GroundMat = {NewMaterial("groundA"), NewMaterial("groundB")};
        Start(gm);
        EXPECT_EQ(gm.currentSkyboxIndex, c.theme);
        EXPECT_EQ(gm.currentgroundIndex, c.theme);
        EXPECT_EQ(RenderSettings::Of(world).skybox, gm.Skyboxes[c.theme]);
        for (auto& ground : gm.GroundMat)
            EXPECT_EQ(ground->GetTexture("_MainTex"), gm.GroundTexture[c.theme]);

        // The controls step through the lists without saving anything.
        gm.NextSkyColor();
        gm.NextGroundColor();
        const int next = (c.theme + 1) % c.themes;
        EXPECT_EQ(RenderSettings::Of(world).skybox, gm.Skyboxes[next]);
        EXPECT_EQ(gm.GroundMat[1]->GetTexture("_MainTex"), gm.GroundTexture[next]);
    }
}

TEST_F(GameManagerTest, TheSelectedBoxSkinIsCopiedIntoTheSharedBoxMaterial) {
    Prefs::SetInt(keys::CubeShopMenu::CurrentItemKey, 1);
    GameManager& gm = Prepare();
    gm.CubesMat = NewMaterial("cubes");
    for (int s = 0; s < 2; ++s) {
        auto preset = NewMaterial("skin" + std::to_string(s));
        preset->SetTexture("_MainTex", std::make_shared<Texture>("textures/s" + std::to_string(s)));
        preset->SetColor("_SColor", Color(0.1f * s, 0.2f, 0.3f, 1.0f));
        preset->SetColor("_Color", Color(1.0f, 0.0f, 0.0f, 1.0f));
        gm.CubesMatetrailPresets.push_back(preset);
        gm.TrailColor.push_back(Color(0.0f, 0.5f * s, 1.0f, 1.0f));
    }
    gm.CubesMat->SetColor("_Color", Color(1.0f));
    Start(gm);
    EXPECT_EQ(gm.CubesMat->GetTexture("_MainTex"),
              gm.CubesMatetrailPresets[1]->GetTexture("_MainTex"));
    EXPECT_EQ(gm.CubesMat->GetColor("_SColor"), gm.CubesMatetrailPresets[1]->GetColor("_SColor"));
    EXPECT_EQ(gm.CubesMat->GetColor("_Color"), Color(1.0f));  // only texture and shade move

    // A saved position the build has no preset for shows the first skin.
    Prefs::SetInt(keys::CubeShopMenu::CurrentItemKey, 9);
    GameManager& damaged = Prepare();
    damaged.CubesMat = gm.CubesMat;
    damaged.CubesMatetrailPresets = gm.CubesMatetrailPresets;
    damaged.TrailColor = gm.TrailColor;
    Start(damaged);
    EXPECT_EQ(gm.CubesMat->GetTexture("_MainTex"),
              gm.CubesMatetrailPresets[0]->GetTexture("_MainTex"));
}

// Hours away x 10 x (gem upgrades + 1), rounded down, paid once per launch of the game from the
// last quit; a quit time ahead of the clock pays nothing.
TEST_F(GameManagerTest, TheOfflineBonusPaysTheHoursAwayOncePerLaunch) {
    struct Case {
        DateTime quit;
        DateTime now;
        int gemUpgrades;
        int gems;
    };
    const Case cases[] = {
        {At(10, 0), At(12, 30), 0, 25}, {At(10, 0), At(12, 30), 1, 50},
        {At(10, 0), At(10, 10), 0, 1},  {At(10, 0), At(10, 5), 0, 0},
        {At(12, 0), At(10, 0), 0, 0},  // the clock was set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now.ToString() << " upgrades " << c.gemUpgrades);
        GameManager::ResetOfflineBonusForTesting();
        Prefs::DeleteAll();
        Prefs::SetInt(UIManager::GEMKEY, 100);
        Prefs::SetString(GameManager::LastPlayKey, c.quit.ToString());
        Prefs::SetInt(keys::GemUpgrade::CurrentUpgradeKey, c.gemUpgrades);
        Clock::SetNowForTesting(c.now);
        Start(Prepare());
        EXPECT_EQ(UIManager::Instance->CurrentGemNum, 100 + c.gems);
        EXPECT_EQ(UIManager::Instance->RoundCollectedGems, 0);
        EXPECT_EQ(UIManager::GemNum(), 100);  // saved only with the next wallet write

        // The next level ten minutes later, still before any quit, pays nothing again.
        Clock::SetNowForTesting(c.now.AddMinutes(10));
        Start(Prepare());
        EXPECT_EQ(UIManager::Instance->CurrentGemNum, 100);
    }
}

TEST_F(GameManagerTest, NoOfflineBonusWithoutAReadableQuitTime) {
    for (const char* stored : {"", "yesterday", "2026-03-14 25:00:00"}) {
        SCOPED_TRACE(stored);
        GameManager::ResetOfflineBonusForTesting();
        Prefs::DeleteAll();
        if (*stored) Prefs::SetString(GameManager::LastPlayKey, stored);
        Start(Prepare());
        EXPECT_EQ(UIManager::Instance->CurrentGemNum, 0);
    }
}

TEST_F(GameManagerTest, QuittingStoresTheTimeForTheNextBonus) {
    Start(Prepare());
    Clock::SetNowForTesting(At(21, 15));
    world.ApplicationQuit();
    EXPECT_EQ(Prefs::GetString(GameManager::LastPlayKey), "2026-03-14 21:15:00");
}

TEST_F(GameManagerTest, VibratesOnlyWhileTheSwitchIsOn) {
    GameManager& manager = Start(Prepare());
    struct Case {
        int stored;  // -1: absent
        int pulses;
    };
    for (const Case c : {Case{-1, 1}, Case{1, 1}, Case{0, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.stored);
        Vibration::ClearRecorded();
        Prefs::DeleteAll();
        if (c.stored >= 0) Prefs::SetInt(keys::Setting::VibrationKey, c.stored);
        // The switch is read when a settings component is created, as in every level scene.
        world.CreateObject("Settings").AddComponent<Setting>();
        manager.Vibrate();
        manager.Vibrate();
        ASSERT_EQ(Vibration::RecordedCount(), 2 * c.pulses);
        if (c.pulses) {
            EXPECT_EQ(Vibration::Recorded().Pulses().front(),
                      (VibrationPulse{50, Vibration::DefaultAmplitude}));
        }
    }
}

// In a build of 3 scenes (boot, one hand-made level, the generated one) every level from 2 on
// plays in scene 2; a seed is saved only for a level that goes there from level 2 or later.
TEST_F(GameManagerTest, MovingOnAdvancesTheSavedLevelAndLoadsItsScene) {
    const std::string empty = R"({"type": "Scene", "objects": []})";
    world.SetBuildList({WriteScene("gm_boot.json", empty), WriteScene("gm_level1.json", empty),
                        WriteScene("gm_generated.json", empty)});
    struct Case {
        int level;
        int scene;
        bool seedSaved;
    };
    for (const Case c : {Case{1, 2, false}, Case{2, 2, true}, Case{4, 2, true}}) {
        SCOPED_TRACE(c.level);
        Prefs::DeleteAll();
        Prefs::SetInt(GameManager::CurrentLevelKey, c.level);
        GameManager& gm = Start(Prepare());
        gm.LoadNextLevel();
        EXPECT_EQ(Prefs::GetInt(GameManager::CurrentLevelKey), c.level + 1);
        EXPECT_EQ(Prefs::HasKey(GameManager::LevelSeedKey), c.seedSaved);
        if (c.seedSaved) {
            const int seed = Prefs::GetInt(GameManager::LevelSeedKey);
            EXPECT_TRUE(seed >= 0 && seed < 500) << seed;
        }
        world.Frame(kFrame);
        EXPECT_EQ(world.ActiveSceneIndex(), c.scene);
    }
}

// The result panels' own buttons are the ways out; a touch anywhere else on them does nothing.
TEST_F(GameManagerTest, TheResultPanelsButtonsMoveOnOrRestart) {
    const std::string empty = R"({"type": "Scene", "objects": []})";
    const std::string level = R"({"type": "Scene", "objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"template": "templates/ui/level_ui.json", "name": "UI"}]})";
    world.SetBuildList({WriteScene("gm_boot2.json", empty), WriteScene("gm_a.json", level),
                        WriteScene("gm_b.json", level), WriteScene("gm_c.json", level)});
    world.Input().screenWidth = 1080;
    world.Input().screenHeight = 1920;
    struct Case {
        bool won;
        const char* button;
        int scene;
    };
    for (const Case c :
         {Case{true, "UI/WinPanel/NextBtn", 3}, Case{false, "UI/LosePanel/RestartBtn", 2}}) {
        SCOPED_TRACE(c.button);
        Prefs::SetInt(GameManager::CurrentLevelKey, 2);
        Prefs::SetInt(keys::IsRateDoneKey, 1);  // rated already: no prompt over the win panel
        world.LoadScene(2);
        world.Frame(kFrame);
        UIManager& ui = *UIManager::Instance;
        if (c.won)
            ui.OpenWinPanel(2, 0.1f);
        else
            ui.OpenLosePanel();
        Seconds(3.0f);
        Press(20.0f, 20.0f);
        Release();
        world.Frame(kFrame);
        EXPECT_EQ(world.ActiveSceneIndex(), 2);
        auto at = UiSystem::Of(world).ScreenPointOf(c.button);
        ASSERT_TRUE(at);
        Press(at->x, at->y);
        Release();
        world.Frame(kFrame);
        EXPECT_EQ(world.ActiveSceneIndex(), c.scene);
        EXPECT_EQ(Prefs::GetInt(GameManager::CurrentLevelKey), c.scene);
    }
}

}  // namespace
}  // namespace sr
