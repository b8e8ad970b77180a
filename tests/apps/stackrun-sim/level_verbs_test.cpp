// The headless tool's level verbs, run as the built tool: `generate` reports the track of a
// seed, `qa` summarises the generated level over seeds (the same with worker processes as
// without), `play --level` plays the build from the boot scene on through the levels, and bad
// arguments exit 2 with one line naming what is wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/content.h"
#include "support/scratch_dir.h"
#include "support/tool_process.h"

namespace sr::test {
namespace {

std::vector<Json> Lines(const std::string& out) {
    std::vector<Json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

TEST(LevelVerbs, GenerateReportsTheSameTrackForTheSameSeed) {
    ToolResult first = RunTool({"generate", "--seed", "42"});
    ASSERT_EQ(first.status, 0) << first.err;
    Json j = Json::parse(first.out);
    EXPECT_EQ(j["scene"], "scenes/generated.json");
    EXPECT_EQ(j["seed"], 42);
    const auto& pieces = j["pieces"];
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces.front(), "safe_zone");
    EXPECT_EQ(pieces.back(), "finish_line");
    const int gates = static_cast<int>(std::count(pieces.begin(), pieces.end(), "checkpoint_gate"));
    EXPECT_EQ(gates, static_cast<int>(j["checkpoint_slots"].size()));
    EXPECT_EQ(pieces.size(), j["slots"].get<std::size_t>() + gates + 2 - j["no_chance"].get<int>());
    EXPECT_GT(j["length"].get<double>(), 100.0);

    ToolResult again = RunTool({"generate", "scenes/generated.json", "--seed", "42"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Json::parse(again.out)["pieces"], pieces);
    EXPECT_NE(Json::parse(RunTool({"generate", "--seed", "43"}).out)["pieces"], pieces);
}

TEST(LevelVerbs, QaSummarisesTheSeedsAndWorkersChangeNothing) {
    ToolResult one = RunTool({"qa", "--seeds", "3..5", "--details"});
    ASSERT_EQ(one.status, 0) << one.err;
    std::vector<Json> lines = Lines(one.out);
    ASSERT_EQ(lines.size(), 4u);  // three seeds, then the summary
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i]["seed"], 3 + i);
    const Json& summary = lines.back();
    EXPECT_EQ(summary["seeds"], 3);
    int wins = 0;
    for (auto& [m, count] : summary["multipliers"].items()) wins += count.get<int>();
    EXPECT_EQ(wins, summary["wins"].get<int>());
    EXPECT_LE(summary["p10_seconds"].get<double>(), summary["median_seconds"].get<double>());
    EXPECT_LE(summary["median_seconds"].get<double>(), summary["p90_seconds"].get<double>());

    ToolResult shared = RunTool({"qa", "--seeds", "3..5", "--details", "--jobs", "2"});
    ASSERT_EQ(shared.status, 0) << shared.err;
    // Everything but the generator's measured time is the same.
    std::vector<Json> sharedLines = Lines(shared.out);
    for (auto* set : {&lines, &sharedLines})
        for (Json& line : *set) line.erase("generate_ms");
    EXPECT_EQ(sharedLines, lines);
}

TEST(LevelVerbs, PlayFromTheBootSceneGoesOnThroughTheLevels) {
    ToolResult r = RunTool({"play", "--level", "3", "--levels", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    // Level 3 is the last hand-made one; a win moves on to level 4, the first generated one,
    // which draws its seed (none is saved until a level is won in the generated scene).
    EXPECT_EQ(lines[0]["level"], 3);
    EXPECT_EQ(lines[0]["scene"], 3);
    EXPECT_TRUE(lines[0]["seed"].is_null());
    ASSERT_EQ(lines[0]["outcome"], "win") << r.out;
    EXPECT_EQ(lines[0]["saved_level"], 4);
    EXPECT_EQ(lines[1]["level"], 4);
    EXPECT_EQ(lines[1]["scene"], 4);
    EXPECT_TRUE(lines[1]["seed"].is_number_integer());
    EXPECT_GE(lines[1]["wallet"].get<int>(), lines[0]["wallet"].get<int>());

    // Another process plays it all the same: the win panel's gem burst and the generated
    // level's first seed are drawn before any level seeds the generator.
    ToolResult again = RunTool({"play", "--level", "3", "--levels", "2"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, r.out);
}

TEST(LevelVerbs, APrizeLevelMovesOnThroughItsPrizePanel) {
    // Every fifth level's win panel offers the prize boxes instead of the next level; the way
    // on shows once three boxes are open. A seed the greedy bot wins keeps the run certain.
    ScratchDir data("prize-level");
    const std::string dir = data.Made().string();
    ASSERT_EQ(RunTool({"prefs", "set-int", "SelectedSeed", "49", "--data-dir", dir}).status, 0);
    ToolResult r = RunTool({"play", "--level", "5", "--levels", "2", "--data-dir", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0]["outcome"], "win") << r.out;
    EXPECT_EQ(lines[0]["saved_level"], 6);
    EXPECT_EQ(lines[1]["level"], 6);
    // The boxes pay at least 25 gems each, on top of the run's own.
    EXPECT_GE(lines[0]["wallet"].get<int>(), lines[0]["gems"].get<int>() + 75);
}

TEST(LevelVerbs, BadArgumentsExitTwoWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"generate"}, "missing --seed"},
        {{"generate", "--seed", "x"}, "--seed must be"},
        {{"generate", "scenes/level_1.json", "--seed", "1"}, "does not generate its track"},
        {{"qa"}, "missing --seeds"},
        {{"qa", "--seeds", "5..2"}, "--seeds must be"},
        {{"qa", "--seeds", "0..1", "--jobs", "-1"}, "--jobs must be"},
        {{"qa", "--seeds", "0..1", "--data-dir", "/tmp"}, "no --data-dir"},
        {{"play", "--level", "0"}, "--level must be"},
        {{"play", "--levels", "2", "scenes/demo.json"}, "--levels goes with --level"},
        {{"play", "--level", "1", "scenes/demo.json"}, "no SCENE.json"},
        {{"play", "--level", "1", "--after-run", "double"}, "--after-run"},
        {{"play", "--level", "1", "--remote-config", "file:///etc/passwd"},
         "--remote-config must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace sr::test
