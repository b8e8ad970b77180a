// The boot loader: two seconds on the title card, then the saved level's scene, capped to the
// build.
#include "level/load_menu.h"

#include <gtest/gtest.h>

#include "level/game_manager.h"
#include "support/game_scene_test.h"

namespace sr {
namespace {

// Checks which scene the boot scene opens and when. Each case stores a level, loads scene 0, steps
// the world to just short of two seconds and then past them, and reads back the active scene and
// the stored level. Boot plus three levels makes index 3 the last scene.
class LoadMenuTest : public test::GameSceneTest {};

TEST_F(LoadMenuTest, OpensTheSavedLevelAfterTwoSecondsCappedToTheLastScene) {
    const std::string boot =
        R"({"type": "Scene", "objects": [{"name": "Boot", "components": [{"type": "LoadMenu"}]}]})";
    const std::string level = R"({"type": "Scene", "objects": []})";
    std::vector<std::string> build = {WriteScene("boot.json", boot)};
    for (int i = 1; i < 4; ++i)
        build.push_back(WriteScene("level" + std::to_string(i) + ".json", level));
    world.SetBuildList(build);
    struct Case {
        int saved;  // -1: first start, nothing saved
        int scene;
        int savedAfter;
    };
    // 57 opens scene 3 but stays stored as 57, so the cap touches the scene opened and not the
    // saved progress.
    for (const Case c :
         {Case{-1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3}, Case{57, 3, 57}, Case{0, 1, 0}}) {
        SCOPED_TRACE(c.saved);
        Prefs::DeleteAll();
        // The -1 case leaves the key absent, so the 1 read back must come from the loader.
        if (c.saved >= 0) Prefs::SetInt(GameManager::CurrentLevelKey, c.saved);
        world.LoadScene(0);
        world.Frame(kFrame);
        ASSERT_EQ(world.ActiveSceneIndex(), 0);
        Seconds(1.9f);
        EXPECT_EQ(world.ActiveSceneIndex(), 0);
        Seconds(0.2f);
        EXPECT_EQ(world.ActiveSceneIndex(), c.scene);
        EXPECT_EQ(Prefs::GetInt(GameManager::CurrentLevelKey), c.savedAfter);
    }
}

}  // namespace
}  // namespace sr
