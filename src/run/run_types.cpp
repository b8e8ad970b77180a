// Registers the run's components: the controller and its box stack, the character rig, the
// camera rig and the track pieces.
#include "run/run_types.h"

#include "run/box.h"
#include "run/camera_controller.h"
#include "run/check_point.h"
#include "run/finish_step.h"
#include "run/magnet.h"
#include "run/moving_obstacle.h"
#include "run/player_anim.h"
#include "run/player_controller.h"
#include "run/progress_end.h"
#include "run/turn_point.h"
#include "services/remote/remote_integer.h"
#include "services/sound/hyper_audio_event.h"

namespace sr {

// Binds string names to the run's component classes, their authored fields and some of their
// methods, all in the one shared type registry. Most registrations pass a lambda that fills a
// TypeBuilder: Field pairs a key with a member pointer, FieldFn with a custom reader, and Call
// pairs a name with a method. The keys are plain strings, so renaming a C++ member leaves its key
// as it was. Run-time state such as BoxList or IsDead has no key and starts from the class
// defaults.
void RegisterRunTypes() {
    auto& r = TypeRegistry::Get();

    r.Register<PlayerController>("PlayerController", [](TypeBuilder<PlayerController>& t) {
        using P = PlayerController;
        // BoxSize defaults to 0, which would put every stacked box at the same height; at 0.5 the
        // third box sits at local y 1.0. SideMax is entered as the full half-width, since Start
        // takes half a box off: 3 with a BoxSize of 1 leaves 2.5.
        t.Field("BoxSize", &P::BoxSize)
            .Field("FrwdMoveSpeed", &P::FrwdMoveSpeed)
            .Field("SideMoveSpeed", &P::SideMoveSpeed)
            .Field("Sensitivity", &P::Sensitivity)
            .Field("SideMax", &P::SideMax)
            .Field("RotateSpeed", &P::RotateSpeed)
            .Field("GemCollectPS", &P::GemCollectPS)
            .Field("SpeedLines", &P::SpeedLines)
            .Field("BoxTemplate", &P::BoxTemplate)
            .Field("PlayerCharacter", &P::PlayerCharacter)
            .Field("Trail", &P::Trail)
            .Field("Graphics", &P::Graphics)
            .Field("GroundHitable", &P::GroundHitable)
            .Field("CubeCollect_sfx", &P::CubeCollect_sfx)
            .Field("BoxDrop_sfx", &P::BoxDrop_sfx)
            .Field("GemCollect_sfx", &P::GemCollect_sfx)
            .Field("SpeedUp_sfx", &P::SpeedUp_sfx)
            .Field("CharacterIndex", &P::CharacterIndex)
            .FieldFn("StackLayer",
                     [](P& p, const Json& j, ReadContext& ctx) {
                         int layer = -1;
                         ReadValue(j, layer, ctx);
                         // Start walks layers 0 to 31 and treats a negative StackLayer as no stack
                         // layer, so 31 and -1 pass here while 32 and -2 fail.
                         if (layer < -1 || layer > 31)
                             ctx.Fail("StackLayer must be a layer in 0..31, or -1 for none");
                         p.StackLayer = layer;
                     })
            .Field("StackIgnores", &P::StackIgnores)
            .Call("StartMoving", &P::StartMoving)
            .Call("EnableSound", &P::EnableSound)
            .Call("Boost", &P::Boost)
            .Call("Win", &P::Win)
            .Call("Death", &P::Death)
            .Call("AddOne", &P::AddOne)
            .Call("SetCubesPos", &P::SetCubesPos);
    });

    r.Register<Box>("Box", [](TypeBuilder<Box>& t) {
        // The controller looks this component up when a box is picked up, stacked or dropped; an
        // object without it is still stacked, but skips those steps.
        t.Field("MoveDuration", &Box::MoveDuration)
            .Field("PS", &Box::PS)
            .Call("Collect", &Box::Collect)
            .Call("GoToPlayer", &Box::GoToPlayer)
            .Call("DestroyBox", &Box::DestroyBox);
    });

    r.Register<PlayerAnim>("PlayerAnim", [](TypeBuilder<PlayerAnim>& t) {
        // The order of PlayerMats matters: for two of the meshes SetCharacterMesh turns {A, B}
        // into {B, A}. The "_jump" entry matches the string that Jump hands to Invoke. Anim and rb
        // have no key because Awake takes them from the rig's own object.
        t.Field("Ragdoll", &PlayerAnim::Ragdoll)
            .Field("GemPS", &PlayerAnim::GemPS)
            .Field("meshRenderer", &PlayerAnim::meshRenderer)
            .Field("PlayerMats", &PlayerAnim::PlayerMats)
            .Field("GroundLayer", &PlayerAnim::GroundLayer)
            .Field("MaxLength", &PlayerAnim::MaxLength)
            .Call("Jump", &PlayerAnim::Jump)
            .Call("_jump", &PlayerAnim::_jump)
            .Call("PlayParticle", &PlayerAnim::PlayParticle);
    });

    r.Register<CameraController>("CameraController", [](TypeBuilder<CameraController>& t) {
        using C = CameraController;
        t.Field("Target", &C::Target)
            .Field("CameraLightSource", &C::CameraLightSource)
            .Field("Cam", &C::Cam)
            .Field("ZoomOutAmount", &C::ZoomOutAmount)
            .Field("ZoomMax", &C::ZoomMax)
            .Field("LerpSpeed", &C::LerpSpeed)
            .Field("YSpeed", &C::YSpeed)
            .Field("RotateLerpSpeed", &C::RotateLerpSpeed)
            .Call("FinalRotate", &C::FinalRotate)
            .Required({"Target", "CameraLightSource", "Cam"});
    });

    // Track pieces.
    r.Register<MovingObstacle>("MovingObstacle", [](TypeBuilder<MovingObstacle>& t) {
        // StartPos, EndPos, time and Duration are working state and get no key.
        t.Field("Speed", &MovingObstacle::Speed)
            .Field("Length", &MovingObstacle::Length)
            .Field("Offset", &MovingObstacle::Offset)
            .Field("Right", &MovingObstacle::Right);
    });
    r.Register<Magnet>("Magnet", [](TypeBuilder<Magnet>& t) {
        // Activate needs the transform to attach to, so the controller calls it directly with
        // Graphics; Deactive takes no argument and can be bound by name.
        t.Field("Duration", &Magnet::Duration)
            .Field("Col", &Magnet::Col)
            .Field("MagnetObj", &Magnet::MagnetObj)
            .Field("PS", &Magnet::PS)
            .Call("Deactive", &Magnet::Deactive);
    });
    r.Register<TurnPoint>("TurnPoint", [](TypeBuilder<TurnPoint>& t) {
        t.Field("IsToRight", &TurnPoint::IsToRight);
    });
    r.Register<CheckPoint>("CheckPoint", [](TypeBuilder<CheckPoint>& t) {
        t.Field("Confetti", &CheckPoint::Confetti).Field("AudioEvent", &CheckPoint::AudioEvent);
    });
    // No builder is passed, as the class declares no data of its own.
    r.Register<ProgressEnd>("ProgressEnd");
    r.Register<FinishStep>("FinishStep", [](TypeBuilder<FinishStep>& t) {
        // A step left at the default of 1 scores the same as a win whose probe finds no step.
        t.Field("Multiplier", &FinishStep::Multiplier);
    });
}

}  // namespace sr
