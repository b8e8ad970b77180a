// Registers the level flow's components (game manager, boot loader) under their content names.
#pragma once

namespace sr {

void RegisterLevelTypes();

}  // namespace sr
