// The base of every poolable component. A copy made by a Pool carries the callback that gives it
// back; for a plain copy, deactivating its scene object is how it returns.
#pragma once

#include <functional>
#include <memory>

#include "platform/scene.h"

namespace sr {

class IPooledObject {
  public:
    virtual ~IPooledObject() = default;
    virtual void PreLoad() = 0;
};

class PooledBehaviour : public Component, public IPooledObject {
  public:
    int initialPoolSize = 1;  // copies made when the pool is made and each time it runs dry
    bool OneTimeUse = false;  // pools of such templates are removed by Pool::CleanPool
    std::function<void()> OnDestroyEvent;  // set by the pool: gives this copy back

    [[nodiscard]] int InitialPoolSize() const { return initialPoolSize; }

    // Called once on each copy right after its pool made it.
    virtual void ObjectInitiated() {}
    // Makes sure the pool of the template this copy was made from exists.
    void PreLoad() override;
    virtual void PreLoad(int Count);
    // A disabled copy is back in its pool.
    void OnDisable() override;

    // The template this copy was made from; set by the pool, empty on objects not made by one.
    std::shared_ptr<Template> sourceTemplate;
};

}  // namespace sr
