// The game's one shared seedable pseudo-random generator (a documented engine singleton).
//
// A fixed xorshift128 generator of our own, so a seed gives the same sequence on every host and
// with every standard library; the level generator seeds it and every later draw of the level
// continues that sequence. Until the first InitState it starts from an unpredictable seed, so
// unseeded draws differ between runs. Main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace sr {

class Random {
  public:
    static void InitState(int seed);

    // An integer in [min, max); min when max <= min.
    [[nodiscard]] static int Range(int min, int max);
    // A float in [min, max], both ends included.
    [[nodiscard]] static float Range(float min, float max);
    // A float in [0, 1], both ends included.
    [[nodiscard]] static float Value();

    // The generator state, so a caller can save and resume a sequence.
    using State = std::array<std::uint32_t, 4>;
    [[nodiscard]] static State GetState();
    static void SetState(const State& state);

    // The next raw 32-bit output.
    static std::uint32_t NextUInt();
};

}  // namespace sr
