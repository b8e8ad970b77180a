// Scene objects and the component base: thin front ends over the world's lifecycle.
#include "platform/log.h"
#include "platform/scene.h"

namespace sr {

// Passes requests on objects and components to the World, which does the bookkeeping and runs the
// handlers; what changes here is a layer, a new component's links and the routine epoch. A
// component reaches its world through its object, so object_ must be set before any call that uses
// GetWorld.
SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    world_->ObjectLayerChanged(*this);
}

void SceneObject::SetActive(bool active) {
    world_->SetObjectActive(*this, active);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.makeComponent) {
        Log::Error("AddComponent: '" + type.name + "' is not a component type");
        return nullptr;
    }
    std::shared_ptr<Component> c = type.makeComponent();
    c->object_ = this;
    c->type_ = &type;
    c->weakSelf_ = c;
    components_.push_back(c);
    // On a live, active object this runs Awake before it returns, so the links and the entry in
    // components_ have to be in place first.
    world_->OnComponentAdded(*c);
    return c.get();
}

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}
World& Component::GetWorld() const {
    return object_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    GetWorld().SetComponentEnabled(*this, enabled);
}

void Component::SetUpdateWanted(bool wanted) {
    GetWorld().SetUpdateWanted(*this, wanted);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->ActiveInHierarchy();
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
    GetWorld().Schedule(*this, std::string(operation), delaySeconds);
}
void Component::CancelInvoke(std::string_view operation) {
    GetWorld().Unschedule(*this, operation);
}
void Component::CancelInvoke() {
    GetWorld().Unschedule(*this, {});
}
bool Component::IsInvoking(std::string_view operation) const {
    return GetWorld().IsScheduled(*this, operation);
}

void Component::StartRoutine(Routine routine) {
    GetWorld().AddRoutine(*this, std::move(routine));
}
void Component::StopAllRoutines() {
    // Each running routine remembers the epoch it started under, so ResumeRoutines drops the older
    // ones; the routine list itself is left alone, as it may be in the middle of a pass.
    ++routineEpoch_;
}

}  // namespace sr
