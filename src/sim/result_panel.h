// What the bot does on the result panel once a run has ended, played as a player would: it
// taps the panel's controls by their object paths and waits for what they set going (flying
// gems, a rewarded video) before it taps on or reports. When the rating prompt asks after a win,
// the player closes it with its close button once that shows (it never rates).
//
//   none     taps nothing; the report is taken as the panel is asked for
//   next     the win panel's NextBtn (on a prize level PrizeBtn, three prize boxes, then the
//            prize panel's ContinueBtn once it is in); on the lose panel SkipBtn, which moves
//            on only if a video pays
//   restart  the lose panel's RestartBtn; a win panel offers no restart, so nothing
//   double   the win panel's DoubleRewardBtn, the video watched through and its gems landed,
//            then on as `next`; on the lose panel nothing
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "sim/run_report.h"

namespace sr {

enum class AfterRun { None, Next, Restart, Double };

[[nodiscard]] const std::vector<std::string>& AfterRunNames();
[[nodiscard]] std::optional<AfterRun> AfterRunNamed(std::string_view name);

// Plays the open result panel of `world` as `after` says, one frame of `dt` at a time, and
// fills the report's gem balance (as the wallet shows it at the end) and saved gems.
void PlayResultPanel(World& world, AfterRun after, double dt, RunReport& report);

// The report's wallet fields as they stand now: the live wallet's balance and the saved "Gem".
void FillWallet(RunReport& report);

}  // namespace sr
