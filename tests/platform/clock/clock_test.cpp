// DateTime and Clock: calendar fields, tick arithmetic and the text round trip.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace sr {
namespace {

// A date that FromParts refuses is reported as a test failure here, and the caller then goes on
// with a default DateTime, so an empty optional is never dereferenced. The check is an EXPECT
// because gtest's ASSERT macros can't be used in a function that returns a value.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    auto t = DateTime::FromParts(y, mo, d, h, mi, s);
    EXPECT_TRUE(t) << y << "-" << mo << "-" << d;
    return t.value_or(DateTime());
}

TEST(DateTimeTest, TicksCountFromYearOne) {
    EXPECT_EQ(At(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(At(1, 1, 2).Ticks(), TimeSpan::kTicksPerDay);
    // 1970-01-01 is 719162 days after 0001-01-01.
    EXPECT_EQ(At(1970, 1, 1).Ticks(), 719162 * TimeSpan::kTicksPerDay);
    // The largest tick count still lies within the last second of year 9999, so the text shows
    // that second and drops the fraction.
    EXPECT_EQ(DateTime(DateTime::kMaxTicks).ToString(), "9999-12-31 23:59:59");

    // Minute and second differ by one and the date is a leap day, so swapped fields or a missed
    // February 29 would show.
    const DateTime t = At(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.Hour(), 23);
    EXPECT_EQ(t.Minute(), 59);
    EXPECT_EQ(t.Second(), 58);
}

TEST(DateTimeTest, ArithmeticCrossesCalendarBoundaries) {
    // The four February cases cover the Gregorian leap rule: 2024 divides by 4 and has a 29th,
    // 2023 doesn't, 1900 divides by 100 but not by 400 and has none, 2000 divides by 400 and has
    // one.
    EXPECT_EQ(At(2024, 2, 28, 12).AddDays(1).ToString(), "2024-02-29 12:00:00");
    EXPECT_EQ(At(2023, 2, 28, 12).AddDays(1).ToString(), "2023-03-01 12:00:00");
    EXPECT_EQ(At(1900, 2, 28).AddDays(1).ToString(), "1900-03-01 00:00:00");
    EXPECT_EQ(At(2000, 2, 28).AddDays(1).ToString(), "2000-02-29 00:00:00");
    EXPECT_EQ(At(2026, 12, 31, 23, 59, 59).AddSeconds(1).ToString(), "2027-01-01 00:00:00");
    EXPECT_EQ(At(2026, 1, 1).AddMinutes(-1).ToString(), "2025-12-31 23:59:00");
    // Going back 24 hours from March 1 gives February 28 at midnight, and the further half hour
    // lands on February 27 at 23:30.
    EXPECT_EQ(At(2026, 3, 1).AddHours(-24.5).ToString(), "2026-02-27 23:30:00");
    // A quarter second is 2,500,000 ticks, so a tick is 100 nanoseconds and fractions of a second
    // must survive the conversion.
    EXPECT_EQ(At(2026, 3, 1).AddSeconds(0.25).Ticks() - At(2026, 3, 1).Ticks(), 2'500'000);

    const TimeSpan gap = At(2026, 12, 25, 6) - At(2026, 12, 23, 18);
    EXPECT_EQ(gap.TotalHours(), 36.0);
    EXPECT_EQ(gap.TotalDays(), 1.5);
    EXPECT_EQ(gap.TotalMinutes(), 2160.0);
    EXPECT_EQ(gap.TotalSeconds(), 129600.0);
    EXPECT_EQ((At(2026, 1, 1) - At(2026, 1, 2)).TotalDays(), -1.0);
    EXPECT_EQ(At(2026, 12, 23, 18) + gap, At(2026, 12, 25, 6));
}

TEST(DateTimeTest, ArithmeticSaturatesAtTheCalendarEnds) {
    EXPECT_EQ(At(9999, 12, 31).AddDays(5).Ticks(), DateTime::kMaxTicks);
    EXPECT_EQ(At(1, 1, 2).AddDays(-5).Ticks(), DateTime::kMinTicks);
    // 1e300 days is far beyond a 64-bit tick count, so the limit has to be applied before the
    // product becomes an integer; converting such a double is undefined in C++.
    EXPECT_EQ(At(2026, 1, 1).AddDays(1e300).Ticks(), DateTime::kMaxTicks);
}

TEST(DateTimeTest, TextRoundTripsToTheSecond) {
    const DateTime times[] = {At(2026, 12, 23, 14, 5, 9), At(1, 1, 1), At(9999, 12, 31, 23, 59, 59),
                              At(2024, 2, 29, 0, 0, 1)};
    for (const DateTime& t : times) {
        const auto parsed = DateTime::TryParse(t.ToString());
        ASSERT_TRUE(parsed) << t.ToString();
        EXPECT_EQ(*parsed, t);
    }
    EXPECT_EQ(At(2026, 12, 23, 14, 5, 9).ToString(), "2026-12-23 14:05:09");

    // Sub-second ticks are dropped by the text form, not rounded up.
    const DateTime withFraction = At(2026, 12, 23, 14, 5, 9).AddTicks(9'999'999);
    // An empty optional compares unequal to a DateTime, so a failed parse fails this line too.
    EXPECT_EQ(DateTime::TryParse(withFraction.ToString()), At(2026, 12, 23, 14, 5, 9));
}

TEST(DateTimeTest, ParseRejectsMalformedText) {
    // Several entries have the full 19 characters and only digits or signs where digits belong,
    // such as "+026" and "-4", so neither a length check nor a number reader that takes signs is
    // enough. Others are well formed but name a day, month or time that doesn't exist.
    const char* bad[] = {
        "",
        "2026-12-23",
        "2026-12-23 14:05",
        "2026-12-23 14:05:09 ",
        "2026-12-23 14:05:09Z",
        " 2026-12-23 14:05:09",
        "2026-13-01 00:00:00",
        "2026-00-10 00:00:00",
        "2026-02-30 00:00:00",
        "2023-02-29 00:00:00",
        "2026-04-31 00:00:00",
        "2026-12-00 00:00:00",
        "0000-01-01 00:00:00",
        "2026-12-23 24:00:00",
        "2026-12-23 23:60:00",
        "2026-12-23 23:59:60",
        "2026-1a-23 14:05:09",
        "2026-12-23T14:05:09",
        "2026/12/23 14:05:09",
        "+026-12-23 14:05:09",
        "2026-12-23 -4:05:09",
        "12/23/2026 2:05:09 PM",
    };
    for (const char* text : bad) EXPECT_FALSE(DateTime::TryParse(text)) << '"' << text << '"';
    // The explicit length of 20 keeps the trailing NUL inside the view; built from a plain C
    // string, the view would end at 19 characters and parse.
    EXPECT_FALSE(DateTime::TryParse(std::string_view("2026-12-23 14:05:09\0", 20)));
}

TEST(ClockTest, NowCanBeFixedForTests) {
    const DateTime fixed = At(2026, 12, 23, 14, 5, 9);
    Clock::SetNowForTesting(fixed);
    EXPECT_EQ(Clock::Now(), fixed);
    EXPECT_EQ(DateTime::Now(), fixed);
    // The fixed time is shared by the whole process, so it must be lifted before the real clock is
    // read below and before other tests run.
    Clock::SetNowForTesting(std::nullopt);

    const DateTime real = Clock::Now();
    EXPECT_GE(real.Year(), 2024);
    // Both sides are divided down to whole seconds, since the text form can't carry the ticks
    // below that.
    EXPECT_EQ(DateTime::TryParse(real.ToString())->Ticks() / TimeSpan::kTicksPerSecond,
              real.Ticks() / TimeSpan::kTicksPerSecond);
}

}  // namespace
}  // namespace sr
