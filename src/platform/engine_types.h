// Registers the engine's own component and asset types (physics, rendering, animation, ...)
// with the type registry. The apps call it once at start-up, before loading any content.
#pragma once

namespace sr {

void RegisterEngineTypes();

}  // namespace sr
