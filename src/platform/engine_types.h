// Registers the engine's own component and asset types (physics, rendering, animation, ...)
// with the type registry. The apps call it once at start-up, before loading any content.
#pragma once

namespace sr {

class World;

void RegisterEngineTypes();

// Attaches the engine's per-world services (physics, ...) to a new world.
void AttachEngineServices(World& world);

}  // namespace sr
