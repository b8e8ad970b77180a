// Level QA: the generated scene played by a bot for every seed of a range, and one summary of
// how those runs went (wins, deaths by cause, run times, multipliers, gems, empty slots and the
// generator's time). Seeds can be shared out over worker processes, since the engine's
// singletons (preferences, the random generator, the asset cache) are one per process.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/game_setup.h"

namespace sr {

struct QaOptions {
    GameOptions game;   // the content folder; saved progress stays in memory
    std::string scene;  // empty: the last scene of the build, the generated one
    int firstSeed = 0;
    int lastSeed = 0;  // inclusive
    std::string bot = "greedy";
    int jobs = 1;  // worker processes
    double dt = 1.0 / 60.0;
    double maxSeconds = 180.0;
};

// Plays one seed; its result line: seed, outcome, cause, multiplier, seconds, gems, max_stack,
// slots, checkpoints, no_chance, length, generate_ms. False with the error when the scene
// cannot be played.
[[nodiscard]] bool PlaySeed(const QaOptions& options, int seed, nlohmann::ordered_json& result,
                            std::string& error);

// The summary of result lines: seeds, wins, win_rate, deaths_by_cause, median_seconds,
// p10_seconds, p90_seconds, multipliers (a histogram), gems_per_run, no_chance, generate_ms.
[[nodiscard]] nlohmann::ordered_json SummarizeQa(
    const std::vector<nlohmann::ordered_json>& results);

// Plays every seed (over `jobs` forked workers when above 1, so call it before the process has
// started any threads) and returns the result lines in seed order. False with the error when
// a seed cannot be played or a worker fails.
[[nodiscard]] bool RunQa(const QaOptions& options, std::vector<nlohmann::ordered_json>& results,
                         std::string& error);

}  // namespace sr
