// The spine of a run: the scene object that travels along the track. It waits for the first
// touch, then moves forward every fixed step, follows the finger sideways, dispatches the
// triggers it runs into (boxes, gems, speed pads, magnets), turns at turn points and ends the run
// in a win or a death. It also owns the box stack (BoxList, bottom first) and its operations.
//
// Scene set-up: the root carries this component and never moves sideways or changes height;
// `Graphics` is a child whose local x is the steering offset and which parents the stacked boxes
// and the character rigs of `PlayerCharacter`.
#pragma once

#include <memory>
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "services/pool/particle_pool.h"

namespace sr {

class PlayerAnim;
class HyperAudioEvent;
class RemoteInteger;

class PlayerController : public Component {
  public:
    static inline Ref<PlayerController> Instance;  // the live controller of the level scene

    // --- authored
    float BoxSize = 0.0f;        // height of one box; boxes stand BoxSize apart
    float FrwdMoveSpeed = 0.0f;  // world units per second at speed factor 1
    float SideMoveSpeed = 0.0f;  // per frame the stack covers SideMoveSpeed x fixed step of the gap
    float Sensitivity = 0.0f;    // lateral units per full screen width of drag
    float SideMax = 0.0f;        // half-width of the lateral range; start-up takes half a box off
    float RotateSpeed = 0.0f;    // degrees per second of the victory spin
    ParticlePoolTemplate GemCollectPS;             // pooled effect where a gem is picked up
    Ref<ParticleSystem> SpeedLines;                // started by a boost
    std::shared_ptr<Template> BoxTemplate;         // new stack boxes are made from it
    std::vector<Ref<PlayerAnim>> PlayerCharacter;  // the rigs; exactly one is active in a run
    Ref<TrailRenderer> Trail;
    Ref<Transform> Graphics;  // the steered holder of the stack and the character
    LayerMask GroundHitable;  // what the win's downward probe hits
    std::shared_ptr<HyperAudioEvent> CubeCollect_sfx;
    std::shared_ptr<HyperAudioEvent> BoxDrop_sfx;
    std::shared_ptr<HyperAudioEvent> GemCollect_sfx;
    std::shared_ptr<HyperAudioEvent> SpeedUp_sfx;
    std::shared_ptr<RemoteInteger> CharacterIndex;  // which rig to use
    // The layer stacked boxes are moved to, which the start-up tells the physics never meets
    // itself: the column's boxes do not collide with each other, KeepColumn holds them up.
    // -1 leaves boxes on their own layers.
    int StackLayer = -1;
    // Further layers the stack layer never meets: the character's and the player's trigger,
    // which need nothing of the stacked boxes (KeepColumn stands the character on the top box).
    LayerMask StackIgnores;

    // --- run time
    bool CanPlaySound = true;      // box sounds are skipped while false
    Ref<PlayerAnim> PlayerObject;  // the active rig
    int CurrentStackNum = 0;
    float SpeedMultiplier = 0.0f;  // 0 waiting, 1 running, 1.7 after a boost fading back to 1
    bool IsDraging = false;
    bool IsClimbing = false;        // the finish climb began: the camera follows the stack's foot
    bool IsDead = false;            // the run is over (won or lost)
    bool IsDancing = false;         // won: the root spins
    Vector3 DragPrePoint{0.0f};     // last pointer position in viewport units
    Vector3 DesiredLocalPos{0.0f};  // steering target for Graphics' local position
    std::vector<Ref<Transform>> BoxList;  // the stack, bottom first

    // --- handlers
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    // --- run
    [[nodiscard]] float CurrentSpeed() const { return FrwdMoveSpeed * SpeedMultiplier; }
    void StartMoving();
    void SetCharacterMesh(const std::shared_ptr<Mesh>& NewMesh);
    void PlaySound(const std::shared_ptr<HyperAudioEvent>& sfx);
    void EnableSound();
    void Boost();
    void Turn(bool Right);
    // The 90-degree turn, resumed once per fixed step; turn points start it directly.
    Routine _Turn(bool Right);
    void Win();
    void Death();
    void SetTrailColor(const Color& Col);
    [[nodiscard]] Vector3 GetCameraPos() const;
    [[nodiscard]] Vector3 ToViewport(const Vector3& ScreenPos) const;

    // --- box stack
    void AddBox(Transform& Box, bool play);
    void AddOne();
    // `normal`: the contact normal of the hit, for the trace.
    void DropBox(Transform& box, Collider& col, const Vector3& normal = Vector3(0.0f));
    void SetCubesPos();
    [[nodiscard]] Vector3 GetLowestPoint() const;

  private:
    [[nodiscard]] float FixedStepLength() const;
    [[nodiscard]] bool InStack(const Transform& box) const;
    // After every physics step, for as long as the controller is enabled.
    Routine _KeepColumn();
    void KeepColumn();
};

}  // namespace sr
