// Registers the services' components and data assets with the type registry, under the names
// content uses.
#pragma once

namespace sr {

void RegisterServicesTypes();  // pool, sound events, vibration, remote values

}  // namespace sr
