// One number policy for command lines and small text formats: plain decimal text, whole.
#include "platform/text_parse.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sr {
namespace {

TEST(TextParse, WholeNumbersArePlainDecimalWithOneSignAtMost) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Rows with {} expect an empty optional: the whole text must be the number, so a blank at
    // either end or a trailing letter refuses it instead of giving the digits read so far. The
    // limits are tested on both sides: 2147483647 is read, while 2147483648 is refused, not
    // wrapped or clamped.
    const Case cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+5", 5},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"", {}},
        {"+", {}},
        {"-", {}},
        {"+-5", {}},
        {"-+5", {}},
        {"++5", {}},
        {" 5", {}},
        {"5 ", {}},
        {"\t5", {}},
        {"0x10", {}},
        {"12x", {}},
        {"1.0", {}},
        {"1e3", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseWhole<std::int32_t>(c.text), c.value) << c.text;
}

TEST(TextParse, NumbersArePlainFiniteDecimals) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0.02", 0.02},  {"1e-3", 1e-3}, {"+1.5", 1.5}, {"-.5", -0.5}, {".5", 0.5},   {"5.", 5.0},
        {"2E+2", 200.0}, {"-0", -0.0},   {"", {}},      {" 0.02", {}}, {"0.02 ", {}}, {"+-5", {}},
        {"--5", {}},     {"0x1p3", {}},  {"0x10", {}},  {"inf", {}},   {"-inf", {}},  {"nan", {}},
        {"1e400", {}},   {"1e", {}},     {"1s", {}},    {".", {}},     {"e5", {}},    {"1,5", {}},
    };
    // The comparison is exact, so each text must give the same double as the literal beside it.
    // -0.0 and 0.0 compare equal, so the "-0" row fixes the value and not the sign.
    for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace sr
