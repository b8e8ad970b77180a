/*
 * Checks how the desktop app's command line becomes an AppOptions value, or an error when it
 * cannot be accepted. The tests go through one small wrapper that returns the parsed options and
 * hands back the error text on request. Accepted lines are checked field by field, and rejected
 * ones by their exact message.
 */
#include "platform/desktop/app_options.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

// An empty optional means the arguments were rejected. The caller's error string is overwritten on
// success too, so it never keeps text from an earlier call.
std::optional<AppOptions> Parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto o = ParseAppOptions(args, e);
    if (error) *error = e;
    return o;
}

TEST(AppOptionsTest, DefaultsArePortraitWindowedAndPacedByTheGame) {
    auto o = Parse({});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 540);
    EXPECT_EQ(o->height, 960);
    EXPECT_FALSE(o->vsync);
    EXPECT_FALSE(o->fullscreen);
    EXPECT_FALSE(o->Scripted());
    EXPECT_TRUE(o->scene.empty());
}

TEST(AppOptionsTest, ReadsEveryOption) {
    // Some values here test more than storage: "x.PNG" shows that the extension check ignores
    // case, and "-" is taken as a value for --stats although it starts with a dash.
    auto o = Parse({"--scene", "scenes/demo.json", "--data-dir", "/tmp/d", "--content", "/tmp/c",
                    "--vsync", "--fullscreen", "--size", "270x480", "--screenshot", "/tmp/x.PNG",
                    "--frames", "240", "--input", "run.txt", "--stats", "-"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->scene, "scenes/demo.json");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->contentDir, "/tmp/c");
    EXPECT_TRUE(o->vsync);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->width, 270);
    EXPECT_EQ(o->height, 480);
    EXPECT_EQ(o->screenshotPath, "/tmp/x.PNG");
    EXPECT_EQ(o->frames, 240);
    EXPECT_EQ(o->inputPath, "run.txt");
    EXPECT_EQ(o->statsPath, "-");
    EXPECT_TRUE(o->Scripted());
}

TEST(AppOptionsTest, HelpWinsOverEverythingElse) {
    // A screenshot without --frames is rejected on its own, as the table below shows, so this line
    // parses only because help takes precedence.
    auto o = Parse({"--screenshot", "x.png", "--help"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->help);
}

TEST(AppOptionsTest, BadArgumentsGiveOneLineNamingTheProblem) {
    // Messages are compared whole, so any rewording in the parser has to be made here too.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each row has one fault. "540x96O" ends in a letter O, so trailing characters must not be
    // ignored, and 99999 is above the limit of 8192. The .jpg row passes --frames so that only the
    // extension can be at fault.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"scene.json"}, "unexpected argument 'scene.json'"},
        {{"--scene"}, "--scene needs a value"},
        {{"--scene", ""}, "--scene needs a non-empty value"},
        {{"--size", "540"}, "--size must be WxH with sides from 1 to 8192, not '540'"},
        {{"--size", "0x960"}, "--size must be WxH with sides from 1 to 8192, not '0x960'"},
        {{"--size", "540x96O"}, "--size must be WxH with sides from 1 to 8192, not '540x96O'"},
        {{"--size", "99999x10"}, "--size must be WxH with sides from 1 to 8192, not '99999x10'"},
        {{"--frames", "0"}, "--frames must be a whole number from 1, not '0'"},
        {{"--frames", "-5"}, "--frames must be a whole number from 1, not '-5'"},
        {{"--frames", "12abc"}, "--frames must be a whole number from 1, not '12abc'"},
        {{"--screenshot", "x.png"}, "--screenshot needs --frames N"},
        {{"--input", "run.txt"}, "--input needs --frames N"},
        {{"--frames", "3", "--screenshot", "x.jpg"},
         "--screenshot must name a .png file, not 'x.jpg'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace sr
