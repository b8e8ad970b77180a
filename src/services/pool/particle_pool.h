// A pooled particle effect. Unlike a plain pooled copy it goes back to its pool by Finish(),
// still active, so the particles already emitted play out.
#pragma once

#include "platform/render.h"
#include "services/pool/pool.h"
#include "services/pool/pooled_behaviour.h"
#include "services/pool/pooled_template.h"

namespace sr {

class ParticlePool : public PooledBehaviour {
  public:
    Ref<ParticleSystem> Particle;
    float ParticleDuration = 1.0f;  // seconds from a counted play to the return to the pool
    Ref<Pool> pool;                 // the pool this copy belongs to

    // A new copy enters the pool at once, while still active.
    void ObjectInitiated() override;
    // Deactivating a particle copy returns nothing; Finish() does.
    void OnDisable() override {}

    void PlayOneTimeUse();
    void CountDown();
    void Finish();
    void Attach(Transform& target);
    void SetForward(const Vector3& Direction);
};

using ParticlePoolTemplate = PooledTemplate<ParticlePool>;

}  // namespace sr
