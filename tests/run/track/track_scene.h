// Plays small track scenes built from the game's own templates (content/templates): a player,
// its camera rig and managers, a stretch of ground, and the pieces under test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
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

class TrackScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) + "/content");
        AssetDatabase::Get().Clear();
        Prefs::OpenInMemory();
        Audio::Reset();
        Vibration::ClearRecorded();
        Pool::InitPool();
    }

    // Loads a scene of the standard run set-up plus `pieces` (a JSON array body) on a straight
    // of ground along +z, and runs its first frame.
    void Load(const std::string& name, const std::string& pieces, float groundLength = 60.0f) {
        std::string path = ::testing::TempDir() + name + ".json";
        std::ofstream(path) << R"({"type": "Scene", "objects": [
            {"name": "Audio", "components": [{"type": "HyperAudioManager"}]},
            {"template": "templates/level_managers.json"},
            {"template": "templates/player.json"},
            {"template": "templates/camera_rig.json",
             "components": {"CameraController": {"Target": "Player"}}},
            {"template": "templates/ground.json", "position": [0, 0, )"
                            << groundLength / 2 - 5 << R"(], "scale": [40, 1, )" << groundLength
                            << "]}" << (pieces.empty() ? "" : ",\n") << pieces << "]}";
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(path, &error)) << error;
        world.Frame(kFrame);
        player = PlayerController::Instance.Get();
        ASSERT_NE(player, nullptr);
    }

    // The first touch, without steering.
    void StartRun() {
        world.Input().pointerDown = world.Input().pointerHeld = true;
        world.Frame(kFrame);
        world.Input().pointerHeld = false;
        world.Input().pointerUp = true;
        world.Frame(kFrame);
    }
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
    template <class Fn>
    bool RunUntil(Fn&& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            world.Frame(kFrame);
        }
        return done();
    }
    template <class T>
    T* Find(const std::string& name) {
        SceneObject* o = world.Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    World world;
    PlayerController* player = nullptr;
};

}  // namespace sr::test
