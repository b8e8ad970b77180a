// Clock: local time from the system clock, with an override for tests.
#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace sr {
namespace {

std::optional<DateTime>& FixedNow() {
    static std::optional<DateTime> fixed;
    return fixed;
}

}  // namespace

DateTime Clock::Now() {
    if (FixedNow()) return *FixedNow();
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // to_time_t may round; take the sub-second part relative to the whole second it chose.
    const auto fraction = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
        now - system_clock::from_time_t(seconds));
    // A leap second (tm_sec 60) is folded into the last regular second.
    const auto date =
        DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
    if (!date) return DateTime();
    const std::int64_t extra = fraction.count();
    return date->AddTicks(extra > 0 ? extra : 0);
}

void Clock::SetNowForTesting(std::optional<DateTime> now) {
    FixedNow() = now;
}

}  // namespace sr
