// The shipped camera rig frames every stack a run builds: with 1 to 40 boxes, once the zoom
// has settled, the character's head and the bottom box are both inside a portrait phone frame.
#include <gtest/gtest.h>

#include "run/camera_controller.h"
#include "run/player_anim.h"
#include "run/player_controller.h"
#include "support/game_scene_test.h"

namespace sr::test {
namespace {

class CameraFramingTest : public GameSceneTest {};

TEST_F(CameraFramingTest, StacksOfOneToFortyStayInFrame) {
    constexpr int kWidth = 540, kHeight = 960;
    constexpr float kCharacterHeight = 2.0f;  // the rig's head above the top box, with its hop
    const std::string scene = WriteScene("framing.json", R"({"type": "Scene", "objects": [
        {"template": "templates/level_managers.json"},
        {"template": "templates/player.json"},
        {"template": "templates/camera_rig.json",
         "components": {"CameraController": {"Target": "Player"}}},
        {"template": "templates/ground.json", "position": [0, 0, 0], "scale": [6, 1, 40]}]})");
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(scene, &error)) << error;
    Frames(2);
    PlayerController& player = *PlayerController::Instance;
    Camera* camera = CameraController::Instance->Cam->Object().GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    for (int stack = 1; stack <= 40; ++stack) {
        while (player.CurrentStackNum < stack) player.AddOne();
        CameraController::Instance->SetZoomOut(player.CurrentStackNum);
        Seconds(2.0f);  // the zoom eases in
        SCOPED_TRACE(stack);
        const Vector3 foot = player.GetTransform().Position();
        const Vector3 head = foot + Vector3(0.0f, stack * player.BoxSize + kCharacterHeight, 0.0f);
        for (const Vector3& point : {foot, head}) {
            const Vector3 p = camera->WorldToScreenPoint(point, kWidth, kHeight);
            EXPECT_GT(p.z, 0.0f);
            EXPECT_GT(p.y, 0.0f);
            EXPECT_LT(p.y, static_cast<float>(kHeight));
            EXPECT_GT(p.x, 0.0f);
            EXPECT_LT(p.x, static_cast<float>(kWidth));
        }
    }
}

}  // namespace
}  // namespace sr::test
