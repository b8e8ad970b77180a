// Placeholder until the types of this area exist; replace freely.
#include "game/game_types.h"

namespace sr {

void RegisterTrackTypes() {}

}  // namespace sr
