// The build's level content: the boot card first, hand-made teaching levels, and a generated
// scene whose groups keep the generator's limits and whose pieces all chain by snap points.
#include <gtest/gtest.h>

#include <set>

#include "game/game_setup.h"
#include "level/game_manager.h"
#include "level/load_menu.h"
#include "platform/log.h"
#include "run/finish_step.h"
#include "support/game_scene_test.h"

namespace sr::test {
namespace {

class LevelContentTest : public GameSceneTest {
  protected:
    // The generated scene's GameManager values as authored (before a start-up mutates them).
    Json AuthoredGenerator() {
        // Reads the scene as plain JSON without loading it into a world. The first object that
        // overrides GameManager supplies the values; if there is none, the test is marked failed
        // and an empty object is returned.
        Json scene = AssetDatabase::Get().ReadJson("scenes/generated.json");
        for (auto& o : scene["objects"])
            if (o.contains("overrides") && o["overrides"].contains("GameManager"))
                return o["overrides"]["GameManager"]["components"]["GameManager"];
        ADD_FAILURE() << "scenes/generated.json overrides no GameManager";
        return Json::object();
    }
    // Looks at direct children only, by exact name. A template with no children, or with unnamed
    // ones, gets the defaults and simply has no snap point.
    static bool HasSnapPoint(const Template& t) {
        for (auto& child : t.object.value("children", Json::array()))
            if (child.value("name", "") == "snap point") return true;
        return false;
    }
};

TEST_F(LevelContentTest, TheGeneratedScenesGroupsKeepTheGeneratorsLimits) {
    Json authored = AuthoredGenerator();
    ReadContext ctx("scenes/generated.json", &world);
    std::vector<MapSegment> groups;
    ReadValue(authored["Segments"], groups, ctx);
    Vector2Int slots;
    ReadValue(authored["MinMaxTileAmount"], slots, ctx);

    EXPECT_GE(groups.size(), 6u);
    float sum = 0.0f;
    // The set compares addresses, so it catches a repeated piece when both references resolve to
    // the same Template object. The insert then reports false and the path is printed.
    std::set<const Template*> templates;
    for (const MapSegment& g : groups) {
        sum += g.Chance;
        // Each share lies strictly between 0 and 100, so no group can be dead weight and none can
        // take every draw.
        EXPECT_LT(g.Chance, 100.0f);
        EXPECT_GT(g.Chance, 0.0f);
        for (auto& t : g.Platforms) {
            EXPECT_TRUE(templates.insert(t.get()).second) << t->AssetPath() << " is in two groups";
            EXPECT_TRUE(HasSnapPoint(*t)) << t->AssetPath();
        }
    }
    EXPECT_GE(templates.size(), 30u);
    // The shares are added as floats, so the total is allowed a small rounding error.
    EXPECT_NEAR(sum, 100.0f, 1e-3f);
    // A slot count of 1 would halve to a checkpoint index of 0.
    EXPECT_GE(slots.x, 2);
    EXPECT_LT(slots.x, slots.y);
    for (const char* key : {"SafeZone", "CheckPoint", "FinishLine"}) {
        std::shared_ptr<Template> t;
        ReadValue(authored[key], t, ctx);
        // Fatal, because the next line dereferences the template.
        ASSERT_TRUE(t) << key;
        EXPECT_TRUE(HasSnapPoint(*t)) << key;
    }
}

TEST_F(LevelContentTest, AGeneratedTrackEndsOnTheStaircaseOneToTen) {
    world.SetBuildList({"scenes/generated.json"});
    // The seed is stored before the scene loads, so it is in place when generation looks for it
    // and the same track is tested on each run.
    Prefs::SetInt(GameManager::LevelSeedKey, 7);
    // The capture starts before the load, so errors logged while loading and generating are seen
    // as well.
    LogCapture log;
    world.LoadScene(0);
    world.Frame(kFrame);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    GameManager* gm = GameManager::Instance.Get();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->Generated.pieces.front(), "safe_zone");
    EXPECT_EQ(gm->Generated.pieces.back(), "finish_line");
    EXPECT_EQ(gm->Generated.noChance, 0);
    std::vector<int> multipliers;
    for (FinishStep* step : world.FindObjectsOfType<FinishStep>())
        multipliers.push_back(step->Multiplier);
    // Sorted first, so this checks only that each step from 1 to 10 occurs exactly once, whatever
    // order the search returns them in.
    std::sort(multipliers.begin(), multipliers.end());
    EXPECT_EQ(multipliers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(LevelContentTest, TheBuildOpensOnTheBootCardAndTeachesBeforeItGenerates) {
    // This world serves only to count the scenes that setup registers. Each scene is then loaded
    // into a fresh world, so nothing carries over between them.
    World game;
    GameOptions options;
    options.openPrefs = false;
    std::string error;
    ASSERT_TRUE(SetupGame(game, options, &error)) << error;
    ASSERT_GE(game.SceneCount(), 5);  // boot, three hand-made levels, the generated one
    for (int i = 0; i < game.SceneCount(); ++i) {
        SCOPED_TRACE(i);
        World scene;
        Physics::Attach(scene);
        // The path is taken from build.json by index, so the list there has to match the
        // registered scenes in number and order.
        const std::string path = AssetDatabase::Get().ReadJson("build.json")["scenes"][i];
        ASSERT_TRUE(scene.LoadSceneNow(path, &error)) << error;
        scene.Frame(kFrame);
        if (i == 0) {
            EXPECT_NE(scene.FindObjectOfType<LoadMenu>(), nullptr);
            EXPECT_EQ(scene.FindObjectOfType<GameManager>(), nullptr);
            // The remaining checks need a GameManager, which the boot card must not have.
            continue;
        }
        GameManager* gm = scene.FindObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
        const bool last = i == game.SceneCount() - 1;
        // Only the last scene may generate its level; the ones between it and the boot card must
        // have generation turned off.
        EXPECT_EQ(gm->LevelGeneration, last);
        if (!last) {
            EXPECT_NE(scene.Find("FnishSteps"), nullptr);  // the progress bar's end
        }
    }
}

}  // namespace
}  // namespace sr::test
