// The box stack played through small scenes: pick-ups, walls, lava and the finish steps.
#include <cmath>

#include "run/box.h"
#include "run/finish_step.h"
#include "run_scene.h"

namespace sr::test {
namespace {

class BoxStack : public RunScene {};

TEST_F(BoxStack, StartBoxesAreSilentAndLaidOutUnderTheCharacter) {
    Load("scenes/run.json", 3);
    EXPECT_EQ(player->CurrentStackNum, 3);
    ASSERT_EQ(player->BoxList.size(), 3u);
    for (std::size_t i = 0; i < player->BoxList.size(); ++i) {
        Transform* box = player->BoxList[i].Get();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Parent(), player->Graphics.Get());
        EXPECT_EQ(box->Object().Tag(), "Respawn");
        EXPECT_NEAR(box->LocalPosition().y, static_cast<float>(i), 0.05f);
    }
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().y, 3.0f);
    Seconds(0.5f);
    EXPECT_EQ(Audio::RecordedCount("pickup"), 0);
    EXPECT_EQ(Vibration::RecordedCount(), 0);
}

TEST_F(BoxStack, PickUpLiftsTheCharacterPlaysTheSoundAndVibratesOnce) {
    Load("scenes/pickup.json", 1);
    StartRun();
    Seconds(1.0f);  // both side-by-side boxes, the gem still ahead
    ASSERT_EQ(player->CurrentStackNum, 3);
    EXPECT_EQ(Audio::RecordedCount("pickup"), 1);  // two joins in one step: the second throttled
    EXPECT_EQ(Vibration::RecordedCount(), 2);      // but each join vibrates
    ASSERT_TRUE(RunUntil([&] { return player->CurrentStackNum == 4; }, 3.0f));
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().y, 4.0f);
    EXPECT_EQ(Audio::RecordedCount("pickup"), 2);
    EXPECT_EQ(Vibration::RecordedCount(), 4);  // + the gem + the single box
    Seconds(1.5f);                             // the hop lands back on the column
    EXPECT_NEAR(RigHeight(), 4.0f, 0.1f);
}

TEST_F(BoxStack, ThrottledPickUpIsSilentButStillVibrates) {
    Load("scenes/run.json", 1);
    SceneObject* box = world.Instantiate(*player->BoxTemplate);
    ASSERT_NE(box, nullptr);
    player->CanPlaySound = false;
    player->AddBox(box->GetTransform(), true);
    EXPECT_EQ(player->CurrentStackNum, 2);
    EXPECT_EQ(Audio::RecordedCount("pickup"), 0);
    EXPECT_EQ(Vibration::RecordedCount(), 1);
    player->AddBox(box->GetTransform(), true);  // already stacked: ignored
    EXPECT_EQ(player->CurrentStackNum, 2);
    EXPECT_EQ(Vibration::RecordedCount(), 1);
}

TEST_F(BoxStack, TwoBoxesInOneFixedStepGiveOneHop) {
    Load("scenes/pickup.json", 1);
    Rigidbody* body = rig->rb.Get();
    ASSERT_NE(body, nullptr);
    Seconds(2.5f);  // the start-up box's own hop has landed
    ASSERT_NEAR(body->Velocity().y, 0.0f, 0.05f);
    StartRun();
    float highest = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            highest = std::max(highest, body->Velocity().y);
            return player->CurrentStackNum == 3 && highest > 0.0f && body->Velocity().y < 0.0f;
        },
        2.0f));
    EXPECT_NEAR(highest, 7.0f, 0.25f);  // one hop of 7, less a step of gravity
}

