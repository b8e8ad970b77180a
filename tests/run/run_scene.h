// Plays the small run scenes under tests/run/fixtures/content headless: engine and game types
// registered, an in-memory preference store, the audio and vibration recorders cleared.
#pragma once

#include <gtest/gtest.h>

#include "support/game_scene_test.h"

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

class RunScene : public GameSceneTest {
  protected:
    RunScene() : GameSceneTest("tests/run/fixtures/content") {}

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

    [[nodiscard]] float RigHeight() const { return rig->GetTransform().Position().y; }

    PlayerController* player = nullptr;
    PlayerAnim* rig = nullptr;
};

}  // namespace sr::test
