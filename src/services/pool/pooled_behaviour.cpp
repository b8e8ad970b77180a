/*
 * Ties a pooled copy to its pool: preloading finds the pool by source template, and disabling
 * gives the copy back through OnDestroyEvent.
 */
#include "services/pool/pooled_behaviour.h"

#include "services/pool/pool.h"

namespace sr {

void PooledBehaviour::PreLoad() {
    if (sourceTemplate) Pool::GetPool(GetWorld(), sourceTemplate);
}

void PooledBehaviour::PreLoad(int Count) {
    if (sourceTemplate) Pool::GetPool(GetWorld(), sourceTemplate, Count);
}

void PooledBehaviour::OnDisable() {
    Object().SetActive(false);
    if (OnDestroyEvent) OnDestroyEvent();
}

}  // namespace sr
