// Random: xorshift128 with a linear-congruential seed expansion; both are fixed here, so the
// sequence for a seed never depends on the host or the standard library.
#include "platform/random.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace sr {
namespace {

Random::State Expand(std::uint32_t seed) {
    Random::State s{};
    s[0] = seed;
    for (std::uint32_t i = 1; i < 4; ++i) s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + i;
    // xorshift128 never leaves the all-zero state.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[3] = 1;
    return s;
}

Random::State& Current() {
    static Random::State state = Expand(std::random_device{}());
    return state;
}

}  // namespace

void Random::InitState(int seed) {
    Current() = Expand(static_cast<std::uint32_t>(seed));
}

std::uint32_t Random::NextUInt() {
    State& s = Current();
    std::uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Reject the top partial block so every value in the span is equally likely.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    std::uint32_t draw = NextUInt();
    while (draw > limit) draw = NextUInt();
    return static_cast<int>(static_cast<std::int64_t>(min) + draw % span);
}

float Random::Value() {
    // 23 bits over (2^23 - 1) reaches both 0 and exactly 1.
    constexpr std::uint32_t kMask = (1u << 23) - 1;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

float Random::Range(float min, float max) {
    // std::lerp returns max exactly at t == 1.
    return std::lerp(min, max, Value());
}

Random::State Random::GetState() {
    return Current();
}

void Random::SetState(const State& state) {
    Current() = state;
    if ((state[0] | state[1] | state[2] | state[3]) == 0) Current()[3] = 1;
}

}  // namespace sr
