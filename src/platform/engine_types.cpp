// One line per engine module; each module's header declares its Register...Types().
#include "platform/engine_types.h"

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace sr {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::Get();  // built-in types (Template)
    RegisterRenderTypes();
    RegisterAnimationTypes();
    RegisterAudioClipLoader(AssetDatabase::Get());
}

void AttachEngineServices(World& world) { PhysicsWorld::Of(world); }

}  // namespace sr
