/*
 * Checks that text scripts of timed pointer rows are parsed strictly and then replayed into an
 * InputState frame by frame. Parse yields rows in time order or one error that names the file and
 * line, and Load adds the errors of reading a file. For each frame BeginFrame clears the old edges
 * first, then Apply plays the rows that fall before the time it is given and that it hasn't played
 * yet. Click rows carry a control's path instead of a position, and a resolver passed to Apply
 * turns that path into a point when the row is due.
 */
#include "platform/input_script.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

// A failed parse is recorded with its message and an empty script is returned, so the optional is
// never dereferenced while empty.
InputScript ParseOrFail(const std::string& text) {
    std::string error;
    auto script = InputScript::Parse(text, "run.txt", error);
    EXPECT_TRUE(script) << error;
    return script ? *script : InputScript{};
}

TEST(InputScriptTest, ReadsRowsSkippingBlanksAndComments) {
    // The text mixes a comment, a blank line and one Windows line ending; none of them may add a
    // row or leak into a phase word.
    InputScript s =
        ParseOrFail("# recorded\n\n0.5 100 200 down\r\n0.6 120.5 200 held\n0.7 130 2 up\n");
    ASSERT_EQ(s.Rows().size(), 3u);
    EXPECT_DOUBLE_EQ(s.Rows()[1].time, 0.6);
    EXPECT_FLOAT_EQ(s.Rows()[1].position.x, 120.5f);
    EXPECT_EQ(s.Rows()[2].phase, PointerPhase::Up);
    EXPECT_DOUBLE_EQ(*s.FirstTouch(), 0.5);
}

