// The headless tool's play verb, run as the built tool: the report is one line of JSON, a
// recorded run replays to the identical report, and bad arguments or content exit 2 with one
// line naming what is wrong.
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

#include "platform/content.h"
#include "support/tool_process.h"

namespace sr::test {
namespace {

// What one run of the verb left behind. The report stays null unless the run exited 0 and printed
// something other than usage.
struct Result {
    int code;
    std::string out, err;
    Json report;
};

Result Play(std::vector<std::string> args) {
    args.insert(args.begin(), "play");
    ToolResult run = RunTool(args);
    Result r;
    r.code = run.status;
    r.out = run.out;
    r.err = run.err;
    // Help also exits 0 but prints plain text, which Json::parse would throw on, so output
    // containing "usage" is left unparsed.
    if (r.code == 0 && !r.out.empty() && r.out.find("usage") == std::string::npos)
        r.report = Json::parse(r.out);
    return r;
}

std::string Demo() {
    return std::string(STACKRUN_SOURCE_DIR) + "/content/scenes/demo.json";
}

// Writes a scratch file and returns its path. The process id in the name keeps test processes
// running side by side from overwriting each other's files.
std::string TempFile(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // tool is started on it.
    std::ofstream(path) << text;
    return path;
}

// The bot's run is recorded and then fed back as input, with no bot named the second time.
// Comparing the raw text rather than parsed fields makes a difference in any reported value fail.
TEST(PlayCommand, ReportsOneLineAndReplaysARecordedRunToTheSameLine) {
    std::string record = ::testing::TempDir() + std::to_string(::getpid()) + "_demo_record.txt";
    Result played = Play({Demo(), "--bot", "greedy", "--record", record});
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(played.report["outcome"], "win") << played.out;
    // The first newline is also the last character, so the report is a single finished line. Empty
    // output has already failed the outcome check above.
    EXPECT_EQ(played.out.find('\n'), played.out.size() - 1);
    Result replayed = Play({Demo(), "--input", record});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);
}

// Both verbs that step a world read --dt alike: one range, one message.
TEST(PlayCommand, FrameTimeHasOneRangeForEveryVerb) {
    // 0.5 lies above the upper limit of 1/3. The text includes the closing newline because the
    // whole error output is compared, not a part of it.
    const std::string expected = "--dt must be a number of seconds in [0.0001, 1/3], not '0.5'\n";
    for (const char* verb : {"run", "play"}) {
        ToolResult r = RunTool({verb, Demo(), "--dt", "0.5"});
        EXPECT_EQ(r.status, 2) << verb;
        EXPECT_EQ(r.err, std::string("stackrun-sim ") + verb + ": " + expected) << verb;
    }
    // 0.3 is just inside the limit of about 0.333, so this shows that the range is not cut too
    // short. Three frames keep the run brief.
    ToolResult ok = RunTool({"run", Demo(), "--frames", "3", "--dt", "0.3"});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST(PlayCommand, HelpPrintsUsage) {
    Result r = Play({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: stackrun-sim play"), std::string::npos);
}

// One row of the table below. The name becomes the end of the test's name, so it must be unique
// and made of characters GoogleTest accepts there, such as letters and digits.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of the one-line error
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

// Words in capitals stand for files and are swapped for real paths here, inside the test body, so
// a scratch file is written just when its case runs. Any other word goes to the tool unchanged.
TEST_P(BadArguments, ExitTwoWithOneLine) {
    const BadCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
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
    // A refused run must leave standard output empty, so a caller reading reports from it gets no
    // partial line.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The message check above has already ruled out empty error text, so this holds just when the
    // single newline ends it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// Some rows lean on Linux device files: /dev/zero has no end, so reading must stop at a size
// limit, and /dev/full opens normally but fails on writing, so the tool has to notice the failed
// write and not just a failed open. The leading blank and the hexadecimal number are forms that
// strtod would accept, which pins the options to stricter parsing.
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
        BadCase{"UnknownAfterRun", {"DEMO", "--after-run", "later"}, "later"},
        BadCase{"MissingInputFile",
                {"DEMO", "--input", "/nonexistent/run.txt"},
                "/nonexistent/run.txt: cannot read"},
        BadCase{"InputIsAFolder", {"DEMO", "--input", "/tmp"}, "/tmp: cannot read the input file"},
        BadCase{"InputWithoutEnd", {"DEMO", "--input", "/dev/zero"}, "larger than 64 MiB"},
        BadCase{"RecordOnAFullDisk",
                {"DEMO", "--record", "/dev/full"},
                "/dev/full: cannot write the record file"},
        BadCase{"TraceOnAFullDisk",
                {"DEMO", "--trace", "/dev/full"},
                "/dev/full: cannot write the trace file"},
        BadCase{"LeadingBlank", {"DEMO", "--dt", " 0.02"}, "--dt must be"},
        BadCase{"HexFloat", {"DEMO", "--max-seconds", "0x1p3"}, "--max-seconds must be"},
        BadCase{"MalformedRow", {"DEMO", "--input", "BADROWS"}, "bad_rows.txt:2: expected"},
        BadCase{"UnknownPhase",
                {"DEMO", "--input", "BADPHASE"},
                "phase must be down, held or up, not 'press'"},
        BadCase{"TimesGoBack", {"DEMO", "--input", "BACKWARDS"}, "rows must be in time order"},
        BadCase{
            "UnwritableRecord", {"DEMO", "--record", "/nonexistent/dir/rec.txt"}, "cannot write"},
        BadCase{"UnwritableTrace",
                {"DEMO", "--trace", "/nonexistent/dir/trace.jsonl"},
                "/nonexistent/dir/trace.jsonl: cannot write the trace file"},
        BadCase{"MalformedScene", {"BADSCENE"}, "bad_scene.json"},
        BadCase{"MissingScene", {"scenes/none.json"}, "scenes/none.json"},
        BadCase{"SceneWithoutPlayer", {"NOPLAYER"}, "needs a PlayerController"},
        BadCase{"TwoScenes", {"DEMO", "DEMO"}, "unexpected argument"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sr::test