TEST_F(BoxStack, WallTwoBoxesHighKnocksOffTheBottomTwoOfFive) {
    Load("scenes/wall.json", 5);
    Transform* bottom = player->BoxList[0].Get();
    Transform* second = player->BoxList[1].Get();
    Transform* third = player->BoxList[2].Get();
    Seconds(2.5f);  // the start-up hop has landed
    EXPECT_NEAR(RigHeight(), 5.0f, 0.1f);
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return player->GetTransform().Position().z > 10.0f; }, 3.0f));
    EXPECT_EQ(player->CurrentStackNum, 3);
    ASSERT_EQ(player->BoxList.size(), 3u);
    EXPECT_EQ(player->BoxList[0].Get(), third);
    EXPECT_EQ(bottom->Parent(), nullptr);
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_EQ(bottom->Object().Tag(), "Respawn");
    EXPECT_LT(bottom->Position().z, 6.0f);  // left in front of the wall
    // Stacked boxes sit on the stack layer, which never meets itself; knocked off, a box is
    // back on its own layer.
    EXPECT_FALSE(PhysicsWorld::Of(world).LayersCollide(player->StackLayer, player->StackLayer));
    EXPECT_EQ(third->Object().Layer(), player->StackLayer);
    EXPECT_EQ(bottom->Object().Layer(), 9);
    EXPECT_EQ(second->Object().Layer(), 9);
    EXPECT_FALSE(player->IsDead);
    const CameraController* camera = CameraController::Instance.Get();
    EXPECT_NEAR(glm::length(camera->ZoomOutOffset), 3 * camera->ZoomOutAmount, 1e-4f);
    Seconds(1.0f);
    EXPECT_NEAR(RigHeight(), 3.0f, 0.1f);        // two box heights lower
    EXPECT_EQ(Audio::RecordedCount("drop"), 1);  // the second drop fell in the throttle
}

TEST_F(BoxStack, LastBoxLostToAWallIsADeathWithTheLosePanelASecondLater) {
    Load("scenes/wall.json", 1);
    Transform* last = player->BoxList[0].Get();
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return player->IsDead; }, 3.0f));
    const double diedAt = world.Time().time;
    EXPECT_FALSE(player->IsDancing);
    EXPECT_EQ(player->CurrentStackNum, 1);
    ASSERT_EQ(player->BoxList.size(), 1u);
    EXPECT_EQ(player->BoxList[0].Get(), last);
    EXPECT_EQ(rig->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(rig->Enabled());  // a ragdoll now
    const float rootZ = player->GetTransform().Position().z;
    UIManager* ui = UIManager::Instance.Get();
    ASSERT_TRUE(RunUntil([&] { return ui->IsLosePanelOpen; }, 2.0f));
    EXPECT_NEAR(world.Time().time - diedAt, 1.0, 2 * kFrame);
    EXPECT_FALSE(ui->IsWinPanelOpen);
    EXPECT_FLOAT_EQ(player->GetTransform().Position().z, rootZ);  // the root stays put
}

TEST_F(BoxStack, LavaRemovesStackedAndLooseBoxes) {
    Load("scenes/lava.json", 3);
    SceneObject* loose = world.Find("OnLava");
    ASSERT_NE(loose, nullptr);
    Transform* bottom = player->BoxList[0].Get();
    Seconds(0.5f);
    EXPECT_FALSE(loose->ActiveSelf());
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return player->GetTransform().Position().z > 10.0f; }, 3.0f));
    EXPECT_EQ(player->CurrentStackNum, 2);
    EXPECT_FALSE(bottom->Object().ActiveSelf());
    EXPECT_FALSE(player->IsDead);
}

// The last box spent on a "Finish" face wins with the multiplier of the step under the
// character; 1 when that step carries no FinishStep.
TEST_F(BoxStack, LastBoxOnAFinishFaceWinsWithTheStepMultiplier) {
    struct Case {
        bool stepUnderKeepsMultiplier;
        int expected;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.expected);
        Load("scenes/finish.json", 2);
        if (!c.stepUnderKeepsMultiplier)
            world.Destroy(*world.Find("Step2")->GetComponent<FinishStep>());
        StartRun();
        ASSERT_TRUE(RunUntil([&] { return player->IsDead; }, 4.0f));
        EXPECT_TRUE(player->IsClimbing);  // the first box went to the first step
        EXPECT_TRUE(player->IsDancing);
        EXPECT_EQ(player->CurrentStackNum, 1);
        EXPECT_EQ(player->Graphics->Parent(), nullptr);
        const std::string dance = rig->Anim->CurrentState();
        EXPECT_TRUE(dance == "Dance_1" || dance == "Dance_2") << dance;
        UIManager* ui = UIManager::Instance.Get();
        EXPECT_EQ(ui->WinMultiplier, c.expected);
        EXPECT_FALSE(ui->IsWinPanelOpen);
        Seconds(0.6f);
        EXPECT_TRUE(ui->IsWinPanelOpen);
        EXPECT_FALSE(ui->IsLosePanelOpen);
        EXPECT_FLOAT_EQ(CameraController::Instance->LerpSpeed, 20.0f);
        // The root spins while the stack and the character stay.
        const Vector3 graphics = player->Graphics->Position();
        const Vector3 heading = player->GetTransform().Forward();
        Seconds(0.5f);
        EXPECT_LT(glm::dot(heading, player->GetTransform().Forward()), 0.9f);
        EXPECT_NEAR(glm::length(player->Graphics->Position() - graphics), 0.0f, 1e-4f);
    }
}