TEST(InputScriptTest, RejectsBadRowsNamingFileAndLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Lines are counted from 1, and a trailing carriage return or space doesn't count as a
    // control's path. The two large numbers fail differently: 1e39 is a valid double but exceeds
    // the float range of about 3.4e38, so it is reported as a pixel position that isn't finite,
    // while 1e400 doesn't even fit a double and so isn't accepted as a number at all.
    const Case cases[] = {
        {"0.5 100 down\n",
         "run.txt:1: expected 'seconds x y down|held|up' or 'seconds click Path'"},
        {"0 1 2 down\nabc 1 2 up\n",
         "run.txt:2: expected 'seconds x y down|held|up' or 'seconds click Path'"},
        {"0.5\n", "run.txt:1: expected 'seconds x y down|held|up' or 'seconds click Path'"},
        {"0.5 click\n", "run.txt:1: a click names a control: 'seconds click Path/To/Button'"},
        {"0.5 click\r \n", "run.txt:1: a click names a control: 'seconds click Path/To/Button'"},
        {"0.5 click UI/Win Panel\n", "run.txt:1: a control's path has no spaces: 'UI/Win Panel'"},
        {"1 click UI/A\n0.5 click UI/B\n", "run.txt:2: rows must be in time order"},
        {"0.5 1 2 press\n", "run.txt:1: phase must be down, held or up, not 'press'"},
        {"0.5 1 2 up extra\n", "run.txt:1: unexpected 'extra' after the phase"},
        {"-1 1 2 down\n", "run.txt:1: time must be a number of seconds from 0"},
        {"1 1 2 down\n0.5 1 2 up\n", "run.txt:2: rows must be in time order"},
        // Numbers as on the command line: no hex, no "inf", one sign at most.
        {"0x1p3 1 2 down\n",
         "run.txt:1: expected 'seconds x y down|held|up' or 'seconds click Path'"},
        {"inf 1 2 down\n",
         "run.txt:1: expected 'seconds x y down|held|up' or 'seconds click Path'"},
        {"0 +-5 2 down\n",
         "run.txt:1: expected 'seconds x y down|held|up' or 'seconds click Path'"},
        {"0 1e39 2 down\n", "run.txt:1: pixel positions must be finite numbers"},
        {"1e400 1 2 down\n",
         "run.txt:1: expected 'seconds x y down|held|up' or 'seconds click Path'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "run.txt", error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

TEST(InputScriptTest, FoldersAndFilesWithoutEndAreRefusedByName) {
    struct Case {
        std::string path;
        std::string message;
    };
    // /dev/zero never reaches an end and reports no useful size, so the 64 MiB limit has to apply
    // to the bytes actually read.
    const Case cases[] = {
        {"/tmp", "/tmp: cannot read the input file (a folder, not a file)"},
        {"/dev/zero",
         "/dev/zero: cannot read the input file (larger than 64 MiB, more than such a file may "
         "hold)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Load(c.path, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(InputScriptTest, MissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/run.txt", error));
    // The words in brackets are the system's own text for a missing file.
    EXPECT_EQ(error,
              "/nonexistent/run.txt: cannot read the input file (No such file or directory)");
}

// Steps frames of 0.1 s the way the game loop does: the frame's edges are cleared first.
struct Replay {
    InputScript script;
    InputState input;
    int frame = 0;
    void Step() {
        input.BeginFrame();
        // Apply takes the frame's end, which is exclusive: the first call passes 0.1, so a row at
        // 0.1 waits for the second step. Multiplying the frame number avoids the rounding error
        // that repeated adding of 0.1 would build up.
        script.Apply(0.1 * ++frame, input);
    }
};

TEST(InputScriptTest, RowsReachTheFrameThatStartsAtTheirTime) {
    Replay r{ParseOrFail("0.1 10 20 down\n0.2 15 20 held\n0.4 30 20 up\n"), {}};
    r.Step();  // [0, 0.1)
    EXPECT_FALSE(r.input.pointerHeld);
    r.Step();  // [0.1, 0.2)
    EXPECT_TRUE(r.input.pointerDown);
    EXPECT_TRUE(r.input.pointerHeld);
    EXPECT_EQ(r.input.pointerPosition, glm::vec2(10, 20));
    // The frame [0.2, 0.3) has a held row, which moves the pointer without repeating the press
    // edge.
    r.Step();
    EXPECT_FALSE(r.input.pointerDown);
    EXPECT_TRUE(r.input.pointerHeld);
    EXPECT_EQ(r.input.pointerPosition.x, 15.0f);
    r.Step();  // no row: the pointer stays held where it was
    EXPECT_TRUE(r.input.pointerHeld);
    // The fifth frame, [0.4, 0.5), is the one that gets the release row.
    r.Step();
    EXPECT_TRUE(r.input.pointerUp);
    EXPECT_FALSE(r.input.pointerHeld);
}

TEST(InputScriptTest, ATapWithinOneFrameIsHeldForThatFrameOnly) {
    Replay r{ParseOrFail("0.0 10 20 down\n0.05 10 20 up\n"), {}};
    r.Step();
    EXPECT_TRUE(r.input.pointerDown);
    EXPECT_TRUE(r.input.pointerUp);
    // Press and release both fall in this frame, yet held stays true for it, so code that looks
    // only at the held state still sees the tap.
    EXPECT_TRUE(r.input.pointerHeld);
    r.Step();
    EXPECT_FALSE(r.input.pointerHeld);
    EXPECT_FALSE(r.input.pointerUp);
}

TEST(InputScriptTest, AClickPressesAndReleasesOnTheNamedControlAndRoundTrips) {
    InputScript script = ParseOrFail("0.1 click UI/WinPanel/NextBtn\n0.2 click UI/Gone\n");
    ASSERT_EQ(script.Rows().size(), 2u);
    EXPECT_EQ(script.Rows()[0].phase, PointerPhase::Click);
    EXPECT_EQ(script.Rows()[0].target, "UI/WinPanel/NextBtn");
    // The time is written with 17 significant digits, enough for any double to read back as the
    // same value, which is why 0.1 appears with a trailing 1.
    EXPECT_EQ(FormatInputRow(script.Rows()[0]), "0.10000000000000001 click UI/WinPanel/NextBtn");
    // A click counts as a touch, although it has no position until it is resolved.
    EXPECT_EQ(script.FirstTouch(), 0.1);

    std::vector<std::string> asked;
    // Each path asked for is recorded, so the test can tell when and how often the script calls
    // the resolver.
    ClickResolver resolve = [&](const std::string& path) -> std::optional<glm::vec2> {
        asked.push_back(path);
        if (path == "UI/WinPanel/NextBtn") return glm::vec2(300, 400);
        return std::nullopt;
    };
    InputState input;
    input.BeginFrame();
    // 0.15 lies past the first click at 0.1 but before the second at 0.2, so only one control is
    // looked up here.
    script.Apply(0.15, input, resolve);
    EXPECT_TRUE(input.pointerDown && input.pointerUp && input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, glm::vec2(300, 400));
    // A control that is not on screen is reported and nothing is pressed.
    const int errors = Log::ErrorCount();
    input.BeginFrame();
    script.Apply(0.25, input, resolve);
    EXPECT_FALSE(input.pointerDown);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_EQ(Log::ErrorCount(), errors + 1);
    // Each path was looked up once, in the frame where its row came due.
    EXPECT_EQ(asked, (std::vector<std::string>{"UI/WinPanel/NextBtn", "UI/Gone"}));
}

}  // namespace
}  // namespace sr
