// The run controller played through small scenes: waiting for the first touch, steering,
// forward motion, boost, turns, gems and the sound throttle.
#include <cmath>

#include "run_scene.h"

namespace sr::test {
namespace {

// Plays the run controller through simulated touches and keys or direct calls, then steps the
// world and compares positions, rotations and counters. Nearly everything hangs on
// SpeedMultiplier: it is 0 until the first touch, 1 in a normal run and up to 1.7 after a boost.
// Tests that need motion therefore call StartRun before measuring, while the others act on the
// loaded scene directly.
class PlayerRun : public RunScene {};

TEST_F(PlayerRun, BeforeTheFirstTouchNothingMoves) {
    Load("scenes/run.json");
    const Vector3 start = player->GetTransform().Position();
    Seconds(1.0f);
    EXPECT_EQ(player->SpeedMultiplier, 0.0f);
    EXPECT_EQ(player->GetTransform().Position(), start);

    // A press while the factor is 0 starts no drag (the UI's first touch is taken already).
    UIManager::Instance->HasStartedGames = true;
    Press(100.0f);
    DragTo(500.0f);
    EXPECT_FALSE(player->IsDraging);
    EXPECT_EQ(player->DesiredLocalPos, Vector3(0.0f));
    EXPECT_EQ(player->Graphics->LocalPosition().x, 0.0f);
    EXPECT_EQ(player->GetTransform().Position(), start);
}

TEST_F(PlayerRun, FirstTouchStartsTheRunAtFrwdMoveSpeed) {
    Load("scenes/run.json");
    StartRun();
    EXPECT_EQ(player->SpeedMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(player->CurrentSpeed(), 8.0f);
    // Taken after StartRun, so the distance covers just the 50 frames below: 50 x 0.02 s = 1 s at
    // 8 units per second.
    const float z = player->GetTransform().Position().z;
    Frames(50, 0.02f);
    EXPECT_NEAR(player->GetTransform().Position().z - z, 8.0f, 1e-3f);
    EXPECT_EQ(player->GetTransform().Position().x, 0.0f);
}

TEST_F(PlayerRun, SteeringTargetIsClampedWithoutOvershoot) {
    Load("scenes/run.json");
    const float limit = player->SideMax;
    EXPECT_FLOAT_EQ(limit, 2.0f - 0.5f);
    const float width = static_cast<float>(world.Input().screenWidth);
    // StartRun is not called here, so this press is itself the run's first touch, and the drags
    // below need it to begin a drag as well.
    Press(0.0f);
    DragTo(0.1f * width);  // a tenth of the screen: Sensitivity / 10
    EXPECT_NEAR(player->DesiredLocalPos.x, 0.4f, 1e-5f);
    DragTo(width);  // the whole width: far past the side
    EXPECT_FLOAT_EQ(player->DesiredLocalPos.x, limit);
    // The clamped value has to be what is stored. The drag to the full width asks for 0.4 + 3.6 =
    // 4.0 and is held at 1.5, so going back 0.4 gives 1.1. Had 4.0 been kept, the target would be
    // 3.6 and still stick to the side.
    DragTo(0.9f * width);  // back a tenth: the target moves back at once
    EXPECT_NEAR(player->DesiredLocalPos.x, limit - 0.4f, 1e-5f);
    DragTo(-5.0f * width);
    EXPECT_FLOAT_EQ(player->DesiredLocalPos.x, -limit);
    DragTo(-5.0f * width, 480.0f + 500.0f);  // vertical motion is ignored
    EXPECT_FLOAT_EQ(player->DesiredLocalPos.x, -limit);
    EXPECT_EQ(player->DesiredLocalPos.y, 0.0f);
    Release();
    EXPECT_FALSE(player->IsDraging);
}

// Each frame covers SideMoveSpeed x the fixed step of the gap, whatever the frame time.
TEST_F(PlayerRun, LateralFollowingUsesTheFixedStepPerFrame) {
    for (const float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f}) {
        SCOPED_TRACE(dt);
        Load("scenes/run.json");
        StartRun();
        const float before = player->Graphics->LocalPosition().x;
        ASSERT_EQ(before, 0.0f);
        // Set directly, without a drag, to give a gap of exactly 1. The first frame covers 0.2 of
        // it and the second 0.2 of the remaining 0.8, reaching 0.36. Scaling by the frame time
        // would give 0.33 on the first frame at 30 frames per second.
        player->DesiredLocalPos = Vector3(1.0f, 0.0f, 0.0f);
        world.Frame(dt);
        EXPECT_NEAR(player->Graphics->LocalPosition().x, 10.0f * 0.02f, 1e-5f);
        world.Frame(dt);
        EXPECT_NEAR(player->Graphics->LocalPosition().x, 0.2f + 0.8f * 0.2f, 1e-5f);
    }
}

TEST_F(PlayerRun, BoostDecaysToOneAndNeverBelow) {
    Load("scenes/run.json");
    StartRun();
    player->Boost();
    EXPECT_FLOAT_EQ(player->SpeedMultiplier, 1.7f);
    EXPECT_TRUE(player->SpeedLines->IsPlaying());
    EXPECT_EQ(Audio::RecordedCount("speed"), 1);
    // Counts fixed steps because the decay is checked against them: 100 steps take 0.3 off. At
    // that rate the whole 0.7 lasts about 234 steps, or 4.7 s, so the 6 s wait further down runs
    // well past the end and shows the factor stopping at exactly 1.
    const auto steps = world.Time().fixedStepCount;
    while (world.Time().fixedStepCount < steps + 100) world.Frame(0.02f);
    EXPECT_NEAR(player->SpeedMultiplier, 1.4f, 1e-4f);
    // Boost sets the factor and does not add to it; adding 0.7 to 1.4 would give 2.1.
    player->Boost();  // however much is left, back to 1.7
    EXPECT_FLOAT_EQ(player->SpeedMultiplier, 1.7f);
    Seconds(6.0f);
    EXPECT_EQ(player->SpeedMultiplier, 1.0f);
}

// A turn ends exactly 90 degrees off: in 0.7 s at factor 1, sooner while boosted.
TEST_F(PlayerRun, TurnLeavesTheHeadingExactlyNinetyDegreesOff) {
    struct Case {
        bool boosted;
        std::vector<bool> turns;
        Vector3 heading;
    };
    const Case cases[] = {
        {false, {true}, kRight},
        {false, {false}, -kRight},
        {false, {true, true}, -kForward},
        {true, {true}, kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns.size() * 10 + c.boosted);
        Load("scenes/run.json");
        StartRun();
        if (c.boosted) player->Boost();
        // Built from the same quarter-turn products as the heading should be, because the rotation
        // is compared exactly, not within a tolerance.
        Quaternion expected = player->GetTransform().Rotation();
        for (bool right : c.turns) {
            expected = expected * AngleAxis(right ? 90.0f : -90.0f, kUp);
            const auto first = world.Time().fixedStepCount;
            player->Turn(right);
            // The step limit keeps a turn that misses the exact rotation from looping forever; the
            // step checks below then fail. A second turn starts only once the first has ended.
            while (player->GetTransform().Rotation() != expected &&
                   world.Time().fixedStepCount < first + 60)
                world.Frame(0.02f);
            // 0.7 s is 35 steps of 0.02 s, and the bounds allow one step either way. A boosted
            // turn has to finish in under 30.
            const auto steps = world.Time().fixedStepCount - first;
            if (c.boosted)
                EXPECT_LT(steps, 30u);
            else
                EXPECT_GE(steps, 34u);
            EXPECT_LE(steps, 36u);
        }
        // Further frames show that a finished turn neither continues nor drifts.
        Frames(10);
        EXPECT_EQ(player->GetTransform().Rotation(), expected);
        EXPECT_NEAR(glm::length(player->GetTransform().Forward() - c.heading), 0.0f, 1e-6f);
    }
}

TEST_F(PlayerRun, GemPlaysItsSoundEvenWhileThrottled) {
    Load("scenes/pickup.json");
    SceneObject* gem = world.Find("Gem");
    ASSERT_NE(gem, nullptr);
    StartRun();
    ASSERT_TRUE(RunUntil([&] { return player->GetTransform().Position().z > 9.0f; }, 3.0f));
    const int gems = UIManager::Instance->RoundCollectedGems;
    // Throttled by hand just before the gem. The pending re-enable is 10 s away, beyond the 2 s
    // allowed for the pickup, so it cannot open the throttle early.
    player->CanPlaySound = false;
    player->Invoke("EnableSound", 10.0f);  // keep it throttled through the gem
    ASSERT_TRUE(RunUntil([&] { return !gem->ActiveSelf(); }, 2.0f));
    EXPECT_EQ(Audio::RecordedCount("gem"), 1);
    EXPECT_EQ(UIManager::Instance->RoundCollectedGems, gems + 1);
    EXPECT_EQ(UIManager::Instance->CurrentGemNum, 1);
    EXPECT_FALSE(player->CanPlaySound);
    // Far shorter than the 10 s set above, so only the pickup can have enabled sound again.
    Seconds(0.1f);  // the gem's own re-enable
    EXPECT_TRUE(player->CanPlaySound);
}

TEST_F(PlayerRun, SpaceKeyAddsFourBoxes) {
    Load("scenes/run.json");
    world.Input().keysPressed.insert("space");
    world.Frame(kFrame);
    // One starting box plus four. The rig stands one unit higher per box, hence the height of 5.
    EXPECT_EQ(player->CurrentStackNum, 5);
    EXPECT_FLOAT_EQ(rig->GetTransform().LocalPosition().y, 5.0f);
}

TEST_F(PlayerRun, ClimbingMovesTheCameraPointToTheFootOfTheStack) {
    Load("scenes/run.json", 3);
    Seconds(0.5f);
    const Vector3 root = player->GetTransform().Position();
    EXPECT_EQ(player->GetCameraPos(), root);
    // Set by hand with no frame in between, so the flag alone changes the answer: height comes
    // from the first box, x and z stay the root's.
    player->IsClimbing = true;
    const Vector3 foot = player->GetCameraPos();
    EXPECT_EQ(foot.x, root.x);
    EXPECT_EQ(foot.z, root.z);
    EXPECT_FLOAT_EQ(foot.y, player->BoxList[0]->Position().y);
}

TEST_F(PlayerRun, TrailTakesTheBoxSkinColour) {
    Load("scenes/run.json");
    const Color colour{0.2f, 0.4f, 0.6f, 1.0f};
    player->SetTrailColor(colour);
    EXPECT_EQ(player->Trail->startColor, colour);
    EXPECT_EQ(player->Trail->endColor, colour);
}

// The remote index picks the rig; one outside the rigs falls back to rig 0.
TEST_F(PlayerRun, CharacterIndexPicksTheRig) {
    struct Case {
        int remote;  // -1: nothing cached, the authored default 0
        int rig;
    };
    // With two rigs, 2 is the first index past the end and -3 lies below the start; both must land
    // on rig 0.
    for (const Case c : {Case{-1, 0}, Case{1, 1}, Case{0, 0}, Case{2, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.remote);
        // A fresh store for each case, opened and filled before Load because the rig is already
        // chosen when Load returns.
        Prefs::OpenInMemory();
        if (c.remote != -1) Prefs::SetInt("remote_character_index", c.remote);
        Load("scenes/run.json");
        ASSERT_EQ(player->PlayerCharacter.size(), 2u);
        EXPECT_EQ(player->PlayerObject.Get(), player->PlayerCharacter[c.rig].Get());
        // The rig that was not picked must be inactive, or two characters would show at once.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(player->PlayerCharacter[i]->Object().ActiveSelf(), i == c.rig);
    }
}

}  // namespace
}  // namespace sr::test
