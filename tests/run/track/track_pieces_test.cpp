// The magnet, turn points, the checkpoint gate, the progress end and the finish staircase, played
// through small scenes made of the game's templates.
#include <cmath>

#include "platform/animation.h"
#include "run/check_point.h"
#include "run/magnet.h"
#include "run/turn_point.h"
#include "track_scene.h"

namespace sr::test {
namespace {

class TrackPieces : public TrackScene {};

float HeadingDegrees(const Transform& t) {
    Vector3 f = t.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST_F(TrackPieces, MagnetPullsBoxesEnteringItsAreaForItsDurationThenVanishes) {
    // Boxes off to the sides, out of the sensor's reach: only the magnet can bring them in. The
    // far pair enters the pull area after the 5 s are over and stays on the track.
    Load("magnet", R"(
        {"template": "templates/magnet.json", "position": [0, 0, 6]},
        {"template": "templates/loose_box.json", "name": "Near1", "position": [-2, 0, 12]},
        {"template": "templates/loose_box.json", "name": "Near2", "position": [2, 0, 16]},
        {"template": "templates/loose_box.json", "name": "Far1", "position": [-2, 0, 50]},
        {"template": "templates/loose_box.json", "name": "Far2", "position": [2, 0, 52]},
        {"name": "Decoy", "tag": "Collectible", "position": [2, 0, 14], "components": [
            {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0]}]})",
         80.0f);
    Magnet* magnet = Find<Magnet>("Magnet");
    ASSERT_NE(magnet, nullptr);
    ASSERT_TRUE(magnet->Col);
    EXPECT_FALSE(magnet->Col->Enabled());
    ASSERT_TRUE(magnet->Anim);
    EXPECT_TRUE(magnet->Anim->IsPlaying());
    StartRun();

    ASSERT_TRUE(RunUntil([&] { return magnet->Object().CompareTag("Respawn"); }, 2.0f));
    EXPECT_EQ(magnet->GetTransform().Parent(), player->Graphics.Get());
    EXPECT_EQ(magnet->GetTransform().LocalPosition(), Vector3(0, 0, -2));
    EXPECT_TRUE(magnet->Col->Enabled());
    EXPECT_FALSE(magnet->Anim->IsPlaying());
    EXPECT_TRUE(magnet->PS->IsPlaying());

    ASSERT_TRUE(RunUntil([&] { return player->CurrentStackNum == 3; }, 4.0f));
    EXPECT_TRUE(world.Find("Near1")->CompareTag("Respawn"));
    EXPECT_TRUE(world.Find("Near2")->CompareTag("Respawn"));

    ASSERT_TRUE(RunUntil([&] { return !magnet->Object().ActiveSelf(); }, 5.0f));
    EXPECT_FALSE(magnet->Col->Enabled());
    Seconds(6.0f);  // past the far boxes
    EXPECT_EQ(player->CurrentStackNum, 3);
    EXPECT_TRUE(world.Find("Far1")->CompareTag("Collectible"));
    EXPECT_TRUE(world.Find("Far2")->CompareTag("Collectible"));
}

TEST_F(TrackPieces, TurnPointTurnsOnceEvenWhenPassedAgain) {
    Load("turn", R"({"template": "templates/turn_right.json", "position": [0, 0, 6]})");
    TurnPoint* turn = Find<TurnPoint>("TurnRight");
    ASSERT_NE(turn, nullptr);
    EXPECT_FALSE(turn->IsUsed);
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return turn->IsUsed; }, 2.0f));
    Seconds(1.0f);
    EXPECT_NEAR(HeadingDegrees(player->GetTransform()), 90.0f, 1e-3f);

    // Back through the trigger along the original heading: no second turn.
    player->GetTransform().SetPositionAndRotation({0, 0, 3}, IdentityRotation());
    Seconds(1.5f);
    EXPECT_GT(player->GetTransform().Position().z, 8.0f);
    EXPECT_NEAR(HeadingDegrees(player->GetTransform()), 0.0f, 1e-3f);
}

TEST_F(TrackPieces, LeftAndRightTurnPointsTurnEachWay) {
    Load("turns", R"(
        {"template": "templates/turn_left.json", "position": [0, 0, 6]},
        {"template": "templates/turn_right.json", "position": [-8.3, 0, 8.1], "rotation": [0, -90, 0]})");
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return Find<TurnPoint>("TurnLeft")->IsUsed; }, 2.0f));
    Seconds(1.0f);
    EXPECT_NEAR(HeadingDegrees(player->GetTransform()), -90.0f, 1e-3f);
    ASSERT_TRUE(RunUntil([&] { return Find<TurnPoint>("TurnRight")->IsUsed; }, 3.0f));
    Seconds(1.0f);
    EXPECT_NEAR(HeadingDegrees(player->GetTransform()), 0.0f, 1e-3f);
}

TEST_F(TrackPieces, CheckPointCelebratesEveryPass) {
    Load("checkpoint", R"({"template": "templates/checkpoint.json", "position": [0, 0, 6]})");
    CheckPoint* gate = Find<CheckPoint>("CheckPoint");
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->Confetti.size(), 2u);
    ASSERT_TRUE(gate->Anim);
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return Audio::RecordedCount("checkpoint") == 1; }, 2.0f));
    EXPECT_EQ(gate->Anim->LastPlayed(), "Flag_stand");
    for (auto& confetti : gate->Confetti) EXPECT_EQ(confetti->PlayCount(), 1);

    player->GetTransform().SetPosition({0, 0, 2});
    ASSERT_TRUE(RunUntil([&] { return Audio::RecordedCount("checkpoint") == 2; }, 2.0f));
    for (auto& confetti : gate->Confetti) EXPECT_EQ(confetti->PlayCount(), 2);
}

TEST_F(TrackPieces, ProgressEndFillsTheLevelBarWhenTheCharacterPasses) {
    Load("progress", R"({"template": "templates/progress_end.json", "position": [0, 0, 6]})");
    StartRun();
    EXPECT_FALSE(UIManager::Instance->IsProgressFinished);
    EXPECT_TRUE(RunUntil([&] { return UIManager::Instance->IsProgressFinished; }, 2.0f));
}

// The staircase takes one box per step; the step under the character when the last box goes
// gives the multiplier. A run that reaches it with one box spends it on the first face while
// still on the ground: no step under the character, multiplier 1.
struct StairsCase {
    int boxes;
    int multiplier;
};
class FinishStairs : public TrackScene, public ::testing::WithParamInterface<StairsCase> {};

TEST_P(FinishStairs, MultiplierIsTheStepUnderTheCharacterAtTheLastBox) {
    const StairsCase& c = GetParam();
    Prefs::SetInt("CubeUP", c.boxes - 1);
    Load("stairs", R"({"template": "templates/finish_stairs.json", "position": [0, 0, 4]})");
    ASSERT_EQ(player->CurrentStackNum, c.boxes);
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return UIManager::Instance->IsWinPanelOpen; }, 10.0f));
    EXPECT_EQ(UIManager::Instance->WinMultiplier, c.multiplier);
    EXPECT_TRUE(player->IsDancing);
}

INSTANTIATE_TEST_SUITE_P(Stacks, FinishStairs,
                         ::testing::Values(StairsCase{1, 1}, StairsCase{2, 1}, StairsCase{5, 4},
                                           StairsCase{11, 10}, StairsCase{15, 10}),
                         [](const auto& info) { return std::to_string(info.param.boxes); });

}  // namespace
}  // namespace sr::test
