// The local clock and calendar arithmetic in 100-ns ticks.
//
// DateTime counts ticks since 0001-01-01 00:00:00 local time in the proleptic Gregorian calendar;
// it carries no time zone. TimeSpan is a signed tick difference. Arithmetic past the calendar's
// range (years 1..9999) saturates at its ends instead of wrapping.
//
// The text form is "YYYY-MM-DD HH:MM:SS" (ToString); TryParse reads exactly that form back and
// rejects anything else, so a stored time survives a round trip to the second.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sr {

class TimeSpan {
  public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

    [[nodiscard]] constexpr std::int64_t Ticks() const { return ticks_; }
    [[nodiscard]] constexpr double TotalSeconds() const {
        return static_cast<double>(ticks_) / kTicksPerSecond;
    }
    [[nodiscard]] constexpr double TotalMinutes() const {
        return static_cast<double>(ticks_) / kTicksPerMinute;
    }
    [[nodiscard]] constexpr double TotalHours() const {
        return static_cast<double>(ticks_) / kTicksPerHour;
    }
    [[nodiscard]] constexpr double TotalDays() const {
        return static_cast<double>(ticks_) / kTicksPerDay;
    }

    constexpr auto operator<=>(const TimeSpan&) const = default;

  private:
    std::int64_t ticks_ = 0;
};

class DateTime {
  public:
    static constexpr std::int64_t kMinTicks = 0;
    // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

    constexpr DateTime() = default;
    // Ticks outside the calendar's range are clamped into it.
    constexpr explicit DateTime(std::int64_t ticks)
        : ticks_(ticks < kMinTicks   ? kMinTicks
                 : ticks > kMaxTicks ? kMaxTicks
                                     : ticks) {}

    // Nothing when a field is out of range (month 13, Feb 30, hour 24, year 0).
    [[nodiscard]] static std::optional<DateTime> FromParts(int year, int month, int day,
                                                           int hour = 0, int minute = 0,
                                                           int second = 0);

    // The local time now (or the time fixed by Clock::SetNowForTesting).
    [[nodiscard]] static DateTime Now();

    [[nodiscard]] constexpr std::int64_t Ticks() const { return ticks_; }
    [[nodiscard]] int Year() const;
    [[nodiscard]] int Month() const;
    [[nodiscard]] int Day() const;
    [[nodiscard]] int Hour() const;
    [[nodiscard]] int Minute() const;
    [[nodiscard]] int Second() const;

    [[nodiscard]] DateTime AddTicks(std::int64_t ticks) const;
    // Fractions are rounded to the nearest tick.
    [[nodiscard]] DateTime AddSeconds(double seconds) const;
    [[nodiscard]] DateTime AddMinutes(double minutes) const;
    [[nodiscard]] DateTime AddHours(double hours) const;
    [[nodiscard]] DateTime AddDays(double days) const;

    [[nodiscard]] std::string ToString() const;
    [[nodiscard]] static std::optional<DateTime> TryParse(std::string_view text);

    constexpr auto operator<=>(const DateTime&) const = default;
    friend TimeSpan operator-(const DateTime& a, const DateTime& b) {
        return TimeSpan(a.ticks_ - b.ticks_);
    }
    friend DateTime operator+(const DateTime& a, const TimeSpan& span) {
        return a.AddTicks(span.Ticks());
    }
    friend DateTime operator-(const DateTime& a, const TimeSpan& span) {
        return a.AddTicks(-span.Ticks());
    }

  private:
    std::int64_t ticks_ = 0;
};

// The process's local clock (a documented engine singleton); tests may fix "now".
class Clock {
  public:
    [[nodiscard]] static DateTime Now();
    // While set, Now() returns this time; std::nullopt restores the real clock.
    static void SetNowForTesting(std::optional<DateTime> now);
};

}  // namespace sr
