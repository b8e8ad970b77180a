// Registers the run's components with the type registry, under the names content uses.
#pragma once

namespace sr {

void RegisterRunTypes();  // controller and box stack, character rig, camera rig, track pieces

}  // namespace sr
