// The preference system of a world: saved progress reaches the disk at the end of every frame in
// which something changed, and when the game is paused or quits.
#include "platform/prefs.h"
#include "platform/scene.h"

namespace sr {
namespace {

class PrefsSystem : public WorldSystem {
  public:
    void EndFrame(World&) override { Prefs::Flush(); }
    void ApplicationPause(World&, bool) override { Prefs::Flush(); }
    void ApplicationQuit(World&) override { Prefs::Flush(); }
};

}  // namespace

void Prefs::Attach(World& world) {
    if (!world.GetSystem<PrefsSystem>()) world.AddSystem(std::make_unique<PrefsSystem>());
}

}  // namespace sr
