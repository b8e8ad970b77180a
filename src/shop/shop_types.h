// Registers the shops' components with the type registry, under the names content uses.
#pragma once

namespace sr {

void RegisterShopTypes();  // upgrades

}  // namespace sr
