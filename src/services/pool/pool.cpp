/*
 * Hands out reusable copies of a template and takes them back. GetPool finds the template's live
 * pool in the world's registry or builds one from the settings on the template's root. GrowPool
 * makes the copies and gives each an event that puts it back in the queue. Take serves that queue
 * from the front and grows the pool when no live copy is left. Returned copies also wait in a
 * second list until Update moves the inactive ones under the pool's object.
 */
#include "services/pool/pool.h"

#include "platform/log.h"
#include "services/pool/pooled_template.h"

namespace sr {
namespace {

// The type of the template root's pooled component (a PooledBehaviour), if any.
const TypeInfo* PooledRootType(const Template& templateObject) {
    for (const TypeInfo* type : templateObject.RootComponentTypes()) {
        if (!type->makeComponent) continue;
        // The class is tested on an instance, so a throwaway one is made; the first match in
        // component order wins.
        auto probe = type->makeComponent();
        if (dynamic_cast<PooledBehaviour*>(probe.get())) return type;
    }
    return nullptr;
}

}  // namespace

PoolSettings ReadPoolSettings(const Template& templateObject) {
    const TypeInfo* type = PooledRootType(templateObject);
    if (!type)
        throw ContentError(templateObject.AssetPath(), "/object",
                           "the template's root carries no pooled component");
    auto probe = std::static_pointer_cast<PooledBehaviour>(type->makeComponent());
    PoolSettings settings;
    settings.name = templateObject.RootName();
    // The class's own defaults go in first, then the values authored in the template are read over
    // them.
    settings.initialPoolSize = probe->initialPoolSize;
    settings.OneTimeUse = probe->OneTimeUse;
    templateObject.RootFieldValue(*type, "initialPoolSize", settings.initialPoolSize);
    templateObject.RootFieldValue(*type, "OneTimeUse", settings.OneTimeUse);
    return settings;
}

std::vector<std::shared_ptr<Component>> RootComponentProbes(const Template& templateObject) {
    std::vector<std::shared_ptr<Component>> probes;
    for (const TypeInfo* type : templateObject.RootComponentTypes()) {
        if (!type->makeComponent) continue;
        auto probe = type->makeComponent();
        if (dynamic_cast<PooledBehaviour*>(probe.get())) probes.push_back(std::move(probe));
    }
    return probes;
}

namespace {
// The world's pool registry, made on first use.
class PoolRegistry : public WorldSystem {
  public:
    // The raw pointer works as a key because the entry also shares ownership of the template: its
    // address cannot be reused while the entry stands.
    std::map<const Template*, Pool::Entry> entries;
};
}  // namespace

bool Pool::Entry::Gone() const {
    return !pool || pool->IsDestroyed() || pool->Object().IsDestroyed();
}

std::map<const Template*, Pool::Entry>& Pool::pools(World& world) {
    auto* registry = world.GetSystem<PoolRegistry>();
    if (!registry) registry = &world.AddSystem(std::make_unique<PoolRegistry>());
    return registry->entries;
}

std::size_t Pool::RegisteredCount(World& world) {
    return pools(world).size();
}

Pool* Pool::Create(World& world, const std::shared_ptr<Template>& templateObject,
                   const PoolSettings& settings, int count) {
    SceneObject& holder = world.CreateObject("Pool-" + settings.name);
    Pool* pool = holder.AddComponent<Pool>();
    pool->templateObject = templateObject;
    pool->settings = settings;
    pool->GrowPool(count);
    auto& registry = pools(world);
    std::erase_if(registry, [](const auto& entry) { return entry.second.Gone(); });
    registry[templateObject.get()] =
        Entry{templateObject, pool->SelfRefAs<Pool>(), settings.OneTimeUse, settings.name};
    return pool;
}

Pool* Pool::GetPool(World& world, const std::shared_ptr<Template>& templateObject) {
    return GetPool(world, templateObject, -1);
}

Pool* Pool::GetPool(World& world, const std::shared_ptr<Template>& templateObject,
                    int WarmupCount) {
    auto& registry = pools(world);
    auto it = registry.find(templateObject.get());
    if (it != registry.end() && it->second.Gone()) {
        registry.erase(it);
        it = registry.end();
    }
    if (it != registry.end()) return it->second.pool.Get();
    PoolSettings settings;
    try {
        settings = ReadPoolSettings(*templateObject);
    } catch (const ContentError& e) {
        Log::Error(std::string("Pool: ") + e.what());
        return nullptr;
    }
    // A negative count means the template's own size, while 0 is honoured: with initialPoolSize 5,
    // -1 asks for 5 copies, 0 for none and 12 for twelve. The count affects only this first
    // filling; growth in Take goes by initialPoolSize.
    return Create(world, templateObject, settings,
                  WarmupCount >= 0 ? WarmupCount : settings.initialPoolSize);
}

void Pool::MakePool(World& world, const std::shared_ptr<Template>& templateObject,
                    bool /*IsParticle*/) {
    (void)GetPool(world, templateObject);
}

void Pool::InitPool(World& world) {
    pools(world) = {};
}

void Pool::CleanPool(World& world) {
    std::vector<const Template*> cleaned;
    for (auto& [key, entry] : pools(world)) {
        if (!entry.oneTimeUse) continue;
        Log::Info("Cleaning : " + entry.name);
        // Keys are collected and erased after the loop, since erasing the current entry would
        // break the iteration.
        cleaned.push_back(key);
        if (Pool* pool = entry.pool.Get(); pool && !pool->IsDestroyed()) pool->Clean();
    }
    for (const Template* key : cleaned) pools(world).erase(key);
}

void Pool::Clean() {
    // These copies may not hang under the pool's object yet, so destroying that object alone could
    // leave them behind.
    for (auto& copy : disabledObjects)
        if (copy && !copy->Object().IsDestroyed()) GetWorld().Destroy(copy->Object());
    disabledObjects.clear();
    GetWorld().Destroy(Object());
}

void Pool::GrowPool(int Count) {
    Ref<Pool> self = SelfRefAs<Pool>();
    for (int i = 0; i < Count; ++i) {
        SceneObject* object = GetWorld().Instantiate(*templateObject);
        if (!object) return;  // the instantiation logged why
        // Numbering restarts at 0 with each growth, so names can repeat within a pool.
        object->SetName(object->Name() + " " + std::to_string(i));
        auto* copy = object->GetComponent<PooledBehaviour>();
        if (!copy) {
            Log::Error("Pool: template '" + templateObject->AssetPath() +
                       "' made a copy without a pooled component");
            GetWorld().Destroy(*object);
            return;
        }
        copy->sourceTemplate = templateObject;
        Ref<PooledBehaviour> copyRef = copy->SelfRefAs<PooledBehaviour>();
        // Holds references rather than pointers, because a copy may outlive its pool; its event
        // then does nothing. It must be set before ObjectInitiated, where a ParticlePool fires it
        // at once to enter the queue.
        copy->OnDestroyEvent = [self, copyRef] {
            Pool* pool = self.Get();
            PooledBehaviour* c = copyRef.Get();
            if (pool && c && !pool->IsDestroyed()) pool->AddObjectToAvailable(*c);
        };
        copy->ObjectInitiated();
        object->SetActive(false);
    }
}

// Growth goes by initialPoolSize, so an empty pool of size 3 makes three copies and hands out the
// first. The result is null if that size is 0 or no copy can be made. The copy's active state is
// not changed here.
PooledBehaviour* Pool::Take() {
    auto nextLive = [this]() -> PooledBehaviour* {
        // A copy destroyed while in use (with the scene it was taken into) is skipped.
        while (!objects.empty()) {
            Ref<PooledBehaviour> front = objects.front();
            objects.pop_front();
            if (front && !front->IsDestroyed() && !front->Object().IsDestroyed())
                return front.Get();
        }
        return nullptr;
    };
    PooledBehaviour* copy = nextLive();
    if (!copy) {
        GrowPool(settings.initialPoolSize);
        copy = nextLive();
    }
    return copy;
}

// A copy must come back once per taking: a second entry in the queue would hand it to two users.
void Pool::AddObjectToAvailable(PooledBehaviour& pooledObject) {
    Ref<PooledBehaviour> ref = pooledObject.SelfRefAs<PooledBehaviour>();
    disabledObjects.push_back(ref);
    objects.push_back(ref);
}

// A copy that is active, perhaps because it was taken again, stays where it is; it still leaves
// the list and is considered again only at its next return.
void Pool::MakeDisabledObjectsChildren() {
    if (disabledObjects.empty()) return;
    for (auto& copy : disabledObjects)
        if (copy && !copy->Object().IsDestroyed() && !copy->Object().ActiveInHierarchy())
            copy->GetTransform().SetParent(&GetTransform(), false);
    disabledObjects.clear();
}

void Pool::Update() {
    MakeDisabledObjectsChildren();
}

}  // namespace sr
