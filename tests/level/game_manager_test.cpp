// The game manager's first pieces: the level number and the vibration switch.
#include "level/game_manager.h"

#include <gtest/gtest.h>

#include "game/game_types.h"
#include "level/preference_keys.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "services/vibration/vibration.h"

namespace sr {
namespace {

class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        Prefs::OpenInMemory();
        Vibration::ClearRecorded();
    }
    GameManager& Make() { return *world.CreateObject("Game").AddComponent<GameManager>(); }
    World world;
};

TEST_F(GameManagerTest, ReadsTheLevelNumberFromOne) {
    EXPECT_EQ(Make().CurrentLevelIndex, 1);
    Prefs::SetInt(GameManager::CurrentLevelKey, 7);
    GameManager& second = Make();
    EXPECT_EQ(second.CurrentLevelIndex, 7);
    EXPECT_EQ(GameManager::Instance.Get(), &second);
}

// On exactly when stored as 1; absent reads as on.
TEST_F(GameManagerTest, VibratesOnlyWhileTheSwitchIsOn) {
    GameManager& manager = Make();
    struct Case {
        int stored;  // -1: absent
        int pulses;
    };
    for (const Case c : {Case{-1, 1}, Case{1, 1}, Case{0, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.stored);
        Vibration::ClearRecorded();
        Prefs::DeleteAll();
        if (c.stored >= 0) Prefs::SetInt(keys::Setting::VibrationKey, c.stored);
        manager.Vibrate();
        manager.Vibrate();
        ASSERT_EQ(Vibration::RecordedCount(), 2 * c.pulses);
        if (c.pulses) {
            EXPECT_EQ(Vibration::Recorded().Pulses().front(),
                      (VibrationPulse{50, Vibration::DefaultAmplitude}));
        }
    }
}

}  // namespace
}  // namespace sr
