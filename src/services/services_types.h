// Registers the services' components and data assets with the type registry, under the names
// content uses.
#pragma once

namespace sr {

void RegisterServicesTypes();  // pool, sound, vibration, remote values, analytics, ads

}  // namespace sr
