// Registers every game component and data asset type with the type registry, so content can
// name them. The apps call it once, after RegisterEngineTypes().
#pragma once

namespace sr {

// Calls each folder's Register...Types() (declared in its own <folder>_types.h) and sets the
// execution orders that tie the folders' managers together.
void RegisterGameTypes();

}  // namespace sr
