// The per-level manager: reads the level number when the level scene starts and turns vibration
// requests into short haptic pulses. Registers after the UI manager and the player controller,
// whose instances its start-up uses.
#pragma once

#include <string_view>

#include "platform/scene.h"

namespace sr {

class GameManager : public Component {
  public:
    static inline Ref<GameManager> Instance;  // the live manager of the level scene

    static constexpr std::string_view LevelSeedKey = "SelectedSeed";     // int, track seed
    static constexpr std::string_view CurrentLevelKey = "CurrentLevel";  // int, level from 1
    static constexpr std::string_view LastPlayKey = "LastPlay";  // string, local time of last quit
    static constexpr int GemPerHour = 10;                        // offline gems per hour

    int CurrentLevelIndex = 1;  // the level being played, counting from 1

    void Awake() override;

    // One short haptic pulse when vibration is switched on.
    void Vibrate();
};

}  // namespace sr
