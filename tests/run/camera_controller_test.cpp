// The camera rig: the opening zoom, the zoom per box, the rise limit, turning with the player,
// the win framing and the lights it leaves.
#include "run_scene.h"

namespace sr::test {
namespace {

class CameraRig : public RunScene {
  protected:
    void LoadRun() {
        Load("scenes/run.json");
        camera = CameraController::Instance.Get();
        ASSERT_NE(camera, nullptr);
    }
    [[nodiscard]] Vector3 ZoomFor(int boxes) const {
        return camera->ZoomDirection *
               std::min(camera->ZoomOutAmount * static_cast<float>(boxes), camera->ZoomMax);
    }
    CameraController* camera = nullptr;
};

// The fields the rig cannot work without are checked when the scene loads, not at run time.
TEST_F(CameraRig, ARigWithoutItsTargetIsALoadErrorNamingFileAndPath) {
    const std::string path = WriteScene("rig_without_target.json", R"({"type": "Scene",
        "objects": [{"template": "templates/camera_rig.json"}]})");
    std::string error;
    EXPECT_FALSE(world.LoadSceneNow(path, &error));
    EXPECT_NE(error.find("templates/camera_rig.json: /object/components/0: missing required "
                         "field 'Target' of CameraController"),
              std::string::npos)
        << error;
    const std::string nulled = WriteScene("rig_null_target.json", R"({"type": "Scene",
        "objects": [{"template": "templates/camera_rig.json",
                     "components": {"CameraController": {"Target": null}}}]})");
    EXPECT_FALSE(world.LoadSceneNow(nulled, &error));
    EXPECT_NE(error.find("/objects/0/components/CameraController: missing required field "
                         "'Target'"),
              std::string::npos)
        << error;
}

// The rig starts before the controller, so the controller's 50-box zoom is what the run opens on.
TEST_F(CameraRig, OpensOnTheFiftyBoxZoom) {
    LoadRun();
    EXPECT_NEAR(glm::length(camera->ZoomDirection), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(camera->ZoomOutOffset - ZoomFor(50)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(camera->ZoomOutOffset), camera->ZoomMax, 1e-5f);
}

TEST_F(CameraRig, ZoomTargetForNBoxesIsCappedAtZoomMax) {
    LoadRun();
    for (const int n : {0, 1, 4, 12, 13, 50}) {
        SCOPED_TRACE(n);
        camera->SetZoomOut(n);
        EXPECT_NEAR(glm::length(camera->ZoomOutOffset),
                    std::min(0.5f * static_cast<float>(n), camera->ZoomMax), 1e-5f);
    }
    // The camera covers 5 x step of the remaining distance each fixed step.
    camera->SetZoomOut(2);
    const Vector3 from = camera->CurrentZoomOffset;
    const auto steps = world.Time().fixedStepCount;
    while (world.Time().fixedStepCount == steps) world.Frame(kFrame);
    ASSERT_EQ(world.Time().fixedStepCount, steps + 1);
    const Vector3 expected = from + (camera->ZoomOutOffset - from) * 0.1f;
    EXPECT_NEAR(glm::length(camera->CurrentZoomOffset - expected), 0.0f, 1e-5f);
    EXPECT_EQ(camera->Cam->LocalPosition(), camera->CurrentZoomOffset);
}

TEST_F(CameraRig, RisesAtMostYSpeedAndDropsAtOnce) {
    LoadRun();
    Seconds(1.0f);
    const float start = camera->GetTransform().Position().y;
    player->GetTransform().Translate(Vector3(0.0f, 6.0f, 0.0f));
    Seconds(1.9f, 0.02f);
    const float risen = camera->GetTransform().Position().y - start;
    EXPECT_LT(risen, 6.0f - 0.2f);
    EXPECT_NEAR(risen, 1.9f * camera->YSpeed, 0.07f);
    Seconds(0.2f, 0.02f);
    EXPECT_NEAR(camera->GetTransform().Position().y - start, 6.0f, 1e-4f);

    player->GetTransform().Translate(Vector3(0.0f, -6.0f, 0.0f));
    Frames(1, 0.02f);
    EXPECT_NEAR(camera->GetTransform().Position().y, start, 1e-4f);
}

TEST_F(CameraRig, TurnsExactlyWithTheRootAndSwingsItsOffset) {
    LoadRun();
    StartRun();
    player->Turn(true);
    Seconds(3.0f, 0.02f);
    EXPECT_EQ(camera->GetTransform().Rotation(), player->GetTransform().Rotation());
    player->SpeedMultiplier = 0.0f;  // stand still so the easing catches up
    Seconds(1.0f, 0.02f);
    // Settled behind the player again, now along the new heading.
    const Vector3 offset = camera->GetTransform().Position() - player->GetTransform().Position();
    const Vector3 expected = player->GetTransform().Rotation() * camera->StartOffset;
    EXPECT_NEAR(glm::length(offset - expected), 0.0f, 0.05f);
    EXPECT_LT(offset.x, -1.0f);  // behind a player that now runs along +x
}

TEST_F(CameraRig, FinalRotatePlaysAdjustAndTightensTheFollowing) {
    LoadRun();
    camera->FinalRotate();
    EXPECT_EQ(camera->LerpSpeed, camera->RotateLerpSpeed);
    ASSERT_TRUE(camera->CamAnim);
    EXPECT_TRUE(camera->CamAnim->IsPlaying("Adjust"));
}

TEST_F(CameraRig, OnlyItsOwnLightSurvives) {
    LoadRun();
    EXPECT_EQ(world.Find("Sun"), nullptr);
    const auto lights = world.FindObjectsOfType<Light>();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_TRUE(camera->CameraLightSource == lights.front());
}

}  // namespace
}  // namespace sr::test
