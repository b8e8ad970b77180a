// GameManager: start-up of the level scene, the theme and box skin, the haptic pulse, the level
// advance and the quit time.
#include "level/game_manager.h"
#include "ui/setting.h"

#include <algorithm>
#include <cmath>

#include "level/preference_keys.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "run/player_controller.h"
#include "services/remote/monetization_tools_manager.h"
#include "services/vibration/vibration.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {
constexpr int kTargetFrameRate = 300;
constexpr int kLevelsPerTheme = 20;
constexpr int kFirstSeedRange = 200;  // a level without a saved seed draws from 0..199
constexpr int kNextSeedRange = 500;   // a seed saved for the next generated level: 0..499
constexpr std::int64_t kPulseMilliseconds = 50;
// A tick is 100 nanoseconds: 10,000,000 a second times 3,600 seconds.
constexpr double kTicksPerHour = 36'000'000'000.0;

// The non-negative remainder, so every level number lands on an entry.
int Wrap(int value, int count) {
    // An empty list gives 0, which avoids dividing by zero but is no valid index, so callers still
    // test for emptiness before indexing. In C++ the remainder takes the dividend's sign: -1 % 5
    // is -1, and adding 5 gives 4.
    if (count <= 0) return 0;
    const int r = value % count;
    return r < 0 ? r + count : r;
}
}  // namespace

void GameManager::Awake() {
    // 1.
    Instance = SelfRefAs<GameManager>();
    GetWorld().targetFrameRate = kTargetFrameRate;
    // 2.
    CurrentLevelIndex = Prefs::GetInt(CurrentLevelKey, 1);
    // 3.
    const int t = Wrap(CurrentLevelIndex / kLevelsPerTheme, static_cast<int>(Skyboxes.size()));
    // Levels 1 to 19 give theme 0, 20 to 39 theme 1. The theme is wrapped on the number of skies,
    // then once more for the ground: with 4 skies and 3 grounds, theme 3 shows ground 0. The
    // ground index keeps the 3, and NextGroundColor still moves on to ground 1.
    currentSkyboxIndex = t;
    currentgroundIndex = t;
    // 4.
    if (!Skyboxes.empty()) RenderSettings::Of(GetWorld()).skybox = Skyboxes[t];
    // 5.
    SetGroundTexture(Wrap(t, static_cast<int>(GroundTexture.size())));
    // 6.
    const int seed = Prefs::HasKey(LevelSeedKey) ? Prefs::GetInt(LevelSeedKey)
                                                 : Random::Range(0, kFirstSeedRange);
    // 7.
    if (LevelGeneration) GenerateLevel(seed);
    // 8.
    const int presets = static_cast<int>(std::min(CubesMatetrailPresets.size(), TrailColor.size()));
    int s = Prefs::GetInt(keys::CubeShopMenu::CurrentItemKey, 0);
    if (s < 0 || s >= presets) s = 0;  // a damaged saved position shows the first skin
    // With either list empty, presets is 0 and s stays 0, so this test also keeps the lookup in
    // bounds.
    if (s < presets && CubesMatetrailPresets[s])
        SetCubeTexture(*CubesMatetrailPresets[s], TrailColor[s]);
    // 9.
    if (UIManager::Instance) {
        // This has to follow GenerateLevel, which moves CurrentSnapPoint along the track. By now
        // it is the anchor of the last piece placed that has a "snap point" child.
        if (LevelGeneration) {
            UIManager::Instance->SetFinishStep(CurrentSnapPoint);
        } else if (SceneObject* steps = GetWorld().Find("FnishSteps")) {
            // A scene laid out by hand is searched by object name, which must match the scene
            // letter for letter; otherwise the UI manager is given no finish.
            UIManager::Instance->SetFinishStep(steps->TransformRef());
        }
    }
    // 10.
    GrantOfflineBonus();
}

// GrantOfflineBonus parses this text at the next launch, so the format written here must remain
// one that DateTime::TryParse accepts.
void GameManager::OnApplicationQuit() {
    Prefs::SetString(LastPlayKey, Clock::Now().ToString());
}

// Copies the preset's texture and colour into the one shared material instead of swapping
// materials, so every box changes together and the preset stays as it was.
void GameManager::SetCubeTexture(const Material& TargetMaterial, const Color& TrailCol) {
    if (CubesMat) {
        CubesMat->SetTexture("_MainTex", TargetMaterial.GetTexture("_MainTex"));
        CubesMat->SetColor("_SColor", TargetMaterial.GetColor("_SColor"));
    }
    if (PlayerController::Instance) PlayerController::Instance->SetTrailColor(TrailCol);
}

