// The demo level played whole through the headless-play library: the greedy bot wins it, the
// center bot plays it to an end, a recorded run replays to the identical report, and an input
// file steers like a finger.
#include "sim/play_session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/input_script.h"
#include "sim/bot.h"

namespace sr::test {
namespace {

PlayOptions Demo(double maxSeconds = 120.0) {
    PlayOptions o;
    o.scene = std::string(STACKRUN_SOURCE_DIR) + "/content/scenes/demo.json";
    o.game.openPrefs = false;
    o.maxSeconds = maxSeconds;
    return o;
}

RunReport Play(PlayOptions options, InputSource& input) {
    std::string error;
    std::optional<RunReport> report = PlayRun(std::move(options), input, error);
    EXPECT_TRUE(report) << error;
    return report.value_or(RunReport{});
}

RunReport PlayBot(const char* bot) {
    auto source = MakeBot(bot);
    return Play(Demo(), *source);
}

TEST(PlaySession, GreedyBotWinsWithAClimbedStaircase) {
    RunReport r = PlayBot("greedy");
    const std::string line = r.ToJson().dump();
    EXPECT_EQ(r.outcome, "win") << line;
    EXPECT_GE(r.multiplier, 2) << line;
    EXPECT_GT(r.boxesCollected, 10) << line;
    EXPECT_GE(r.boxesLost.finish, 2) << line;
    EXPECT_EQ(r.sounds["checkpoint"], 1) << line;  // the gate stands across the whole track
}

TEST(PlaySession, GreedyBotWeighsABoundedNumberOfPositionsOnAnyTrackWidth) {
    // Steering ranges from none to the largest float: each run ends like any other.
    std::ifstream demo(std::string(STACKRUN_SOURCE_DIR) + "/content/scenes/demo.json");
    const std::string scene((std::istreambuf_iterator<char>(demo)), {});
    const std::string player = R"({"template": "templates/player.json"})";
    ASSERT_NE(scene.find(player), std::string::npos);
    for (const char* sideMax : {"0", "3.4e38"}) {
        std::string wide = scene;
        wide.replace(wide.find(player), player.size(),
                     R"({"template": "templates/player.json", "components": {"PlayerController": )"
                     R"({"SideMax": )" +
                         std::string(sideMax) + "}}}");
        const std::string path =
            ::testing::TempDir() + std::to_string(::getpid()) + "_wide_" + sideMax + ".json";
        std::ofstream(path) << wide;
        PlayOptions options = Demo(3.0);
        options.scene = path;
        GreedyBot greedy;
        RunReport r = Play(options, greedy);
        EXPECT_FALSE(r.outcome.empty()) << sideMax;
    }
}

TEST(PlaySession, CenterBotPlaysToAnEndWithoutWinning) {
    RunReport r = PlayBot("center");
    EXPECT_NE(r.outcome, "win") << r.ToJson().dump();
    EXPECT_EQ(r.multiplier, 0);
}

TEST(PlaySession, RecordedRunReplaysToTheIdenticalReport) {
    std::ostringstream record;
    PlayOptions options = Demo();
    options.record = &record;
    GreedyBot greedy;
    RunReport played = Play(options, greedy);
    std::string error;
    auto script = InputScript::Parse(record.str(), "record", error);
    ASSERT_TRUE(script) << error;
    RecordedInput replay(script->Rows(), options.dt);
    RunReport replayed = Play(Demo(), replay);
    EXPECT_EQ(replayed.ToJson(), played.ToJson());
}

TEST(PlaySession, InputFileSteersLikeAFinger) {
    // A press, a drag of a third of the screen to the left, held to the end.
    std::string error;
    auto script = InputScript::Parse(
        "# time x y phase\n0 270 300 down\n0.1 240 300 held\n\n0.2 180 300 held\n", "input", error);
    ASSERT_TRUE(script) << error;
    RecordedInput input(script->Rows(), 1.0 / 60.0);
    RunReport r = Play(Demo(3.0), input);
    EXPECT_EQ(r.outcome, "timeout");
    EXPECT_DOUBLE_EQ(r.seconds, 3.0);
}

TEST(PlaySession, AClickRowTapsTheControlAtItsPath) {
    // The start menu's tap area starts the run, as a player's tap on it would.
    std::string error;
    auto script = InputScript::Parse("0.2 click UI/StartMenu/TapArea\n", "input", error);
    ASSERT_TRUE(script) << error;
    RecordedInput input(script->Rows(), 1.0 / 60.0);
    RunReport r = Play(Demo(60.0), input);
    EXPECT_NE(r.outcome, "timeout") << r.ToJson().dump();
    EXPECT_GT(r.boxesCollected, 0);
}

TEST(PlaySession, SceneWithoutAPlayerIsAnErrorNamingIt) {
    std::string path = ::testing::TempDir() + "play_session_no_player.json";
    { std::ofstream(path) << R"({"type": "Scene", "objects": [{"name": "A"}]})"; }
    PlayOptions options = Demo();
    options.scene = path;
    CenterBot bot;
    std::string error;
    EXPECT_FALSE(PlayRun(options, bot, error));
    EXPECT_NE(error.find("needs a PlayerController"), std::string::npos) << error;
}

}  // namespace
}  // namespace sr::test
