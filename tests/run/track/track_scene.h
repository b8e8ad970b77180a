// Plays small track scenes built from the game's own templates (content/templates): a player,
// its camera rig and managers, a stretch of ground, and the pieces under test.
#pragma once

#include <gtest/gtest.h>

#include "support/game_scene_test.h"

#include <sstream>
#include <string>

#include "game/game_types.h"
#include "platform/audio.h"
#include "platform/engine_types.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "run/player_controller.h"
#include "services/pool/pool.h"
#include "services/vibration/vibration.h"
#include "ui/ui_manager.h"

namespace sr::test {

class TrackScene : public GameSceneTest {
  protected:
    // Loads a scene of the standard run set-up plus `pieces` (a JSON array body) on a straight
    // of ground along +z, and runs its first frame.
    void Load(const std::string& name, const std::string& pieces, float groundLength = 60.0f) {
        std::ostringstream scene;
        scene << R"({"type": "Scene", "objects": [
            {"name": "Audio", "components": [{"type": "HyperAudioManager"}]},
            {"template": "templates/level_managers.json"},
            {"name": "UIManager", "components": [{"type": "UIManager"}]},
            {"template": "templates/player.json"},
            {"template": "templates/camera_rig.json",
             "components": {"CameraController": {"Target": "Player"}}},
            {"template": "templates/ground.json", "position": [0, 0, )"
              << groundLength / 2 - 5 << R"(], "scale": [40, 1, )" << groundLength << "]}"
              << (pieces.empty() ? "" : ",\n") << pieces << "]}";
        const std::string path = WriteScene(name + ".json", scene.str());
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
        world.Frame(kFrame);
        player = PlayerController::Instance.Get();
        ASSERT_NE(player, nullptr);
    }

    PlayerController* player = nullptr;
};

}  // namespace sr::test
