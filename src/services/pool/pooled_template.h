// A template whose root carries a pooled component T: what a field such as the player's
// `GemCollectPS` holds. In JSON it is the template's path ("templates/gem_collect_ps.json");
// the load checks that the root carries a T and remembers the world the field lives in, so the
// take operations below need no more than the template.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/scene.h"
#include "services/pool/pool.h"

namespace sr {

class ParticlePool;
// ParticlePool's Play, on a template (defined in particle_pool.cpp).
ParticlePool* PlayParticleTemplate(World& world, const std::shared_ptr<Template>& templateObject,
                                   Ref<Pool>& pool, const Vector3& pos, float size, bool Auto);

template <class T>
class PooledTemplate {
    static_assert(std::is_base_of_v<PooledBehaviour, T>, "pooled templates carry a pooled type");

  public:
    PooledTemplate() = default;
    PooledTemplate(std::shared_ptr<Template> templateObject, World& world)
        : template_(std::move(templateObject)), world_(&world) {}

    explicit operator bool() const { return template_ && world_; }
    [[nodiscard]] const std::shared_ptr<Template>& Asset() const { return template_; }
    [[nodiscard]] World* GetWorld() const { return world_; }

    // Makes sure the pool exists (with Count copies if it has to be made).
    void PreLoad() const {
        if (*this) (void)Pool::GetPool(*world_, template_);
    }
    void PreLoad(int Count) const {
        if (*this) (void)Pool::GetPool(*world_, template_, Count);
    }

    // Takes a copy from the pool, activating its scene object if `enable`.
    T* Get(bool enable) const {
        if (!*this) return nullptr;
        Pool* pool = Pool::GetPool(*world_, template_);
        T* copy = pool ? pool->template Get<T>() : nullptr;
        if (copy && enable) copy->Object().SetActive(true);
        return copy;
    }
    // Takes an active copy and parents it under `parent`, keeping its local values.
    T* Get(Transform& parent, bool resetTransform) const {
        T* copy = Get(true);
        if (!copy) return nullptr;
        copy->GetTransform().SetParent(&parent, false);
        if (resetTransform) {
            copy->GetTransform().SetLocalPosition(Vector3(0.0f));
            copy->GetTransform().SetLocalRotation(IdentityRotation());
        }
        return copy;
    }
    T* Get(Transform& parent, const Vector3& relativePosition, const Quaternion& relativeRotation,
           bool enable) const {
        T* copy = Get(enable);
        if (!copy) return nullptr;
        copy->GetTransform().SetParent(&parent, false);
        copy->GetTransform().SetLocalPosition(relativePosition);
        copy->GetTransform().SetLocalRotation(relativeRotation);
        return copy;
    }

    // Plays a pooled particle effect at `pos` scaled by `size`; with `Auto` it returns to its
    // pool after its ParticleDuration.
    ParticlePool* Play(const Vector3& pos, float size,
                       bool Auto) const requires std::is_same_v<T, ParticlePool> {
        if (!*this) return nullptr;
        return PlayParticleTemplate(*world_, template_, pool_, pos, size, Auto);
    }

  private:
    std::shared_ptr<Template> template_;
    World* world_ = nullptr;  // the world of the component holding this field
    mutable Ref<Pool> pool_;  // the pool found at the first play
};

// Fresh, unattached instances of the pooled components on a template's root (type checks).
std::vector<std::shared_ptr<Component>> RootComponentProbes(const Template& templateObject);

template <class T>
void ReadValue(const Json& j, PooledTemplate<T>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = PooledTemplate<T>();
        return;
    }
    std::shared_ptr<Template> templateObject;
    ReadValue(j, templateObject, ctx);
    bool carriesT = false;
    for (auto& probe : RootComponentProbes(*templateObject))
        carriesT = carriesT || dynamic_cast<T*>(probe.get()) != nullptr;
    if (!carriesT)
        ctx.Fail("template '" + templateObject->AssetPath() + "' has no " +
                 TypeRegistry::Get().Of<T>().name + " on its root");
    if (!ctx.GetWorld()) ctx.Fail("a pooled template field needs a world");
    out = PooledTemplate<T>(std::move(templateObject), *ctx.GetWorld());
}

}  // namespace sr
