#include "services/pool/particle_pool.h"

namespace sr {

ParticlePool* PlayParticleTemplate(World& world, const std::shared_ptr<Template>& templateObject,
                                   Ref<Pool>& pool, const Vector3& pos, float size, bool Auto) {
    if (!pool || pool->IsDestroyed()) {
        Pool* found = Pool::GetPool(world, templateObject);
        if (!found) return nullptr;
        pool = found->SelfRefAs<Pool>();
    }
    // Taken through the registry, so a pool destroyed with its scene is replaced here too.
    ParticlePool* copy = PooledTemplate<ParticlePool>(templateObject, world).Get(true);
    if (!copy) return nullptr;
    copy->pool = pool;
    // Idle copies hang under the pool's object at the origin and fresh ones at the scene
    // root, so the local position is the world position.
    copy->GetTransform().SetLocalScale(Vector3(size));
    copy->GetTransform().SetLocalPosition(pos);
    if (ParticleSystem* ps = copy->Particle.Get()) {
        ps->sizeScale = size;
        ps->Play();
    }
    if (Auto) copy->CountDown();
    return copy;
}

void ParticlePool::ObjectInitiated() {
    if (OnDestroyEvent) OnDestroyEvent();
}

void ParticlePool::PlayOneTimeUse() {
    CountDown();
    if (ParticleSystem* ps = Particle.Get()) ps->Play();
}

void ParticlePool::CountDown() {
    Invoke("Finish", ParticleDuration);
}

void ParticlePool::Finish() {
    if (ParticleSystem* ps = Particle.Get()) ps->Stop();
    if (OnDestroyEvent) OnDestroyEvent();
}

void ParticlePool::Attach(Transform& target) {
    GetTransform().SetParent(&target, true);
    GetTransform().SetLocalPosition(Vector3(0.0f));
    GetTransform().SetLocalRotation(IdentityRotation());
    GetTransform().SetLocalScale(Vector3(1.0f));
}

void ParticlePool::SetForward(const Vector3& Direction) {
    if (glm::length(Direction) < 1e-6f) return;
    Vector3 d = glm::normalize(Direction);
    Vector3 up = std::abs(glm::dot(d, kUp)) > 0.999f ? kForward : kUp;
    // quatLookAt looks down -z; our forward is +z.
    GetTransform().SetRotation(glm::quatLookAt(-d, up));
}

}  // namespace sr