TEST_F(BoxStack, HeadOnTestIgnoresTopAndSideContacts) {
    Load("scenes/wall.json", 3);
    Transform& bottom = *player->BoxList[0];
    Box* box = bottom.Object().GetComponent<Box>();
    SceneObject* wall = world.Find("Wall");
    ASSERT_NE(wall, nullptr);
    Collision hit;
    hit.collider = wall->GetComponent<Collider>();
    hit.gameObject = wall;
    for (const Vector3 normal : {Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)}) {
        hit.contacts = {ContactPoint{Vector3(0.0f), normal}};
        box->OnCollisionEnter(hit);
        EXPECT_EQ(player->CurrentStackNum, 3);
    }
    hit.contacts = {ContactPoint{Vector3(0.0f), Vector3(0, 0, -1)}};
    box->OnCollisionEnter(hit);
    EXPECT_EQ(player->CurrentStackNum, 2);
}

TEST_F(BoxStack, MagnetPullReachesTheFootOfTheMovingStack) {
    Load("scenes/run.json", 1);
    SceneObject* loose =
        world.Instantiate(*player->BoxTemplate, Vector3(3, 0, 0), IdentityRotation());
    Box* box = loose->GetComponent<Box>();
    box->GoToPlayer();
    StartRun();
    // The player's trigger takes it once it has come in from the side.
    EXPECT_TRUE(RunUntil([&] { return player->CurrentStackNum == 2; }, box->MoveDuration + 0.1f));
    EXPECT_FALSE(box->IsFollwoing);
    EXPECT_EQ(loose->GetTransform().Parent(), player->Graphics.Get());
}

TEST_F(BoxStack, TwoHundredBoxesKeepTheirColumnThroughTurnsAndAWallHit) {
    constexpr int kBoxes = 200;
    Load("scenes/tall_stack.json", kBoxes);
    StartRun();
    Seconds(2.0f);
    player->Turn(true);
    Seconds(3.0f);
    player->Turn(false);
    Seconds(1.0f);
    // A wall three boxes high across the way knocks off the bottom three.
    SceneObject& wall = world.CreateObject("Wall");
    wall.SetTag("Wall");
    const Vector3 ahead =
        player->GetTransform().Position() + player->GetTransform().Forward() * 8.0f;
    wall.GetTransform().SetPosition(ahead + Vector3(0.0f, 1.5f, 0.0f));
    wall.GetTransform().SetRotation(player->GetTransform().Rotation());
    wall.AddComponent<BoxCollider>()->SetSize({6.0f, 3.0f, 0.5f});
    Seconds(4.0f);

    constexpr int kLeft = kBoxes - 3;
    ASSERT_EQ(player->CurrentStackNum, kLeft);
    ASSERT_EQ(player->BoxList.size(), static_cast<std::size_t>(kLeft));
    // Every box straight above the one below it, a box height apart, under the character.
    float below = 0.0f;
    for (int i = 0; i < kLeft; ++i) {
        SCOPED_TRACE(i);
        Transform* box = player->BoxList[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->Parent(), player->Graphics.Get());
        const Vector3 local = box->LocalPosition();
        EXPECT_NEAR(local.x, 0.0f, 0.01f);
        EXPECT_NEAR(local.z, 0.0f, 0.01f);
        if (i == 0)
            EXPECT_NEAR(local.y, 0.0f, 0.05f);  // settled on the ground
        else
            EXPECT_NEAR(local.y - below, player->BoxSize, 1e-3f);  // no overlap, no gap
        below = local.y;
    }
    EXPECT_NEAR(rig->GetTransform().LocalPosition().y - below, player->BoxSize, 1e-3f);
}

TEST_F(BoxStack, StackLayerOutsideTheLayersFailsTheLoadNamingIt) {
    for (const std::string value : {"32", "-2", "\"top\""}) {
        SCOPED_TRACE(value);
        const std::string path =
            WriteScene("bad_stack_layer.json",
                       R"({"type": "Scene", "objects": [{"template": "templates/player.json", )"
                       R"("components": {"PlayerController": {"StackLayer": )" +
                           value + "}}}]}");
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(path, &error));
        EXPECT_NE(error.find("bad_stack_layer.json"), std::string::npos) << error;
        EXPECT_NE(error.find("StackLayer"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sr::test
