// PlayerController: start-up, steering, forward motion, trigger dispatch, boost, turning, the
// two ends of a run, the sound throttle, the camera point, and the box stack.
//
// [SECTION] Handlers
// [SECTION] Run operations
// [SECTION] Box stack
#include "run/player_controller.h"

#include <algorithm>
#include <string>

#include "level/game_manager.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "run/box.h"
#include "run/camera_controller.h"
#include "run/finish_step.h"
#include "run/magnet.h"
#include "run/player_anim.h"
#include "services/remote/remote_integer.h"
#include "services/sound/hyper_audio_event.h"
#include "shop/cube_upgrade.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {
constexpr float kBoostMultiplier = 1.7f;
// From 1.7 back to 1 at this rate takes 0.7 / 0.15, about 4.7 seconds.
constexpr float kBoostDecayPerSecond = 0.15f;
constexpr float kTurnDuration = 0.7f;
constexpr float kSoundThrottleSeconds = 0.05f;
constexpr float kDeathPush = 10.0f;
constexpr float kWinPanelDelay = 0.5f;
constexpr float kLosePanelDelay = 1.0f;
constexpr int kOpeningZoomBoxes = 50;
}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Handlers
// ---------------------------------------------------------------------------------------------

void PlayerController::Awake() {
    Instance = SelfRefAs<PlayerController>();
    BoxList.clear();
}

void PlayerController::OnEnable() {
    StartRoutine(_KeepColumn());
}

void PlayerController::Start() {
    // An index outside the rigs falls back to rig 0, so a bad remote value still gives a run.
    const int rigCount = static_cast<int>(PlayerCharacter.size());
    int chosen = -1;
    for (int i = 0; i < rigCount; ++i) {
        const int index = CharacterIndex ? CharacterIndex->Value() : 0;
        if (i == index) chosen = i;
    }
    if (chosen < 0 && rigCount > 0) chosen = 0;
    for (int i = 0; i < rigCount; ++i) {
        if (!PlayerCharacter[i]) continue;
        PlayerCharacter[i]->Object().SetActive(i == chosen);
        if (i == chosen) PlayerObject = PlayerCharacter[i];
    }

    if (PlayerObject) PlayerObject->RagdollPlayer(false);
    SpeedMultiplier = 0.0f;
    CanPlaySound = true;
    SideMax = SideMax - 0.5f * BoxSize;
    // With no character meshes authored the rig keeps the body it was built with.
    if (UIManager::Instance)
        if (auto mesh = UIManager::Instance->GetPlayerMesh()) SetCharacterMesh(mesh);

    if (StackLayer >= 0) {
        PhysicsWorld& physics = Physics::Attach(GetWorld());
        physics.SetLayersCollide(StackLayer, StackLayer, false);
        for (int layer = 0; layer < 32; ++layer)
            if (StackIgnores.Contains(layer)) physics.SetLayersCollide(StackLayer, layer, false);
    }
    const int startBoxes = CubeUpgrade::currentLevel();
    for (int i = 0; i < startBoxes && BoxTemplate; ++i)
        if (SceneObject* box = GetWorld().Instantiate(*BoxTemplate))
            AddBox(box->GetTransform(), false);

    DesiredLocalPos = Vector3(0.0f);
    if (CameraController::Instance) CameraController::Instance->SetZoomOut(kOpeningZoomBoxes);
}

void PlayerController::Update() {
    const InputState& input = GetWorld().Input();
    // A press made while the factor is still 0 starts no drag, and moving that finger later does
    // not steer until it is pressed again.
    if (input.pointerDown && SpeedMultiplier != 0.0f) {
        IsDraging = true;
        DragPrePoint = ToViewport(Vector3(input.pointerPosition, 0.0f));
    }
    if (IsDraging && input.pointerHeld) {
        const Vector3 p = ToViewport(Vector3(input.pointerPosition, 0.0f));
        // Only the movement since the last frame counts, not where the finger is: a quarter of the
        // screen width at Sensitivity 8 shifts the target by 2 units.
        DesiredLocalPos.x += (p.x - DragPrePoint.x) * Sensitivity;
        // Clamped every frame so dragging past a side builds up no overshoot.
        DesiredLocalPos = Vector3(std::clamp(DesiredLocalPos.x, -SideMax, SideMax), 0.0f, 0.0f);
        DragPrePoint = p;
    }
    // Closes a fixed share of the remaining gap each frame. With SideMoveSpeed 10 and a step of
    // 0.02 the share is 0.2, so a gap of 1 shrinks to 0.8, then 0.64. A win sets IsDead too, so
    // steering stops at either end of a run.
    if (!IsDancing && !IsDead && Graphics) {
        // The fixed step length, not the frame time: a higher frame rate follows faster.
        const float t = Clamp01(SideMoveSpeed * FixedStepLength());
        Graphics->SetLocalPosition(Lerp(Graphics->LocalPosition(), DesiredLocalPos, t));
    }
    if (IsDraging && input.pointerUp) IsDraging = false;
    if (input.KeyPressed("space"))
        for (int i = 0; i < 4; ++i) AddOne();
}

