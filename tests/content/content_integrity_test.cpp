// Every file under content/ loads: data assets as their declared type, templates as fresh
// copies, scenes as whole scenes, with no error logged. A content mistake fails here, naming
// the file, before anyone plays it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_setup.h"
#include "platform/log.h"
#include "support/game_scene_test.h"

namespace sr::test {
namespace {

// Works through the content folder with the fixture's world at hand for templates, while scenes
// get worlds of their own.
class ContentIntegrityTest : public GameSceneTest {
  protected:
    static std::vector<std::string> JsonFiles() {
        std::vector<std::string> files;
        const std::filesystem::path root = std::string(STACKRUN_SOURCE_DIR) + "/content";
        for (auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        // Directory iteration has no set order, so sorting makes failures come out in the same
        // order on every run.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(ContentIntegrityTest, EveryFileLoadsAsWhatItSaysItIs) {
    std::vector<std::string> files = JsonFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (file == "build.json") continue;  // read by the set-up below
        Json j = AssetDatabase::Get().ReadJson(file);
        // A file without a type ends the whole test, since there is no telling how to load it and
        // the next line reads the type.
        ASSERT_TRUE(j.is_object() && j.contains("type")) << file << " names no type";
        const std::string type = j["type"].get<std::string>();
        // A new capture for each file, so a logged error is reported against the file that caused
        // it.
        LogCapture log;
        if (type == "Scene") {
            // A new world with its own physics, so nothing from one scene can hide or cause an
            // error in the next.
            World scene;
            Physics::Attach(scene);
            std::string error;
            EXPECT_TRUE(scene.LoadSceneNow(file, &error)) << error;
            // One frame is run so that errors raised as the components start up are captured too,
            // not just those from loading.
            scene.Frame(kFrame);
        } else if (type == "Template") {
            auto tmpl = AssetDatabase::Get().Load<Template>(file);
            EXPECT_NE(world.Instantiate(*tmpl), nullptr);
        } else {
            EXPECT_NO_THROW((void)AssetDatabase::Get().LoadJsonAsset(file));
        }
        EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    }
}

TEST_F(ContentIntegrityTest, TheBuildListNamesScenesThatExist) {
    World game;
    GameOptions options;
    options.openPrefs = false;
    std::string error;
    ASSERT_TRUE(SetupGame(game, options, &error)) << error;
    // Index 0 is loaded next, so the list needs at least one scene.
    ASSERT_GT(game.SceneCount(), 0);
    game.LoadScene(0);
    LogCapture log;
    // The frame runs before the checks, so scene 0 has to be active by the end of the first frame
    // after the request.
    game.Frame(kFrame);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    EXPECT_EQ(game.ActiveSceneIndex(), 0);
}

}  // namespace
}  // namespace sr::test
