// GameManager: the level number and the haptic pulse.
#include "level/game_manager.h"

#include "level/preference_keys.h"
#include "platform/prefs.h"
#include "services/vibration/vibration.h"

namespace sr {

namespace {
constexpr int kTargetFrameRate = 300;
constexpr std::int64_t kPulseMilliseconds = 50;
}  // namespace

void GameManager::Awake() {
    Instance = SelfRefAs<GameManager>();
    GetWorld().targetFrameRate = kTargetFrameRate;
    CurrentLevelIndex = Prefs::GetInt(CurrentLevelKey, 1);
}

void GameManager::Vibrate() {
    // The switch is on exactly when stored as 1; absent reads as on.
    if (Prefs::GetInt(keys::Setting::VibrationKey, 1) == 1)
        Vibration::CreateOneShot(kPulseMilliseconds);
}

}  // namespace sr