// After the last texture comes the first again. With no textures the index becomes 0 and
// SetGroundTexture returns without using it.
void GameManager::NextGroundColor() {
    currentgroundIndex = Wrap(currentgroundIndex + 1, static_cast<int>(GroundTexture.size()));
    SetGroundTexture(currentgroundIndex);
}

void GameManager::NextSkyColor() {
    currentSkyboxIndex = Wrap(currentSkyboxIndex + 1, static_cast<int>(Skyboxes.size()));
    if (!Skyboxes.empty()) RenderSettings::Of(GetWorld()).skybox = Skyboxes[currentSkyboxIndex];
}

void GameManager::Vibrate() {
    // The settings switch, as its component read it from "Vibrate" (absent reads as on).
    if (Setting::IsVibrating) Vibration::CreateOneShot(kPulseMilliseconds);
}

void GameManager::LoadNextLevel() {
    // 1.
    const int old = CurrentLevelIndex;
    // The new number must be saved before the scene loads, because the next GameManager reads its
    // level from the preferences in Awake.
    CurrentLevelIndex = old + 1;
    // 2. The analytics level-end hooks (they report nothing yet).
    if (MonetizationToolsManager* tools = MonetizationToolsManager::Instance.Get()) {
        if (old == 4) tools->Level_5_End_Event();
        if (old == 9) tools->Level_10_End_Event();
        if (old == 19) tools->Level_20_End_Event();
        if (old == 49) tools->Level_50_End_Event();
    }
    // 3.
    Prefs::SetInt(CurrentLevelKey, CurrentLevelIndex);
    // 4.
    World& world = GetWorld();
    // Level numbers double as scene indices. With 6 scenes, levels 1 to 5 open their own scene,
    // and level 6 and later all reuse scene 5.
    if (CurrentLevelIndex < world.SceneCount()) {
        world.LoadScene(CurrentLevelIndex);
    } else {
        // Stored before the load so that the reused scene's Awake finds it; with the old seed left
        // in place the generator would start from the same random state again.
        Prefs::SetInt(LevelSeedKey, Random::Range(0, kNextSeedRange));
        world.LoadScene(world.SceneCount() - 1);
    }
}

// Wipes the whole store, so level, seed, box skin and last quit time go together. Fields already
// in memory keep their values until a scene's Awake reads the store again.
void GameManager::ClearPrefs() {
    Prefs::DeleteAll();
}

// An hour and a quarter away at multiplier 1 is 1.25 x 10 = 12.5, which pays 12 gems.
int GameManager::OfflineGems(const DateTime& lastPlay, const DateTime& now, int gemMultiplier) {
    const double hours = static_cast<double>((now - lastPlay).Ticks()) / kTicksPerHour;
    const float gems = static_cast<float>(hours) * static_cast<float>(GemPerHour) *
                       static_cast<float>(gemMultiplier);
    const float whole = std::floor(gems);
    if (!(whole > 0.0f)) return 0;
    // Years away still fit the wallet's counter.
    if (whole >= 2.0e9f) return 2'000'000'000;
    // The cap above keeps this conversion defined: a float beyond int's maximum of 2,147,483,647
    // has no valid int result.
    return static_cast<int>(whole);
}

void GameManager::ResetOfflineBonusForTesting() {
    offlineBonusPaid = false;
}

// The index must already be wrapped to the texture list, as both callers do; only the empty list
// is caught here.
void GameManager::SetGroundTexture(int index) {
    if (GroundTexture.empty()) return;
    for (auto& material : GroundMat)
        if (material) material->SetTexture("_MainTex", GroundTexture[index]);
}

void GameManager::GrantOfflineBonus() {
    if (offlineBonusPaid) return;
    // Set ahead of the exits below, so a first scene that finds no readable quit time still uses
    // up this launch's claim.
    offlineBonusPaid = true;
    if (!Prefs::HasKey(LastPlayKey)) return;
    const std::optional<DateTime> lastPlay = DateTime::TryParse(Prefs::GetString(LastPlayKey));
    if (!lastPlay) {
        Log::Info(">>> LastPlay is not a date; no offline bonus");
        return;
    }
    // Without a saved upgrade the multiplier is 1; a saved value of 2 gives 3, or 30 gems an hour.
    const int multiplier = Prefs::GetInt(keys::GemUpgrade::CurrentUpgradeKey, 0) + 1;
    const int amount = OfflineGems(*lastPlay, Clock::Now(), multiplier);
    if (UIManager::Instance) UIManager::Instance->AddGem(amount, false);
}

}  // namespace sr
