// Registers the run's components (controller and box stack, character rig, camera rig) and the
// pieces of the managers and services they call, under the names content uses.
//
// Execution order: the camera rig starts before the controller, so the controller's 50-box
// opening zoom outlives the rig's own reset of its zoom target and the run opens on a wide shot
// that settles onto the real stack at the first pick-up. The UI manager and the controller
// register their instances before the game manager's start-up, which calls both.
#include "game/game_types.h"
#include "run/box.h"
#include "run/camera_controller.h"
#include "run/player_anim.h"
#include "run/player_controller.h"
#include "services/remote/remote_integer.h"
#include "services/sound/hyper_audio_event.h"
#include "services/vibration/vibration.h"
#include "shop/cube_upgrade.h"
#include "ui/ui_manager.h"

namespace sr {

namespace {
constexpr int kCameraOrder = -30;
constexpr int kUIManagerOrder = -20;
constexpr int kPlayerOrder = -10;
}  // namespace

void RegisterRunTypes() {
    auto& r = TypeRegistry::Get();

    r.Register<PlayerController>("PlayerController", [](TypeBuilder<PlayerController>& t) {
        using P = PlayerController;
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
            .Call("StartMoving", &P::StartMoving)
            .Call("EnableSound", &P::EnableSound)
            .Call("Boost", &P::Boost)
            .Call("Win", &P::Win)
            .Call("Death", &P::Death)
            .Call("AddOne", &P::AddOne)
            .Call("SetCubesPos", &P::SetCubesPos)
            .Order(kPlayerOrder);
    });

    r.Register<Box>("Box", [](TypeBuilder<Box>& t) {
        t.Field("MoveDuration", &Box::MoveDuration)
            .Field("PS", &Box::PS)
            .Call("Collect", &Box::Collect)
            .Call("GoToPlayer", &Box::GoToPlayer)
            .Call("DestroyBox", &Box::DestroyBox);
    });

    r.Register<PlayerAnim>("PlayerAnim", [](TypeBuilder<PlayerAnim>& t) {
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
            .Order(kCameraOrder);
    });

    r.Register<UIManager>("UIManager", [](TypeBuilder<UIManager>& t) {
        t.Field("StartMenu", &UIManager::StartMenu)
            .Field("GameMenu", &UIManager::GameMenu)
            .Field("LosePanel", &UIManager::LosePanel)
            .Field("LevelBar", &UIManager::LevelBar)
            .Field("CharacterMeshes", &UIManager::CharacterMeshes)
            .Call("OnScreenTouch", &UIManager::OnScreenTouch)
            .Call("FinishProgressBar", &UIManager::FinishProgressBar)
            .Call("_OpenWinPanel", &UIManager::_OpenWinPanel)
            .Call("OpenLosePanel", &UIManager::OpenLosePanel)
            .Call("RestartScene", &UIManager::RestartScene)
            .Call("LoadNextLevel", &UIManager::LoadNextLevel)
            .Order(kUIManagerOrder);
    });

    r.Register<CubeUpgrade>("CubeUpgrade", [](TypeBuilder<CubeUpgrade>& t) {
        t.Field("UpgradeCost", &CubeUpgrade::UpgradeCost);
    });

    r.Register<Vibration>("Vibration");

    r.Register<RemoteInteger>("RemoteInteger", [](TypeBuilder<RemoteInteger>& t) {
        t.Field("remoteKey", &RemoteInteger::remoteKey)
            .Field("defaultValue", &RemoteInteger::defaultValue);
    });
}

}  // namespace sr
