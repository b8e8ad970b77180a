// Which layers meet. Each Bullet object carries the layers it stands for and the layers those
// meet in its broadphase proxy's filter group and mask, so pairs that do not meet are never
// made: no pair, no narrowphase, no contacts for the solver. When an object moves to another
// layer or the matrix changes, the objects concerned get their proxies made again (Bullet
// drops their pairs and finds the ones that meet at once, in its tree's order), and touching
// pairs that no longer meet part.
#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/physics/physics_impl.h"

namespace sr {

using namespace physics_detail;

namespace {

std::uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << static_cast<unsigned>(layer) : 0u;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

}  // namespace

std::array<std::uint32_t, 32> PhysicsWorld::Impl::LayersAllMeet() {
    std::array<std::uint32_t, 32> all{};
    all.fill(~0u);
    return all;
}

LayerFilter PhysicsWorld::Impl::FilterFor(std::uint32_t layers) const {
    std::uint32_t meets = 0;
    for (int l = 0; l < 32; ++l)
        if (layers & LayerBit(l)) meets |= layerMeets[static_cast<std::size_t>(l)];
    return {static_cast<int>(layers), static_cast<int>(meets)};
}

LayerFilter PhysicsWorld::Impl::FilterOf(const BodySlot& b) const {
    std::uint32_t layers = 0;
    for (const ColliderSlot* c : b.solids) layers |= LayerBit(c->collider->Object().Layer());
    if (b.solids.empty()) layers = LayerBit(b.rigidbody->Object().Layer());
    return FilterFor(layers);
}

LayerFilter PhysicsWorld::Impl::FilterOf(const ColliderSlot& c) const {
    if (!c.object && c.body) return FilterOf(*c.body);
    return FilterFor(LayerBit(c.collider->Object().Layer()));
}

bool PhysicsWorld::Impl::Refilter(btCollisionObject& object, const LayerFilter& filter) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return false;
    if (proxy->m_collisionFilterGroup == filter.group &&
        proxy->m_collisionFilterMask == filter.mask)
        return false;
    proxy->m_collisionFilterGroup = filter.group;
    proxy->m_collisionFilterMask = filter.mask;
    dynamics.refreshBroadphaseProxy(&object);
    dynamics.updateSingleAabb(&object);
    return true;
}

void PhysicsWorld::Impl::RefilterBody(BodySlot& b) {
    if (!b.inWorld || !b.body) return;
    const bool dynamic = !b.rigidbody->IsKinematic();
    // A parked body has no pairs: it comes back, with its new filter, and its neighbours.
    if (b.rest == BodyRest::Parked) {
        if (dynamic) Wake(b);
        return;
    }
    if (Refilter(*b.body, FilterOf(b)) && dynamic) Wake(b);
}

void PhysicsWorld::Impl::RefilterStandalone(ColliderSlot& c) {
    if (!c.inWorld || !c.object) return;
    // What rests against it, or is inside it, must notice.
    if (Refilter(*c.object, FilterOf(c))) WakeBodiesAround(*c.object);
}

void PhysicsWorld::Impl::PartPairsThatNoLongerMeet() {
    auto parted = [this](const TouchingPair& t) { return !FilterOf(*t.a).Meets(FilterOf(*t.b)); };
    std::erase_if(touching, parted);
    std::erase_if(parkedPairs, parted);
}

void PhysicsWorld::Impl::LayerChanged(const SceneObject& object) {
    const ObjectSlots* found = SlotsOf(object);
    if (!found) return;
    // Copied: waking may unpark bodies, which touches no slot lists, but stay safe.
    const ObjectSlots slots = *found;
    for (ColliderSlot* c : slots.colliders) {
        if (c->object)
            RefilterStandalone(*c);
        else if (c->body)
            RefilterBody(*c->body);
    }
    for (BodySlot* b : slots.bodies) RefilterBody(*b);
    PartPairsThatNoLongerMeet();
}

void PhysicsWorld::Impl::LayerMatrixChanged() {
    for (auto& b : bodies) RefilterBody(*b);
    for (auto& c : colliders) RefilterStandalone(*c);
    PartPairsThatNoLongerMeet();
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("SetLayersCollide: layers must be in 0..31, not " + std::to_string(a) + " and " +
                   std::to_string(b));
        return;
    }
    auto& meets = impl_->layerMeets;
    const auto before = meets;
    auto set = [collide](std::uint32_t& bits, int layer) {
        if (collide)
            bits |= LayerBit(layer);
        else
            bits &= ~LayerBit(layer);
    };
    set(meets[static_cast<std::size_t>(a)], b);
    set(meets[static_cast<std::size_t>(b)], a);
    if (meets != before) impl_->LayerMatrixChanged();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (impl_->layerMeets[static_cast<std::size_t>(a)] & LayerBit(b)) != 0;
}

void PhysicsWorld::ObjectLayerChanged(World& /*world*/, SceneObject& object) {
    impl_->LayerChanged(object);
}

}  // namespace sr