void PlayerController::FixedUpdate() {
    const float step = FixedStepLength();
    if (IsDancing) GetTransform().Rotate(kUp, RotateSpeed * step);
    if (IsDead) return;
    if (SpeedMultiplier > 1.0f)
        SpeedMultiplier = std::max(SpeedMultiplier - kBoostDecayPerSecond * step, 1.0f);
    GetTransform().Translate(GetTransform().Forward() * FrwdMoveSpeed * SpeedMultiplier * step);
}

// Sorts by the other object's tag. What is taken loses its tag or is switched off (boxes and
// magnets become "Respawn", gems go inactive), so a later entry does not count it again.
void PlayerController::OnTriggerEnter(Collider& other) {
    SceneObject& object = other.Object();
    if (object.CompareTag("Collectible")) {
        if (Box* box = object.GetComponent<Box>()) box->Collect();
        AddBox(object.GetTransform(), true);
    }
    if (object.CompareTag("Gem")) {
        Trace::Event("gem", {{"name", object.Name()}});
        if (GameManager::Instance) GameManager::Instance->Vibrate();
        PlaySound(GemCollect_sfx);
        object.SetActive(false);
        const Vector3 gemPos = object.GetTransform().Position();
        if (UIManager::Instance) UIManager::Instance->CollectGem(gemPos);
        GemCollectPS.Play(gemPos, 0.5f, true);
    }
    if (object.CompareTag("Speed")) Boost();
    if (object.CompareTag("Magnet")) {
        if (Magnet* magnet = object.GetComponent<Magnet>()) {
            object.SetTag("Respawn");  // taken once
            if (Graphics) magnet->Activate(*Graphics);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Run operations
// ---------------------------------------------------------------------------------------------

void PlayerController::StartMoving() {
    SpeedMultiplier = 1.0f;
}

void PlayerController::SetCharacterMesh(const std::shared_ptr<Mesh>& NewMesh) {
    if (PlayerObject) PlayerObject->SetCharacterMesh(NewMesh);
}

// Plays whatever CanPlaySound says; the box methods test the flag before calling. A gem is
// therefore heard even within the pause, and its sound holds box sounds back for 0.05 seconds.
void PlayerController::PlaySound(const std::shared_ptr<HyperAudioEvent>& sfx) {
    if (sfx) sfx->PlayClip();
    CanPlaySound = false;
    Invoke("EnableSound", kSoundThrottleSeconds);
}

void PlayerController::EnableSound() {
    CanPlaySound = true;
}

void PlayerController::Boost() {
    if (SpeedUp_sfx) SpeedUp_sfx->PlayClip();
    // Set, not multiplied: a second pad taken at 1.3 goes back to 1.7, so boosts do not pile up.
    SpeedMultiplier = kBoostMultiplier;
    Trace::Event("boost", {{"speed", SpeedMultiplier}});
    if (SpeedLines) SpeedLines->Play();
}

void PlayerController::Turn(bool Right) {
    StartRoutine(_Turn(Right));
}

// Turns the root while FixedUpdate goes on moving it along its changing forward axis, which bends
// the path into an arc. Both are scaled by SpeedMultiplier, so a boosted turn is quicker but keeps
// its shape: with a step of 0.02, a factor of 1 needs about 35 steps and a steady 1.7 about 21. A
// factor of 0 would hold the turn where it is.
Routine PlayerController::_Turn(bool Right) {
    float elapsed = 0.0f;
    const float duration = kTurnDuration;
    const Quaternion startRotation = GetTransform().Rotation();
    const Quaternion endRotation = startRotation * AngleAxis(Right ? 90.0f : -90.0f, kUp);
    const NextFixedStep nextStep;
    Trace::Event("turn_start", {{"right", Right}});
    while (elapsed < duration) {
        elapsed = std::min(elapsed + FixedStepLength() * SpeedMultiplier, duration);
        GetTransform().SetRotation(Nlerp(startRotation, endRotation, elapsed / duration));
        co_await nextStep;
    }
    // Written outright, so the next straight starts from the full quarter turn and not from an
    // interpolated value.
    GetTransform().SetRotation(endRotation);
    Trace::Event("turn_end", {{"right", Right}});
}

// Ends the run as won. IsDead goes up first to stop travel and steering, then the step under the
// character decides the reward. With no rig, no hit or no FinishStep on the collider hit, the
// multiplier stays 1.
void PlayerController::Win() {
    IsDead = true;
    int multiplier = 1;
    if (PlayerObject) {
        const Vector3 origin = PlayerObject->GetTransform().Position();
        if (auto hit = Physics::Raycast(GetWorld(), origin, -kUp, kInfiniteDistance, GroundHitable))
            if (hit->collider)
                if (auto* step = hit->collider->GetComponent<FinishStep>())
                    multiplier = step->Multiplier;
    }
    Trace::Event("win", {{"multiplier", multiplier}});
    IsDancing = true;
    if (PlayerObject) {
        if (PlayerObject->Anim)
            PlayerObject->Anim->Play("Dance_" + std::to_string(Random::Range(1, 3)));
        PlayerObject->PlayParticle();
    }
    if (UIManager::Instance) UIManager::Instance->OpenWinPanel(multiplier, kWinPanelDelay);
    if (CameraController::Instance) CameraController::Instance->FinalRotate();
    // The root goes on spinning; once detached, the stack and the rig under Graphics are not swung
    // round with it.
    if (Graphics) Graphics->DetachFromParent();
}

// Ends the run as lost. The rig leaves the stack before it is pushed, so that it falls on its own,
// and its constraints come off first so that no locked axis holds back the throw. RagdollPlayer
// then hands the body over to its limbs.
void PlayerController::Death() {
    IsDead = true;
    Trace::Event("death", {{"stack", CurrentStackNum}});
    if (PlayerObject) {
        PlayerObject->GetTransform().DetachFromParent();
        if (PlayerObject->rb) {
            PlayerObject->rb->SetConstraints(RigidbodyConstraints::None);
            PlayerObject->rb->AddVelocityChange(GetTransform().Forward() * kDeathPush);
        }
        PlayerObject->RagdollPlayer(true);
    }
    if (UIManager::Instance) UIManager::Instance->Invoke("OpenLosePanel", kLosePanelDelay);
}

void PlayerController::SetTrailColor(const Color& Col) {
    if (!Trail) return;
    Trail->startColor = Col;
    Trail->endColor = Col;
}

Vector3 PlayerController::GetCameraPos() const {
    // On the climb boxes are left behind on the steps, so the height of the lowest one left shows
    // how far up the stack is; the root's own height does not change.
    if (IsClimbing) return GetLowestPoint();
    return GetTransform().Position();
}

Vector3 PlayerController::ToViewport(const Vector3& ScreenPos) const {
    const InputState& input = GetWorld().Input();
    // Dividing by the screen size makes steering independent of resolution: 270 pixels on a screen
    // 1080 wide is 0.25.
    return Vector3(ScreenPos.x / static_cast<float>(input.screenWidth),
                   ScreenPos.y / static_cast<float>(input.screenHeight), ScreenPos.z);
}

float PlayerController::FixedStepLength() const {
    return GetWorld().Time().fixedDeltaTime;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Box stack
// ---------------------------------------------------------------------------------------------

bool PlayerController::InStack(const Transform& box) const {
    return std::any_of(BoxList.begin(), BoxList.end(),
                       [&](const Ref<Transform>& b) { return b.Get() == &box; });
}

void PlayerController::AddBox(Transform& Box, bool play) {
    if (InStack(Box)) return;
    BoxList.push_back(Box.Object().TransformRef());
    Box.SetParent(Graphics.Get(), true);
    Box.SetLocalRotation(IdentityRotation());
    Box.SetLocalPosition(Vector3(0.0f, BoxSize * static_cast<float>(CurrentStackNum), 0.0f));
    if (auto* box = Box.Object().GetComponent<sr::Box>()) box->JoinColumn(StackLayer);
    Box.Object().SetTag("Respawn");
    CurrentStackNum += 1;
    if (play)
        Trace::Event("box_picked", {{"name", Box.Object().Name()}, {"stack", CurrentStackNum}});
    if (PlayerObject) {
        PlayerObject->GetTransform().SetLocalPosition(
            Vector3(0.0f, BoxSize * static_cast<float>(CurrentStackNum), 0.0f));
        PlayerObject->Jump();
    }
    if (CameraController::Instance) CameraController::Instance->SetZoomOut(CurrentStackNum);
    SetCubesPos();
    if (CanPlaySound && play) PlaySound(CubeCollect_sfx);
    if (play && GameManager::Instance) GameManager::Instance->Vibrate();
}

void PlayerController::AddOne() {
    if (!BoxTemplate) return;
    if (SceneObject* box = GetWorld().Instantiate(*BoxTemplate)) AddBox(box->GetTransform(), true);
}

void PlayerController::DropBox(Transform& box, Collider& col, const Vector3& normal) {
    // One box can report several contacts; after the first has removed it, the rest end here.
    if (!InStack(box)) return;
    if (!IsDead)
        Trace::Event("box_knocked", {{"collider", col.Object().Name()},
                                     {"tag", col.Object().Tag()},
                                     {"normal", Trace::Of(normal)},
                                     {"stack", CurrentStackNum}});
    const bool finish = col.Object().CompareTag("Finish");
    // Set before the last-box test, so the camera follows the stack's foot even if this hit wins
    // the run. Nothing in this class clears it again.
    if (finish) IsClimbing = true;
    if (CurrentStackNum == 1) {
        // The last box stays under the character: the run ends instead.
        if (finish)
            Win();
        else
            Death();
        return;
    }
    // The box may come from anywhere in the column. Those above are not moved here; they fall into
    // the gap by physics. BoxList and CurrentStackNum have to change together, since AddBox takes
    // the next height from the count.
    std::erase_if(BoxList, [&](const Ref<Transform>& b) { return b.Get() == &box; });
    box.DetachFromParent();
    if (auto* b = box.Object().GetComponent<Box>()) b->LeaveColumn();
    CurrentStackNum -= 1;
    if (CameraController::Instance) CameraController::Instance->SetZoomOut(CurrentStackNum);
    if (CanPlaySound) PlaySound(BoxDrop_sfx);
}

// Puts each box at its list index times BoxSize and stops it, so speed gathered in a fall does not
// drive it into the box below.
void PlayerController::SetCubesPos() {
    for (std::size_t i = 0; i < BoxList.size(); ++i) {
        Transform* box = BoxList[i].Get();
        if (!box) continue;
        box->SetLocalPosition(Vector3(0.0f, static_cast<float>(i) * BoxSize, 0.0f));
        if (auto* body = box->Object().GetComponent<Rigidbody>()) body->SetVelocity(Vector3(0.0f));
    }
}

Routine PlayerController::_KeepColumn() {
    // Fixed-step routines resume after the physics step and its enters.
    const NextFixedStep nextStep;
    for (;;) {
        co_await nextStep;
        KeepColumn();
    }
}

// The stacked boxes do not collide with each other (StackLayer never meets itself), so this
// rule holds the column, after every physics step, when the step has put the bottom box where
// its floor holds it: a box that fell into the box under it is put back on top of it and falls
// no faster than it. Gaps are left alone, so boxes still drop into the place of a box knocked
// off, and the column falls as a whole when its bottom box loses the floor. The character
// stands on the top box by the same rule (its layer need not meet the stack's), so a landing
// ends exactly on the box, and neither a landing nor its weight sinks the top box.
void PlayerController::KeepColumn() {
    const Transform* below = nullptr;
    Rigidbody* belowBody = nullptr;
    auto keep = [&](Transform& t, Rigidbody* body) {
        if (below && body && belowBody) {
            const float floor = below->LocalPosition().y + BoxSize;
            Vector3 local = t.LocalPosition();
            if (local.y < floor) {
                local.y = floor;
                t.SetLocalPosition(local);
                Vector3 v = body->Velocity();
                v.y = std::max(v.y, belowBody->Velocity().y);
                body->SetVelocity(v);
            }
        }
        below = &t;
        belowBody = body;
    };
    for (const Ref<Transform>& ref : BoxList)
        if (Transform* box = ref.Get()) keep(*box, box->Object().GetComponent<Rigidbody>());
    // The character until it dies (it leaves Graphics then).
    if (PlayerObject && Graphics && PlayerObject->GetTransform().Parent() == Graphics.Get())
        keep(PlayerObject->GetTransform(), PlayerObject->rb.Get());
}

// The root's x and z with the height of the bottom box, or of the character when there is no such
// box, or of the root when there is neither.
Vector3 PlayerController::GetLowestPoint() const {
    Vector3 point = GetTransform().Position();
    if (!BoxList.empty() && BoxList.front())
        point.y = BoxList.front()->Position().y;
    else if (PlayerObject)
        point.y = PlayerObject->GetTransform().Position().y;
    return point;
}

}  // namespace sr
