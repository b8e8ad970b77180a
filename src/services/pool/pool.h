// One pool per object template, found through a registry keyed by the template. A pool is a
// scene object of its own ("Pool-" + the template's name) holding the idle copies; it belongs to
// the current scene. The registry belongs to the world: it outlives scene loads, replaces the
// entry of a pool destroyed with its scene the next time that template is asked for, drops the
// entries of such pools whenever a pool is made, and goes with the world, so worlds that come
// and go in one process (level QA plays many) leave nothing behind.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "services/pool/pooled_behaviour.h"

namespace sr {

// What a template's root PooledBehaviour says about pooling it, read from the template's JSON.
struct PoolSettings {
    int initialPoolSize = 1;
    bool OneTimeUse = false;
    std::string name;  // the template root's object name
};
// Throws ContentError when the template's root carries no PooledBehaviour.
PoolSettings ReadPoolSettings(const Template& templateObject);

class Pool : public Component {
  public:
    // The pool of that template in `world`, created with its initialPoolSize copies if needed
    // (or with WarmupCount copies; an existing pool is returned unchanged). Null, with a logged
    // error, when the template's root carries no PooledBehaviour.
    static Pool* GetPool(World& world, const std::shared_ptr<Template>& templateObject);
    static Pool* GetPool(World& world, const std::shared_ptr<Template>& templateObject,
                         int WarmupCount);
    static void MakePool(World& world, const std::shared_ptr<Template>& templateObject,
                         bool IsParticle);
    // Forgets every pool of `world` (the pools' scene objects are left alone).
    static void InitPool(World& world);
    // Destroys and forgets the pools of templates marked OneTimeUse.
    static void CleanPool(World& world);
    // Registry entries (tests, diagnostics).
    [[nodiscard]] static std::size_t RegisteredCount(World& world);

    // Takes the next available copy (growing the pool when empty); null when the copy is no T.
    template <class T>
    T* Get() {
        return dynamic_cast<T*>(Take());
    }
    PooledBehaviour* Take();
    void GrowPool(int Count);
    void AddObjectToAvailable(PooledBehaviour& pooledObject);
    void MakeDisabledObjectsChildren();

    void Update() override;

    std::deque<Ref<PooledBehaviour>> objects;           // available, first in first out
    std::vector<Ref<PooledBehaviour>> disabledObjects;  // returned since the last tidy-up
    std::shared_ptr<Template> templateObject;
    PoolSettings settings;

    struct Entry {
        std::shared_ptr<Template> templateObject;
        Ref<Pool> pool;
        bool oneTimeUse = false;
        std::string name;
        [[nodiscard]] bool Gone() const;  // the pool was destroyed (with its scene)
    };

  private:
    static std::map<const Template*, Entry>& pools(World& world);
    static Pool* Create(World& world, const std::shared_ptr<Template>& templateObject,
                        const PoolSettings& settings, int count);
    void Clean();
};

}  // namespace sr
