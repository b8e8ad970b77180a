// The game-analytics service. The game only starts it; nothing is recorded or sent on this
// machine, so starting it is noted in the log and remembered.
#pragma once

namespace sr {

class GameAnalytics {
  public:
    static void Initialize();
    [[nodiscard]] static bool Initialized();
    static void ResetForTesting();
};

}  // namespace sr
