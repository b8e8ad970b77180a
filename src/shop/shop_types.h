// Registers the shops' components with the type registry, under the names content uses.
#pragma once

namespace sr {

void RegisterShopTypes();  // the character catalogue, shops and upgrades

}  // namespace sr
