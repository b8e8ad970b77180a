// Plays the build as a player would: from the boot scene with a saved level, one run per level
// with a bot, and on through the next levels by the result panels' ways out (next level after a
// win, restart after a death). One report per run.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sim/play_session.h"

namespace sr {

struct LevelRunOptions {
    PlayOptions play;  // play.scene is unused: the build starts at its boot scene
    std::string bot = "greedy";
    int level = 1;   // saved as "CurrentLevel" before the boot scene opens
    int levels = 1;  // runs to play, one after another
};

// One run of the build: which level and scene it was, its look and seed, and how it went.
struct LevelRunReport {
    int level = 0;
    int scene = 0;
    std::optional<int> seed;  // the generated track's seed; none in a hand-made scene
    int theme = 0;
    int rig = -1;  // position of the character rig the run used in PlayerCharacter; -1: none
    RunReport run;
    int wallet = 0;      // saved "Gem" after the way out
    int savedLevel = 0;  // saved "CurrentLevel" after the way out

    [[nodiscard]] nlohmann::ordered_json ToJson() const;
};

// Plays `options.levels` runs, handing each report to `line` as it ends. False with the error
// when the build cannot be loaded or a level scene does not come up.
[[nodiscard]] bool PlayLevels(const LevelRunOptions& options,
                              const std::function<void(const LevelRunReport&)>& line,
                              std::string& error);

}  // namespace sr
