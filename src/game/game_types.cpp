#include "game/game_types.h"

#include "level/level_types.h"

namespace sr {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterServiceTypes();
    RegisterRunTypes();
    RegisterTrackTypes();
    RegisterLevelTypes();
}

}  // namespace sr
