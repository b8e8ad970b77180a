// The level generator's bookkeeping on its groups: the draw's walk, the self-correcting
// chances, the use count and a group leaving the list.
#include "level/map_segment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/random.h"

namespace sr {
namespace {

std::vector<MapSegment> Groups(std::initializer_list<float> chances) {
    std::vector<MapSegment> groups;
    for (float c : chances) {
        MapSegment g;
        g.Chance = c;
        g.Platforms.push_back(std::make_shared<Template>());
        groups.push_back(std::move(g));
    }
    return groups;
}

void ExpectChances(const std::vector<MapSegment>& groups, const std::vector<float>& expected) {
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(groups[i].Chance, expected[i], 1e-4f) << i;
}

TEST(MapSegmentTest, ADrawWalksTheGroupsTakingEachPassedChanceOff) {
    struct Case {
        std::vector<float> chances;
        float r;
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {{50, 50}, 0, 0},
        {{50, 50}, 49, 0},
        {{50, 50}, 50, 1},  // exactly the first group's chance goes on to the second
        {{50, 50}, 99, 1},
        {{50, 40}, 95, std::nullopt},  // chances short of 100: the slot stays empty
        {{0, 100}, 0, 1},              // a group at 0 is never chosen
        {{}, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        std::vector<MapSegment> groups;
        for (float chance : c.chances) groups.push_back(MapSegment{{}, chance});
        EXPECT_EQ(ChooseSegment(groups, c.r), c.chosen);
    }
}

TEST(MapSegmentTest, TheChosenGroupHandsPartOfItsChanceToTheOthersByTheirShare) {
    struct Case {
        std::vector<float> before;
        float multiplier;
        std::vector<float> after;
    };
    const Case cases[] = {
        {{50, 50}, 0.5f, {25, 75}},
        {{50, 30, 20}, 0.5f, {25, 45, 30}},
        {{40, 0, 60}, 0.5f, {20, 0, 80}},  // a group at 0 gains nothing
        {{50, 50}, 1.0f, {50, 50}},        // keeping everything gives nothing
        {{100}, 0.5f, {50}},               // alone, the given half goes nowhere
        // At 100 with others left the others hold nothing and cannot share it out: the group
        // keeps its chance, so the sum stays 100 and no chance turns into NaN.
        {{100, 0, 0}, 0.5f, {100, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before));
        std::vector<MapSegment> groups;
        for (float chance : c.before) groups.push_back(MapSegment{{}, chance, c.multiplier});
        ShareChance(groups, 0);
        ExpectChances(groups, c.after);
    }
}

TEST(MapSegmentTest, AGroupThatRunsOutHandsAllItHasToTheOthersAndLeaves) {
    std::vector<MapSegment> groups = Groups({25, 45, 30});
    groups[0].Platforms.clear();
    RetireSegment(groups, 0);
    ExpectChances(groups, {45 + 25 * 45 / 75.0f, 30 + 25 * 30 / 75.0f});

    std::vector<MapSegment> last = Groups({60, 40});
    RetireSegment(last, 1);
    ExpectChances(last, {100});

    // Holding everything, it takes its chance with it rather than dividing by zero.
    std::vector<MapSegment> full = Groups({0, 100});
    RetireSegment(full, 1);
    ExpectChances(full, {0});
}

TEST(MapSegmentTest, UseTileAnswersWhetherTheGroupCanSupplyMore) {
    struct Case {
        int templatesLeft;
        bool hasLimit;
        int limit;
        bool more;
        int limitAfter;
    };
    const Case cases[] = {
        {2, false, 0, true, 0},  {0, false, 0, false, 0},  // the last template went
        {3, true, 2, true, 1},   {3, true, 1, false, 0},   // limit 1: one piece, then out
        {3, true, 0, false, -1},                           // limit 0 behaves like 1
        {0, true, 5, false, 5},                            // out of templates first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templatesLeft << " " << c.hasLimit << " " << c.limit);
        MapSegment g;
        for (int i = 0; i < c.templatesLeft; ++i)
            g.Platforms.push_back(std::make_shared<Template>());
        g.HasLimit = c.hasLimit;
        g.LimitAmount = c.limit;
        EXPECT_EQ(g.UseTile(), c.more);
        EXPECT_EQ(g.LimitAmount, c.limitAfter);
    }
}

TEST(MapSegmentTest, GetRandomPlatformNeverGivesATemplateTwice) {
    MapSegment g;
    for (int i = 0; i < 5; ++i) g.Platforms.push_back(std::make_shared<Template>());
    std::vector<std::shared_ptr<Template>> all = g.Platforms;
    Random::InitState(3);
    std::vector<std::shared_ptr<Template>> drawn;
    while (!g.Platforms.empty()) drawn.push_back(g.GetRandomPlatform());
    std::sort(drawn.begin(), drawn.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(drawn, all);
}

}  // namespace
}  // namespace sr
