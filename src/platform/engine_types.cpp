// One line per engine module; each module's header declares its Register...Types().
#include "platform/engine_types.h"

#include "platform/ads.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/remote_config.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace sr {

void RegisterEngineTypes() {
    // Guards the whole body, so a repeat call returns at once. The flag is set before the
    // registrations run, so a call made from inside one of them returns too.
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::Get();  // built-in types (Template)
    RegisterRenderTypes();
    RegisterAnimationTypes();
    RegisterPhysicsTypes();
    RegisterAudioClipLoader(AssetDatabase::Get());
    RegisterAudioSourceType();
    ads::RegisterAdTypes();
    remote::RegisterRemoteConfigTypes();
    RegisterUiTypes();
}

// Keeps no flag, unlike RegisterEngineTypes(): the work belongs to the given world, not to the
// process.
void AttachEngineServices(World& world) {
    PhysicsWorld::Of(world);
    Prefs::Attach(world);
}

}  // namespace sr
