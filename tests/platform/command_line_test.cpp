// The command-line parser both executables share: every kind of flag, operands, and the one
// line that names a bad argument.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

struct Parsed {
    bool help = false, verbose = false;
    std::string name;
    std::optional<std::string> path;
    // The default lies outside the accepted range of 1 to 10, so a count that was never given
    // can't be mistaken for one that was read.
    long long count = -1;
    double seconds = 0.5;
    std::string mode = "fast";
    std::vector<std::string> operands;
    bool ok = false;
    std::string error;
};

// The flags are bound to the fields of p before parsing, and Parse then writes through those
// bindings, so p has to outlive cl.Parse. Fields whose flag is absent keep their defaults, and a
// failure leaves its message in p.error.
Parsed Parse(const std::vector<std::string>& args, bool dashed = false) {
    Parsed p;
    CommandLine cl;
    cl.Help(p.help)
        .Flag("--verbose", p.verbose)
        .Text("--name", p.name)
        .Text("--path", p.path)
        .Whole("--count", p.count, 1, 10, "a whole number from 1 to 10")
        .Number("--seconds", p.seconds, 0.25, 2.0, "a number of seconds in [0.25, 2]")
        .Choice("--mode", p.mode, {"fast", "slow", "still"}, "mode")
        .Operands(p.operands, 2, dashed);
    p.ok = cl.Parse(args, p.error);
    return p;
}

TEST(CommandLine, ReadsEveryKindOfFlagAndTheOperands) {
    // Operands stand before and after the flags and must keep their order. The values 10 and 2 are
    // the upper ends of their ranges, which shows that the limits are inclusive.
    Parsed p = Parse({"a.json", "--verbose", "--name", "x", "--path", "/tmp/p", "--count", "10",
                      "--seconds", "2", "--mode", "still", "b.json"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.verbose);
    EXPECT_FALSE(p.help);
    EXPECT_EQ(p.name, "x");
    EXPECT_EQ(p.path, "/tmp/p");
    EXPECT_EQ(p.count, 10);
    EXPECT_DOUBLE_EQ(p.seconds, 2.0);
    EXPECT_EQ(p.mode, "still");
    EXPECT_EQ(p.operands, (std::vector<std::string>{"a.json", "b.json"}));

    // No arguments at all is a valid command line: the 2 given to Operands is a maximum, not a
    // required number.
    Parsed none = Parse({});
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.count, -1);  // defaults stay
    EXPECT_FALSE(none.path);
    EXPECT_TRUE(Parse({"-h"}).help);
}

TEST(CommandLine, ABadArgumentIsOneLineNamingIt) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // "-3" counts as an option here because dashed operands are off, and "c" is one operand more
    // than the two allowed. "nan" needs care in a range check, since each ordered comparison with
    // it is false. The 150 sevens show the length limit on the echo: the first 100 characters are
    // quoted and the dots follow outside the closing quote.
    const Case cases[] = {
        {{"--fast"}, "unknown option '--fast'"},
        {{"-3"}, "unknown option '-3'"},
        {{"a", "b", "c"}, "unexpected argument 'c'"},
        {{"--name"}, "--name needs a value"},
        {{"--name", ""}, "--name needs a non-empty value"},
        {{"--count", "0"}, "--count must be a whole number from 1 to 10, not '0'"},
        {{"--count", "11"}, "--count must be a whole number from 1 to 10, not '11'"},
        {{"--count", "3x"}, "--count must be a whole number from 1 to 10, not '3x'"},
        {{"--seconds", "0.1"}, "--seconds must be a number of seconds in [0.25, 2], not '0.1'"},
        {{"--seconds", "nan"}, "--seconds must be a number of seconds in [0.25, 2], not 'nan'"},
        {{"--seconds", "1s"}, "--seconds must be a number of seconds in [0.25, 2], not '1s'"},
        {{"--mode", "quick"}, "unknown mode 'quick' (fast, slow or still)"},
        // The words are echoed with their control characters escaped, so the message stays
        // one line whatever was typed (or scripted).
        {{"a", "b", "st-s+\x04r\n"}, "unexpected argument 'st-s+\\x04r\\n'"},
        {{"--x\r\t\x7f"}, "unknown option '--x\\r\\t\\x7f'"},
        {{"--mode", "a\nb"}, "unknown mode 'a\\nb' (fast, slow or still)"},
        {{"--count", std::string(150, '7')},
         "--count must be a whole number from 1 to 10, not '" + std::string(100, '7') + "'..."},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        EXPECT_FALSE(p.ok) << c.message;
        // The whole text is compared, so an added usage hint or a trailing newline would fail as
        // well.
        EXPECT_EQ(p.error, c.message);
    }
}

TEST(CommandLine, DashedOperandsAreValuesWhenAsked) {
    // Only words that match no flag turn into operands in this mode: "--verbose" between them
    // still sets its flag and isn't collected.
    Parsed p = Parse({"-3", "--verbose", "-x"}, true);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.operands, (std::vector<std::string>{"-3", "-x"}));
    EXPECT_TRUE(p.verbose);
}

}  // namespace
}  // namespace sr
