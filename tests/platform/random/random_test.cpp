// Random: a fixed sequence per seed on every host, and the bounds of each draw.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace sr {
namespace {

// These sequences are part of the saved game: a stored track seed must rebuild the same track
// after an update, so they must never change.
TEST(RandomTest, SeedGivesAFixedSequence) {
    Random::InitState(42);
    const std::uint32_t expected42[] = {0xe87b8324, 0xb54ee4aa, 0xce152ec8, 0xf02b701c, 0xc47daf9e};
    for (std::uint32_t value : expected42) EXPECT_EQ(Random::NextUInt(), value);

    Random::InitState(-7);
    const std::uint32_t expectedMinus7[] = {0x9be72dfc, 0x7ae90efc, 0xf9a1de59};
    for (std::uint32_t value : expectedMinus7) EXPECT_EQ(Random::NextUInt(), value);

    Random::InitState(2024);
    const int expectedDraws[] = {135, 25, 147, 20, 181, 81, 19, 35, 7, 108};
    for (int value : expectedDraws) EXPECT_EQ(Random::Range(0, 200), value);
}

TEST(RandomTest, ReseedingRestartsAndSavedStateResumes) {
    Random::InitState(7);
    const float first = Random::Value();
    const int second = Random::Range(0, 500);
    const Random::State saved = Random::GetState();
    const int third = Random::Range(-10, 10);

    Random::InitState(7);
    EXPECT_EQ(Random::Value(), first);
    EXPECT_EQ(Random::Range(0, 500), second);
    Random::SetState(saved);
    EXPECT_EQ(Random::Range(-10, 10), third);
}

TEST(RandomTest, IntegerRangeExcludesMaxAndCoversTheRest) {
    Random::InitState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);

    for (int i = 0; i < 200; ++i) {
        const int v = Random::Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }
    EXPECT_EQ(Random::Range(5, 6), 5);
    EXPECT_EQ(Random::Range(5, 5), 5);  // empty range gives min
    EXPECT_EQ(Random::Range(5, -2), 5);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    // States whose next raw output has its low 23 bits all clear, then all set: the extremes.
    const Random::State lowest = {0, 1, 0, 0};
    const Random::State highest = {0, 0, 0, 0x7FFFF0};

    Random::SetState(lowest);
    EXPECT_EQ(Random::Value(), 0.0f);
    Random::SetState(highest);
    EXPECT_EQ(Random::Value(), 1.0f);
    Random::SetState(lowest);
    EXPECT_EQ(Random::Range(0.1f, 0.3f), 0.1f);
    Random::SetState(highest);
    EXPECT_EQ(Random::Range(0.1f, 0.3f), 0.3f);
    Random::SetState(highest);
    EXPECT_EQ(Random::Range(-7.25f, 1e6f), 1e6f);

    Random::InitState(3);
    for (int i = 0; i < 10000; ++i) {
        const float v = Random::Range(0.1f, 0.3f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.3f);
    }
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace sr
