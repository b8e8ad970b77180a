/*
 * Keeps the first set alive across scene loads; a later one destroys its object without touching
 * Instance.
 */
#include "services/service_set.h"

namespace sr {

void ServiceSet::Awake() {
    if (ServiceSet* kept = Instance.Get(); kept && kept != this && !kept->IsDestroyed()) {
        GetWorld().Destroy(Object());
        return;
    }
    Instance = SelfRefAs<ServiceSet>();
    GetWorld().DontDestroyOnLoad(Object());
}

}  // namespace sr
