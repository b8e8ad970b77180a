// GameManager's generator: placing pieces at snap points, the slot count and checkpoint gates,
// the groups' templates and limits, and the same track for the same seed.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_types.h"
#include "level/game_manager.h"
#include "platform/engine_types.h"
#include "platform/log.h"

namespace sr {
namespace {

// A piece whose snap point is `length` ahead along its own z, optionally turned.
std::shared_ptr<Template> Piece(const std::string& name, float length = 10.0f, float yaw = 0.0f) {
    auto t = std::make_shared<Template>();
    t->name = name;
    t->object = {
        {"name", name},
        {"children",
         {{{"name", "snap point"}, {"position", {0, 0, length}}, {"rotation", {0, yaw, 0}}}}}};
    return t;
}

MapSegment Group(const std::string& prefix, int templates, float chance, float keep = 0.5f) {
    MapSegment g;
    for (int i = 0; i < templates; ++i) g.Platforms.push_back(Piece(prefix + std::to_string(i)));
    g.Chance = chance;
    g.DecreaseMultiplier = keep;
    return g;
}

class LevelGeneratorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
    }
    // A fresh manager with the safe zone, gate and finish; nothing runs until Generate.
    GameManager& Make(int minSlots, int maxSlots, std::vector<MapSegment> groups) {
        SceneObject& o = world.CreateObject("Game");
        o.SetActive(false);
        auto* gm = o.AddComponent<GameManager>();
        gm->MinMaxTileAmount = {minSlots, maxSlots};
        gm->Segments = std::move(groups);
        gm->SafeZone = Piece("safe");
        gm->CheckPoint = Piece("gate");
        gm->FinishLine = Piece("finish");
        gm->CurrentSnapPoint = world.CreateObject("Start").TransformRef();
        return *gm;
    }
    World world;
};

TEST_F(LevelGeneratorTest, PiecesChainFromSnapPointToSnapPointAndCanTurn) {
    GameManager& gm = Make(0, 1, {});
    gm.InstantiateSegment(*Piece("right", 10.0f, 90.0f));
    gm.InstantiateSegment(*Piece("straight", 6.0f));
    const Vector3 end = gm.CurrentSnapPoint->Position();
    EXPECT_NEAR(end.x, 6.0f, 1e-4f);
    EXPECT_NEAR(end.z, 10.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(gm.CurrentSnapPoint->Forward(), kRight), 1.0f, 1e-4f);
    SceneObject* straight = world.Find("straight");
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->GetTransform().Parent(), nullptr);  // at the top of the scene
}

TEST_F(LevelGeneratorTest, OnlyADirectChildNamedSnapPointMovesTheAnchor) {
    GameManager& gm = Make(0, 1, {});
    Template deep;
    deep.object = {
        {"name", "deep"},
        {"children",
         {{{"name", "inner"}, {"children", {{{"name", "snap point"}, {"position", {0, 0, 5}}}}}}}}};
    Template twice;
    twice.object = {{"name", "twice"},
                    {"children",
                     {{{"name", "snap point"}, {"position", {0, 0, 3}}},
                      {{"name", "snap point"}, {"position", {0, 0, 9}}}}}};
    Transform* start = gm.CurrentSnapPoint.Get();
    gm.InstantiateSegment(deep);
    EXPECT_EQ(gm.CurrentSnapPoint.Get(), start);
    gm.InstantiateSegment(twice);
    EXPECT_NEAR(gm.CurrentSnapPoint->Position().z, 3.0f, 1e-4f);
}

TEST_F(LevelGeneratorTest, CheckpointsFallAfterHalfTheSlotsWithDivisorTwo) {
    struct Case {
        int slots;
        std::vector<int> withDivisor2;
    };
    // 7: after the third and the sixth slot (3 doubles to 6, still below 7); 8: after the
    // fourth only; 1: halved to 0, which would double to itself for ever, so no gate at all.
    for (const Case& c : {Case{7, {3, 6}}, Case{8, {4}}, Case{1, {}}, Case{2, {1}}}) {
        SCOPED_TRACE(c.slots);
        bool sawDivisor[3] = {false, false, false};
        for (int seed = 0; seed < 40; ++seed) {
            GameManager& gm = Make(c.slots, c.slots + 1, {Group("p", 20, 100.0f, 1.0f)});
            gm.GenerateLevel(seed);
            const GeneratedTrack& t = gm.Generated;
            ASSERT_EQ(t.slots, c.slots);
            sawDivisor[t.divisor] = true;
            EXPECT_EQ(t.checkpointSlots, t.divisor == 2 ? c.withDivisor2 : std::vector<int>{});
            // Gates use no slot: every slot holds a platform, and the gates sit where reported.
            int platforms = 0;
            std::vector<int> gatesAt;
            for (const std::string& name : t.pieces) {
                if (name == "gate") gatesAt.push_back(platforms);
                if (name.starts_with("p")) ++platforms;
            }
            EXPECT_EQ(gatesAt, t.checkpointSlots);
            EXPECT_EQ(t.pieces.front(), "safe");
            EXPECT_EQ(t.pieces.back(), "finish");
        }
        EXPECT_TRUE(sawDivisor[1] && sawDivisor[2]);
    }
}

