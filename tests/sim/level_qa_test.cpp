// The level-QA summary over per-seed results: wins, deaths by cause, run times, the multiplier
// histogram and the means.
#include "sim/level_qa.h"

#include <gtest/gtest.h>

namespace sr::test {
namespace {

using OJson = nlohmann::ordered_json;

// Builds one per-seed result. A null cause becomes JSON null, as for the wins and the timeout
// below.
OJson Result(int seed, const char* outcome, const char* cause, int multiplier, double seconds,
             int gems, int noChance = 0, double ms = 1.0) {
    return OJson{{"seed", seed},
                 {"outcome", outcome},
                 {"cause", cause ? OJson(cause) : OJson(nullptr)},
                 {"multiplier", multiplier},
                 {"seconds", seconds},
                 {"gems", gems},
                 {"no_chance", noChance},
                 {"generate_ms", ms}};
}

TEST(LevelQa, TheSummaryCountsOutcomesAndSpreadsOfRunTimes) {
    const std::vector<OJson> results = {
        Result(0, "win", nullptr, 4, 30.0, 10),
        Result(1, "win", nullptr, 10, 40.0, 20, 1),
        Result(2, "death", "lava", 0, 12.0, 3),
        Result(3, "win", nullptr, 4, 35.0, 12),
        Result(4, "timeout", nullptr, 0, 180.0, 5, 0, 3.0),
    };
    const OJson s = SummarizeQa(results);
    EXPECT_EQ(s["seeds"], 5);
    EXPECT_EQ(s["wins"], 3);
    // Three wins in five seeds: 3 / 5 = 0.6.
    EXPECT_DOUBLE_EQ(s["win_rate"].get<double>(), 0.6);
    // A timeout counts among the deaths, and a cause that never occurred is still listed with 0.
    EXPECT_EQ(s["deaths_by_cause"], (OJson{{"lava", 1}, {"timeout", 1}, {"wall", 0}}));
    // Losing runs count too: sorted, the times are 12, 30, 35, 40, 180, so the middle is 35 and
    // the two percentiles land on the ends.
    EXPECT_DOUBLE_EQ(s["median_seconds"].get<double>(), 35.0);
    EXPECT_DOUBLE_EQ(s["p10_seconds"].get<double>(), 12.0);
    EXPECT_DOUBLE_EQ(s["p90_seconds"].get<double>(), 180.0);
    // The zeros of the two lost runs are left out. Ordered JSON compares key order as well, so 4
    // must precede 10.
    EXPECT_EQ(s["multipliers"], (OJson{{"4", 2}, {"10", 1}}));
    // (10 + 20 + 3 + 12 + 5) / 5 = 10.
    EXPECT_DOUBLE_EQ(s["gems_per_run"].get<double>(), 10.0);
    EXPECT_EQ(s["no_chance"], 1);
    // Four runs at 1.0 and one at 3.0 give 7 / 5 = 1.4.
    EXPECT_DOUBLE_EQ(s["generate_ms"].get<double>(), 1.4);

    // An even count takes the middle two for the median; no seeds give zeros, not NaN.
    EXPECT_DOUBLE_EQ(SummarizeQa({results[0], results[1]})["median_seconds"].get<double>(), 35.0);
    const OJson none = SummarizeQa({});
    EXPECT_EQ(none["seeds"], 0);
    EXPECT_DOUBLE_EQ(none["win_rate"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(none["median_seconds"].get<double>(), 0.0);
}

}  // namespace
}  // namespace sr::test
