// The one place that wires the game folders' registrations together.
//
// Execution order: the camera rig starts before the controller, so the controller's 50-box
// opening zoom outlives the rig's own reset of its zoom target and the run opens on a wide shot
// that settles onto the real stack at the first pick-up. The UI manager and the controller
// register their instances before the game manager's start-up, which calls both. A scene's copy
// of the services is dropped before any of its services are created when a copy survives.
#include "game/game_types.h"

#include "level/game_manager.h"
#include "level/level_types.h"
#include "platform/log.h"
#include "run/camera_controller.h"
#include "run/player_controller.h"
#include "run/run_types.h"
#include "services/ads/quorvel_ad_manager.h"
#include "services/service_set.h"
#include "services/services_types.h"
#include "shop/shop_types.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"
#include "ui/ui_types.h"

namespace sr {

namespace {
constexpr int kServiceSetOrder = -1000;
constexpr int kCameraOrder = -30;
constexpr int kUIManagerOrder = -20;
constexpr int kPlayerOrder = -10;
constexpr int kGameManagerOrder = 0;
}  // namespace

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterServicesTypes();
    RegisterRunTypes();
    RegisterUITypes();
    RegisterLevelTypes();
    RegisterShopTypes();

    auto& r = TypeRegistry::Get();
    r.Of<ServiceSet>().executionOrder = kServiceSetOrder;
    r.Of<CameraController>().executionOrder = kCameraOrder;
    r.Of<UIManager>().executionOrder = kUIManagerOrder;
    r.Of<PlayerController>().executionOrder = kPlayerOrder;
    r.Of<GameManager>().executionOrder = kGameManagerOrder;

    // The ad front tells the player through the interface's toast; a scene without one (a
    // service test, a bare track) says it in the log as the front itself would.
    QuorvelAdManager::AdNotReadyNotice = [] {
        if (Toast* toast = Toast::instance.Get(); toast && !toast->Object().IsDestroyed())
            toast->SetData(ToastEnum::adNotReady);
        else
            Log::Info(">>> Toast adNotReady");
    };
}

}  // namespace sr
