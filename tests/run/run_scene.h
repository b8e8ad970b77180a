// Plays the small run scenes under tests/run/fixtures/content headless: engine and game types
// registered, an in-memory preference store, the audio and vibration recorders cleared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/game_types.h"
#include "platform/audio.h"
#include "platform/engine_types.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "run/camera_controller.h"
#include "run/player_anim.h"
#include "run/player_controller.h"
#include "services/vibration/vibration.h"
#include "shop/cube_upgrade.h"
#include "ui/ui_manager.h"

namespace sr::test {

class RunScene : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        AssetDatabase::Get().SetContentRoot(std::string(STACKRUN_SOURCE_DIR) +
                                            "/tests/run/fixtures/content");
        AssetDatabase::Get().Clear();
        Prefs::OpenInMemory();
        Audio::Reset();
        Vibration::ClearRecorded();
        Physics::Attach(world);
    }

    // Loads a scene whose run starts with `startBoxes` boxes and runs its first frame.
    void Load(const std::string& scene, int startBoxes = 1) {
        Prefs::SetInt(CubeUpgrade::CurrentUpgradeKey, startBoxes - 1);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
        world.Frame(kFrame);
        ASSERT_TRUE(PlayerController::Instance);
        player = PlayerController::Instance.Get();
        rig = player->PlayerObject.Get();
        ASSERT_NE(rig, nullptr);
    }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }
    void Seconds(float seconds, float dt = kFrame) {
        Frames(static_cast<int>(seconds / dt + 0.5f), dt);
    }
    // Runs frames until `done` holds or `seconds` pass; true if it came to hold.
    template <class Fn>
    bool RunUntil(Fn&& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            world.Frame(kFrame);
        }
        return done();
    }

    // A pointer press in pixels, held until Release.
    void Press(float x, float y = 480.0f) {
        world.Input().pointerDown = true;
        world.Input().pointerHeld = true;
        world.Input().pointerPosition = {x, y};
        world.Frame(kFrame);
    }
    void DragTo(float x, float y = 480.0f, float dt = kFrame) {
        world.Input().pointerPosition = {x, y};
        world.Frame(dt);
    }
    void Release() {
        world.Input().pointerHeld = false;
        world.Input().pointerUp = true;
        world.Frame(kFrame);
    }
    // The first touch: starts the run without steering.
    void StartRun() {
        Press(270.0f);
        Release();
    }

    [[nodiscard]] float RigHeight() const { return rig->GetTransform().Position().y; }

    World world;
    PlayerController* player = nullptr;
    PlayerAnim* rig = nullptr;
};

}  // namespace sr::test
