// The demo level played whole through the headless tool's play verb, in-process: the greedy bot
// wins it, the center bot plays it to an end, a recorded run replays to the identical report,
// and bad arguments or content exit 2 with one line naming what is wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/game_types.h"
#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "run/check_point.h"
#include "run/finish_step.h"
#include "run/magnet.h"
#include "run/moving_obstacle.h"
#include "run/progress_end.h"
#include "run/turn_point.h"
#include "stackrun-sim/play_command.h"

namespace sr::test {
namespace {

// What one run of the play verb left behind. The report stays null unless the run exits 0 and
// prints something other than usage text.
struct Result {
    int code;
    std::string out, err;
    Json report;
};

// Runs the verb with string streams in place of the console, so a test can check the exit code,
// both outputs and the parsed report. Nothing is asserted here; each caller judges the code
// itself, since some expect failure.
Result Play(std::vector<std::string> args) {
    std::ostringstream out, err;
    Result r;
    r.code = RunPlayCommand(args, out, err);
    r.out = out.str();
    r.err = err.str();
    // Help also exits 0 but prints plain text, which is not JSON, so output containing "usage" is
    // kept away from the parser.
    if (r.code == 0 && !r.out.empty() && r.out.find("usage") == std::string::npos)
        r.report = Json::parse(r.out);
    return r;
}

std::string Demo() {
    return std::string(STACKRUN_SOURCE_DIR) + "/content/scenes/demo.json";
}

// Writes the text under the test temp directory and returns the path. The stream is a temporary
// that closes at the end of its statement, so the file is complete before anyone opens it. A
// second call with the same name overwrites the first file.
std::string TempFile(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(DemoPlay, GreedyBotWinsWithAClimbedStaircase) {
    // No input file or time limit is passed, so the bot alone decides how the run goes and the
    // verb's defaults decide the rest.
    Result r = Play({Demo(), "--bot", "greedy"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json& j = r.report;
    EXPECT_EQ(j["outcome"], "win") << r.out;
    // These are lower bounds rather than exact scores, so the level can be retuned a little
    // without breaking the test, as long as the bot still climbs at least to x2.
    EXPECT_GE(j["multiplier"].get<int>(), 2) << r.out;
    EXPECT_GT(j["boxes_collected"].get<int>(), 10) << r.out;
    EXPECT_GE(j["boxes_lost"]["finish"].get<int>(), 2) << r.out;
    EXPECT_EQ(j["sounds"]["checkpoint"], 1) << r.out;  // the gate stands across the whole track
    // The report is one line of JSON.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST(DemoPlay, CenterBotPlaysToAnEndWithoutWinning) {
    Result r = Play({Demo(), "--bot", "center"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Any outcome but a win is accepted, so the test does not depend on which way the run ends.
    // The multiplier must then be exactly 0.
    EXPECT_NE(r.report["outcome"], "win") << r.out;
    EXPECT_EQ(r.report["multiplier"], 0);
}

TEST(DemoPlay, RecordedRunReplaysToTheIdenticalReport) {
    std::string record = ::testing::TempDir() + "demo_record.txt";
    // The recording is written during this run and read by the next, so the order matters, and the
    // assertion on the exit code stops the test before a missing recording is replayed.
    Result played = Play({Demo(), "--bot", "greedy", "--record", record});
    ASSERT_EQ(played.code, 0) << played.err;
    // No bot is named here, because a bot and an input file exclude each other.
    Result replayed = Play({Demo(), "--input", record});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    // The raw output is compared, not the parsed report, so even a change in key order or number
    // formatting would fail.
    EXPECT_EQ(replayed.out, played.out);
}

TEST(DemoPlay, InputFileSteersLikeAFinger) {
    // A press, a drag of a third of the screen to the left, held to the end.
    std::string input = TempFile("demo_input.txt",
                                 "# time x y phase\n"
                                 "0 270 300 down\n"
                                 "0.1 240 300 held\n\n"
                                 "0.2 180 300 held\n");
    // The rows end at 0.2 seconds while the run goes on to 3, so the finger has to stay held after
    // the last row. The heading line and the blank line in the file also have to be skipped
    // without error.
    Result r = Play({Demo(), "--input", input, "--max-seconds", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.report["outcome"], "timeout");
    // The run must stop at the limit itself: 3.0 is compared to within floating-point rounding, so
    // one extra step would fail.
    EXPECT_DOUBLE_EQ(r.report["seconds"].get<double>(), 3.0);
}

TEST(DemoPlay, HelpPrintsUsage) {
    Result r = Play({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: stackrun-sim play"), std::string::npos);
}

// One faulty command line and a fragment of the error it must give. Words in capitals such as DEMO
// or BADROWS are placeholders for paths, which the test body fills in, so the faulty files are
// written only when their case runs.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of the one-line error
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, ExitTwoWithOneLine) {
    const BadCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        // An argument that is no placeholder is passed on as it stands, so {"DEMO", "--dt"}
        // becomes the demo's path followed by "--dt".
        if (a == "DEMO")
            args.push_back(Demo());
        else if (a == "BADROWS")
            args.push_back(TempFile("bad_rows.txt", "0 270 300 down\n0.5 12 tap\n"));
        else if (a == "BADPHASE")
            args.push_back(TempFile("bad_phase.txt", "0 270 300 press\n"));
        else if (a == "BACKWARDS")
            args.push_back(TempFile("backwards.txt", "1 270 300 down\n0.5 270 300 up\n"));
        else if (a == "BADSCENE")
            args.push_back(TempFile("bad_scene.json", "{\"type\": \"Scene\", \"objects\": [}"));
        else if (a == "NOPLAYER")
            args.push_back(TempFile("no_player.json",
                                    "{\"type\": \"Scene\", \"objects\": [{\"name\": \"A\"}]}"));
        else
            args.push_back(a);
    }
    Result r = Play(args);
    EXPECT_EQ(r.code, 2) << r.out;
    // A rejected command line must leave standard output empty, so a caller reading reports from
    // there never gets part of one.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The first newline must also be the last character, which makes it a single line. With empty
    // text both sides would be the same huge value, so it is the message check above that demands
    // some text.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// Each row becomes a test of its own, named by its first field, so those names must be unique and
// hold only letters and digits. In BADROWS the second row has three fields instead of four, hence
// the ":2" in its expected message.
INSTANTIATE_TEST_SUITE_P(
    Play, BadArguments,
    ::testing::Values(
        BadCase{"NoScene", {}, "missing SCENE.json"},
        BadCase{"UnknownOption", {"DEMO", "--fast"}, "unknown option '--fast'"},
        BadCase{"UnknownBot", {"DEMO", "--bot", "lucky"}, "unknown bot 'lucky'"},
        BadCase{"MissingValue", {"DEMO", "--dt"}, "--dt needs a value"},
        BadCase{"BadDt", {"DEMO", "--dt", "0"}, "--dt must be"},
        BadCase{"BadMaxSeconds", {"DEMO", "--max-seconds", "soon"}, "--max-seconds must be"},
        BadCase{"BotAndInput", {"DEMO", "--bot", "greedy", "--input", "x.txt"}, "exclude"},
        BadCase{"MissingInputFile",
                {"DEMO", "--input", "/nonexistent/run.txt"},
                "/nonexistent/run.txt: cannot read"},
        BadCase{"MalformedRow", {"DEMO", "--input", "BADROWS"}, "bad_rows.txt:2: expected"},
        BadCase{"UnknownPhase", {"DEMO", "--input", "BADPHASE"}, "phase must be down, held or up, not 'press'"},
        BadCase{"TimesGoBack", {"DEMO", "--input", "BACKWARDS"}, "rows must be in time order"},
        BadCase{
            "UnwritableRecord", {"DEMO", "--record", "/nonexistent/dir/rec.txt"}, "cannot write"},
        BadCase{"MalformedScene", {"BADSCENE"}, "bad_scene.json"},
        BadCase{"MissingScene", {"scenes/none.json"}, "scenes/none.json"},
        BadCase{"SceneWithoutPlayer", {"NOPLAYER"}, "needs a PlayerController"},
        BadCase{"TwoScenes", {"DEMO", "DEMO"}, "unexpected argument"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every piece of the track is used at least once, including a turn each way, and the level ends
// in the staircase of x1..x10.
TEST(DemoContent, UsesEveryTrackPiece) {
    RegisterEngineTypes();
    RegisterGameTypes();
    AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
    AssetDatabase::Get().Clear();
    Prefs::OpenInMemory();
    World world;
    std::string error;
    // This must be fatal: with no scene loaded every count below would fail too and bury the
    // loader's own error.
    ASSERT_TRUE(world.LoadSceneNow("scenes/demo.json", &error)) << error;

    int left = 0, right = 0;
    for (TurnPoint* t : world.FindObjectsOfType<TurnPoint>()) (t->IsToRight ? right : left)++;
    EXPECT_GE(left, 1);
    EXPECT_GE(right, 1);
    EXPECT_GE(world.FindObjectsOfType<CheckPoint>().size(), 1u);
    EXPECT_GE(world.FindObjectsOfType<Magnet>().size(), 1u);
    EXPECT_GE(world.FindObjectsOfType<MovingObstacle>().size(), 1u);
    // The others need at least one, but the progress end must be exactly one.
    EXPECT_EQ(world.FindObjectsOfType<ProgressEnd>().size(), 1u);
    std::vector<int> multipliers;
    for (FinishStep* s : world.FindObjectsOfType<FinishStep>())
        multipliers.push_back(s->Multiplier);
    // Comparing the whole list catches a missing, doubled or extra step, and one found out of
    // order.
    EXPECT_EQ(multipliers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    std::map<std::string, int> tags;
    std::vector<std::string> wallNames;
    for (SceneObject* root : world.RootObjects()) {
        ++tags[root->Tag()];
        // Wall names are gathered here so that the height check below looks only at objects tagged
        // as walls, not at others that happen to share the name.
        if (root->CompareTag("Wall")) wallNames.push_back(root->Name());
    }
    for (const char* tag : {"Collectible", "Gem", "Speed", "Magnet", "Wall", "Lava"})
        EXPECT_GE(tags[tag], 1) << tag;
    for (const char* height : {"Wall1", "Wall2", "Wall3"}) {
        // Each height needs just one wall whose name starts with it; further walls of that height
        // change nothing.
        bool found = false;
        for (const std::string& n : wallNames) found = found || n.rfind(height, 0) == 0;
        EXPECT_TRUE(found) << height;
    }
}

}  // namespace
}  // namespace sr::test
