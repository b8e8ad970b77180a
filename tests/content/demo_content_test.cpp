// The demo level's content: every track piece is in it.
#include <gtest/gtest.h>

#include <map>

#include "game/game_types.h"
#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "run/check_point.h"
#include "run/finish_step.h"
#include "run/magnet.h"
#include "run/moving_obstacle.h"
#include "run/progress_end.h"
#include "run/turn_point.h"

namespace sr::test {
namespace {

// Every piece of the track is used at least once, including a turn each way, and the level ends
// in the staircase of x1..x10.
TEST(DemoContent, UsesEveryTrackPiece) {
    RegisterEngineTypes();
    RegisterGameTypes();
    // The content root has to be set before the load below, because the scene is named by a path
    // relative to it.
    AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
    AssetDatabase::Get().Clear();
    Prefs::OpenInMemory();
    World world;
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow("scenes/demo.json", &error)) << error;

    int left = 0, right = 0;
    // The conditional yields the counter itself, not a copy, so the increment lands in right when
    // IsToRight is set and in left otherwise.
    for (TurnPoint* t : world.FindObjectsOfType<TurnPoint>()) (t->IsToRight ? right : left)++;
    EXPECT_GE(left, 1);
    EXPECT_GE(right, 1);
    EXPECT_GE(world.FindObjectsOfType<CheckPoint>().size(), 1u);
    EXPECT_GE(world.FindObjectsOfType<Magnet>().size(), 1u);
    EXPECT_GE(world.FindObjectsOfType<MovingObstacle>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<ProgressEnd>().size(), 1u);
    std::vector<int> multipliers;
    for (FinishStep* s : world.FindObjectsOfType<FinishStep>())
        multipliers.push_back(s->Multiplier);
    // The list is compared unsorted, so the steps must also be found in ascending order, not
    // merely all be present.
    EXPECT_EQ(multipliers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    std::map<std::string, int> tags;
    std::vector<std::string> wallNames;
    for (SceneObject* root : world.RootObjects()) {
        // Only root objects are tallied, so a tagged child deeper in the hierarchy does not count
        // towards its tag. A tag that no root carries reads as 0 below and fails by name.
        ++tags[root->Tag()];
        if (root->CompareTag("Wall")) wallNames.push_back(root->Name());
    }
    for (const char* tag : {"Collectible", "Gem", "Speed", "Magnet", "Wall", "Lava"})
        EXPECT_GE(tags[tag], 1) << tag;
    for (const char* height : {"Wall1", "Wall2", "Wall3"}) {
        bool found = false;
        // A match at position 0 makes this a prefix test, so a wall named "Wall2 left" would count
        // for "Wall2".
        for (const std::string& n : wallNames) found = found || n.rfind(height, 0) == 0;
        EXPECT_TRUE(found) << height;
    }
}

}  // namespace
}  // namespace sr::test
