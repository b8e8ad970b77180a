// DateTime: civil-calendar conversion (proleptic Gregorian), saturating arithmetic and the
// "YYYY-MM-DD HH:MM:SS" text form.
#include <cmath>
#include <cstdio>

#include "platform/clock.h"

namespace sr {
namespace {

// Days from 1970-01-01 to a civil date (H. Hinnant's algorithm), valid for all our years.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // at the very end of the counted year. 2024-02-29 therefore belongs to year 2023 here.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Subtracting 399 first makes the
    // division round down for negative years: -1 lands in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1. The 153/5 term gives the days before each month: 0 for
    // March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01, where era 0 starts, to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil(), using the same eras and March-based years; a change to one must
// be matched in the other.
constexpr CivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. Day 1460 is the leap day ending the fourth
    // year: 1460 - 1 = 1459 gives year 3, where a plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the civil year they were moved out of.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// DaysFromCivil(1, 1, 1) is -719162, so this is 719162; adding it turns days since 1970 into days
// since 0001-01-01.
constexpr std::int64_t kDaysFrom0001To1970 = -DaysFromCivil(1, 1, 1);

constexpr bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table.
constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Expects ticks of zero or more, which DateTime's clamping ensures; division would round a
// negative count toward zero and give the wrong day.
CivilDate DateOf(std::int64_t ticks) {
    return CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysFrom0001To1970);
}

std::int64_t TicksOfDay(std::int64_t ticks) {
    return ticks % TimeSpan::kTicksPerDay;
}

// Scales a count of units to ticks, saturating far outside the calendar's range.
std::int64_t ScaledTicks(double units, std::int64_t ticksPerUnit) {
    // NaN passes both limit checks below, and casting it to an integer is undefined. Zero leaves
    // the date unchanged.
    if (std::isnan(units)) return 0;
    const double ticks = std::round(units * static_cast<double>(ticksPerUnit));
    constexpr double kLimit = 4e18;  // beyond any span between two valid dates
    // The limits also catch infinities, and 4e18 still fits in int64, so the final cast is always
    // in range.
    if (ticks >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (ticks <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(ticks);
}

// Reads exactly `count` decimal digits.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // The caller must have checked the length, as `text` is indexed without a bounds test. On
    // failure `value` may hold a partial number.
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second) {
    // The month test has to come before DaysInMonth(), which relies on it.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDaysFrom0001To1970;
    return DateTime(days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                    minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond);
}

DateTime DateTime::Now() {
    return Clock::Now();
}

int DateTime::Year() const {
    return DateOf(ticks_).year;
}
int DateTime::Month() const {
    return DateOf(ticks_).month;
}
int DateTime::Day() const {
    return DateOf(ticks_).day;
}
int DateTime::Hour() const {
    return static_cast<int>(TicksOfDay(ticks_) / TimeSpan::kTicksPerHour);
}
int DateTime::Minute() const {
    // Whole minutes since midnight, less the full hours: 13:45:30 is minute 825, and 825 % 60 is
    // 45.
    return static_cast<int>(TicksOfDay(ticks_) / TimeSpan::kTicksPerMinute % 60);
}
int DateTime::Second() const {
    return static_cast<int>(TicksOfDay(ticks_) / TimeSpan::kTicksPerSecond % 60);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Both operands lie far inside int64 once clamped, so only the result needs clamping.
    if (ticks > kMaxTicks) return DateTime(kMaxTicks);
    // A step back longer than the whole calendar ends at the minimum from any date. Smaller steps
    // that pass below zero are clamped by the constructor.
    if (ticks < -kMaxTicks) return DateTime(kMinTicks);
    return DateTime(ticks_ + ticks);
}

DateTime DateTime::AddSeconds(double seconds) const {
    return AddTicks(ScaledTicks(seconds, TimeSpan::kTicksPerSecond));
}
DateTime DateTime::AddMinutes(double minutes) const {
    return AddTicks(ScaledTicks(minutes, TimeSpan::kTicksPerMinute));
}
DateTime DateTime::AddHours(double hours) const {
    return AddTicks(ScaledTicks(hours, TimeSpan::kTicksPerHour));
}
// A day is a fixed 24 hours, as no time zone is involved; 1.5 days adds exactly 36 hours.
DateTime DateTime::AddDays(double days) const {
    return AddTicks(ScaledTicks(days, TimeSpan::kTicksPerDay));
}

std::string DateTime::ToString() const {
    const CivilDate date = DateOf(ticks_);
    char buffer[64];
    // Zero padding keeps the fixed width TryParse() needs, so year 7 is written 0007. Fractions of
    // a second are dropped, not rounded.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                  date.day, Hour(), Minute(), Second());
    return buffer;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    // Exactly "YYYY-MM-DD HH:MM:SS": no signs, spaces or trailing characters.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) ||
        !ReadDigits(text, 8, 2, day) || !ReadDigits(text, 11, 2, hour) ||
        !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second))
        return std::nullopt;
    // The digits are only known to be digits so far; FromParts() checks the ranges, so "2023-02-29
    // 00:00:00" gets this far and still yields nothing.
    return FromParts(year, month, day, hour, minute, second);
}

}  // namespace sr
