// Registers every game component and data asset type with the type registry, so content can
// name them. The apps call it once, after RegisterEngineTypes().
#pragma once

namespace sr {

void RegisterGameTypes();

// One per area; each is defined beside the types it registers.
void RegisterRunTypes();    // src/run: controller, box stack, character, camera; managers they call
void RegisterTrackTypes();  // src/run: track pieces
void RegisterServiceTypes();  // src/services: pool, sound events

}  // namespace sr