TEST_F(LevelGeneratorTest, TheSameSeedGivesTheSameTrack) {
    auto track = [&](int seed) {
        GameManager& gm =
            Make(10, 20, {Group("a", 8, 40.0f), Group("b", 8, 35.0f), Group("c", 8, 25.0f)});
        gm.GenerateLevel(seed);
        return gm.Generated.pieces;
    };
    for (int seed : {0, 1, 499}) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(track(seed), track(seed));
    }
    EXPECT_NE(track(0), track(1));
}

TEST_F(LevelGeneratorTest, GroupsGiveUpTheirTemplatesAndLimitsAndThenLeave) {
    // Keeping all its chance, a group of two templates and no limit supplies both and leaves;
    // the empty list then fills nothing and logs nothing.
    {
        LogCapture log;
        GameManager& gm = Make(4, 5, {Group("t", 2, 100.0f, 1.0f)});
        gm.GenerateLevel(5);
        std::vector<std::string> platforms;
        for (auto& n : gm.Generated.pieces)
            if (n.starts_with("t")) platforms.push_back(n);
        std::sort(platforms.begin(), platforms.end());
        EXPECT_EQ(platforms, (std::vector<std::string>{"t0", "t1"}));
        EXPECT_TRUE(gm.Segments.empty());
        EXPECT_EQ(gm.Generated.noChance, 0);
        EXPECT_FALSE(log.HasInfo("no chance"));
    }
    // A limit of 1 supplies one piece and hands its chance to the rest.
    for (int seed = 0; seed < 20; ++seed) {
        MapSegment limited = Group("l", 5, 50.0f);
        limited.HasLimit = true;
        limited.LimitAmount = 1;
        GameManager& gm = Make(12, 13, {limited, Group("o", 30, 50.0f, 1.0f)});
        gm.GenerateLevel(seed);
        const auto& pieces = gm.Generated.pieces;
        EXPECT_LE(std::count_if(pieces.begin(), pieces.end(),
                                [](const std::string& n) { return n.starts_with("l"); }),
                  1);
        EXPECT_EQ(gm.Generated.noChance, 0);
    }
}

// Float rounding must not drain the chances over a long track: every draw still finds a group.
TEST_F(LevelGeneratorTest, ALongTrackKeepsEverySlotFilled) {
    std::vector<MapSegment> groups;
    for (float chance : {30.0f, 18.0f, 14.0f, 10.0f, 10.0f, 8.0f, 10.0f})
        groups.push_back(Group("g" + std::to_string(groups.size()), 60, chance));
    GameManager& gm = Make(200, 201, groups);
    gm.GenerateLevel(3);
    EXPECT_EQ(gm.Generated.noChance, 0);
    float sum = 0.0f;
    for (const MapSegment& g : gm.Segments) sum += g.Chance;
    EXPECT_NEAR(sum, 100.0f, 0.01f);
}

TEST_F(LevelGeneratorTest, DrawsThatFindNoGroupLeaveTheirSlotEmpty) {
    LogCapture log;
    GameManager& gm = Make(30, 31, {Group("x", 40, 30.0f, 1.0f)});
    gm.GenerateLevel(2);
    const auto& pieces = gm.Generated.pieces;
    const auto placed = std::count_if(pieces.begin(), pieces.end(),
                                      [](const std::string& n) { return n.starts_with("x"); });
    EXPECT_GT(gm.Generated.noChance, 0);
    EXPECT_EQ(placed + gm.Generated.noChance, 30);
    EXPECT_TRUE(log.HasInfo("no chance"));
    EXPECT_TRUE(log.HasInfo("30"));  // the slot count goes to the log
}

}  // namespace
}  // namespace sr
