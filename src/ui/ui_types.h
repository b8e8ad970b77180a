// Registers the interface's components with the type registry, under the names content uses.
#pragma once

namespace sr {

void RegisterUITypes();  // the UI manager, indicators, panels, toasts, settings and overlays

}  // namespace sr
