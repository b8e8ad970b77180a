// Sleep and parking. Bullet puts a resting island to sleep, but still walks every body, every
// object and every pair of its world each step, asleep or not. So a sleeping body that nothing
// awake is near is parked: taken out of the stepped world into one that is only searched (ray
// casts, wake-up queries). Before each step the bounds of everything awake, grown by how far it
// can move in the step, bring the parked bodies they reach back into the stepped world, still
// asleep, so Bullet wakes them on a touch as it wakes any sleeping body. A parked body's
// touching pairs stay touching (their manifolds go with it; see TouchingPair::held).
#include <algorithm>

#include "platform/physics/physics_impl.h"

namespace sr {

using namespace physics_detail;

namespace {

// How close something awake may come before a sleeping body stays in the stepped world, and
// how far beyond its reach in a step a parked body is brought back. The first is the larger,
// so a body near something awake does not go back and forth.
constexpr btScalar kParkClearance = 1.0f;
constexpr btScalar kUnparkReach = 0.5f;

bool ById(const BodySlot* x, const BodySlot* y) {
    return x->id < y->id;
}

bool ByKey(const TouchingPair& x, const TouchingPair& y) {
    return x.key < y.key;
}

void InsertById(std::vector<BodySlot*>& list, BodySlot* b) {
    auto at = std::lower_bound(list.begin(), list.end(), b, ById);
    if (at == list.end() || *at != b) list.insert(at, b);
}

void EraseById(std::vector<BodySlot*>& list, BodySlot* b) {
    auto at = std::lower_bound(list.begin(), list.end(), b, ById);
    if (at != list.end() && *at == b) list.erase(at);
}

// The parked bodies whose bounds meet the box.
struct ParkedInBox : btBroadphaseAabbCallback {
    std::vector<BodySlot*>& found;
    const btCollisionObject* self = nullptr;
    explicit ParkedInBox(std::vector<BodySlot*>& list) : found(list) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o != self) found.push_back(static_cast<BodySlot*>(o->getUserPointer()));
        return true;
    }
};

// Whether anything awake (other than `self`) has bounds in the box.
struct AwakeInBox : btBroadphaseAabbCallback {
    const btCollisionObject* self = nullptr;
    bool any = false;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o != self && o->isActive() && !Shapeless(*o)) any = true;
        return true;
    }
};

}  // namespace

// --- lists -------------------------------------------------------------------------------------

void PhysicsWorld::Impl::ListAwake(BodySlot& b) {
    b.rest = BodyRest::Awake;
    InsertById(awake, &b);
}

void PhysicsWorld::Impl::Unlist(BodySlot& b) {
    if (b.rest == BodyRest::Awake) EraseById(awake, &b);
    if (b.rest == BodyRest::Sleeping) EraseById(sleeping, &b);
}

void PhysicsWorld::Impl::ListRiders() {
    riders.clear();
    dynamics.kinematic.clear();
    for (auto& b : bodies)
        if (b->inWorld && b->body->isStaticObject()) dynamics.kinematic.push_back(b->body.get());
    for (auto& c : colliders)
        if (c->body && c->object && c->inWorld) {
            riders.push_back(c.get());
            dynamics.kinematic.push_back(c->object.get());
        }
}

// --- waking ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::FindParked(const btVector3& lo, const btVector3& hi,
                                    const btCollisionObject* self, std::vector<BodySlot*>& found) {
    const std::size_t before = found.size();
    ParkedInBox search(found);
    search.self = self;
    parkedBroadphase.aabbTest(lo, hi, search);
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(before), found.end(), ById);
}

void PhysicsWorld::Impl::Unpark(BodySlot& first) {
    if (first.rest != BodyRest::Parked) return;
    // What rests against it comes back with it, as a sleeping island wakes as a whole: a body
    // woken on its own would sink into a neighbour still parked for a step.
    std::vector<BodySlot*> pending{&first};
    std::vector<BodySlot*> touching;
    while (!pending.empty()) {
        BodySlot& b = *pending.back();
        pending.pop_back();
        if (b.rest != BodyRest::Parked) continue;
        parked.removeCollisionObject(b.body.get());
        --parkedCount;
        const LayerFilter filter = FilterOf(b);
        dynamics.addRigidBody(b.body.get(), filter.group, filter.mask);
        dynamics.updateSingleAabb(b.body.get());
        b.rest = BodyRest::Sleeping;
        InsertById(sleeping, &b);
        pairsToReturn = true;
        if (parkedCount == 0) break;
        const btBroadphaseProxy* proxy = b.body->getBroadphaseHandle();
        touching.clear();
        FindParked(proxy->m_aabbMin, proxy->m_aabbMax, nullptr, touching);
        pending.insert(pending.end(), touching.rbegin(), touching.rend());  // lowest id next
    }
}

void PhysicsWorld::Impl::ReturnParkedPairs() {
    if (!pairsToReturn) return;
    pairsToReturn = false;
    auto parkedSide = [](const ColliderSlot* c) {
        return c->body && c->body->inWorld && c->body->rest == BodyRest::Parked;
    };
    const std::size_t before = touching.size();
    std::erase_if(parkedPairs, [&](const TouchingPair& t) {
        if (parkedSide(t.a) || parkedSide(t.b)) return false;
        touching.push_back(t);
        return true;
    });
    if (touching.size() == before) return;
    const auto returned = touching.begin() + static_cast<std::ptrdiff_t>(before);
    std::sort(returned, touching.end(), ByKey);
    std::inplace_merge(touching.begin(), returned, touching.end(), ByKey);
}

void PhysicsWorld::Impl::Wake(BodySlot& b) {
    if (!b.inWorld) return;
    Unpark(b);
    b.body->activate(true);
    if (b.rest == BodyRest::Sleeping && b.body->isActive()) {
        EraseById(sleeping, &b);
        ListAwake(b);
    }
}

void PhysicsWorld::Impl::UnparkNearAwake(float step) {
    if (parkedCount == 0) return;
    wakeList.clear();
    ParkedInBox found(wakeList);
    auto reach = [&](const btCollisionObject& o, const btVector3& velocity) {
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btVector3 grow =
            btVector3(kUnparkReach, kUnparkReach, kUnparkReach) + velocity.absolute() * (2 * step);
        parkedBroadphase.aabbTest(lo - grow, hi + grow, found);
    };
    for (BodySlot* b : awake) reach(*b->body, b->body->getLinearVelocity());
    for (ColliderSlot* c : riders)
        if (c->body->inWorld) reach(*c->object, c->body->body->getLinearVelocity());
    if (wakeList.empty()) return;
    std::sort(wakeList.begin(), wakeList.end(), ById);
    wakeList.erase(std::unique(wakeList.begin(), wakeList.end()), wakeList.end());
    for (BodySlot* b : wakeList) Unpark(*b);
}

// --- after a step ------------------------------------------------------------------------------

void PhysicsWorld::Impl::SortOutRest() {
    // Bullet woke the sleepers an awake body touched and put resting islands to sleep.
    wakeList.clear();  // fell asleep
    std::size_t kept = 0;
    for (BodySlot* b : awake) {
        if (b->body->isActive()) {
            awake[kept++] = b;
            continue;
        }
        b->rest = BodyRest::Sleeping;
        b->preStepVelocity = Vector3(0.0f);
        wakeList.push_back(b);
    }
    awake.resize(kept);
    const std::size_t awakeBefore = awake.size();
    kept = 0;
    for (BodySlot* b : sleeping) {
        if (!b->body->isActive()) {
            sleeping[kept++] = b;
            continue;
        }
        b->rest = BodyRest::Awake;
        awake.push_back(b);
    }
    sleeping.resize(kept);
    auto mid = [](std::vector<BodySlot*>& v, std::size_t n) {
        return v.begin() + static_cast<std::ptrdiff_t>(n);
    };
    std::inplace_merge(awake.begin(), mid(awake, awakeBefore), awake.end(), ById);
    if (wakeList.empty()) return;
    const std::size_t sleepingBefore = sleeping.size();
    sleeping.insert(sleeping.end(), wakeList.begin(), wakeList.end());
    std::inplace_merge(sleeping.begin(), mid(sleeping, sleepingBefore), sleeping.end(), ById);
}

void PhysicsWorld::Impl::ParkQuietSleepers() {
    if (sleeping.empty()) return;
    leavingObjects.clear();
    for (BodySlot* b : sleeping) {
        btRigidBody& body = *b->body;
        const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
        if (!proxy || body.getUserIndex2() == kBoundsPending) continue;
        AwakeInBox near;
        near.self = &body;
        const btVector3 grow(kParkClearance, kParkClearance, kParkClearance);
        broadphase.aabbTest(proxy->m_aabbMin - grow, proxy->m_aabbMax + grow, near);
        if (near.any) continue;
        b->leaving = true;
        leavingObjects.push_back(&body);
    }
    if (leavingObjects.empty()) return;
    auto onLeaving = [](const ColliderSlot* c) { return c->body && c->body->leaving; };
    std::erase_if(touching, [&](TouchingPair& t) {
        if (!onLeaving(t.a) && !onLeaving(t.b)) return false;
        t.held = true;
        parkedPairs.push_back(t);
        return true;
    });
    dynamics.RemoveObjects(leavingObjects);
    std::erase_if(sleeping, [this](BodySlot* b) {
        if (!b->leaving) return false;
        b->leaving = false;
        b->rest = BodyRest::Parked;
        parked.addCollisionObject(b->body.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
        ++parkedCount;
        return true;
    });
    // Parked bodies arrive one at a time; keep their tree balanced as it grows.
    if (parkedCount > parkedLeavesBalanced + parkedLeavesBalanced / 4 + 16) {
        RebuildBalanced(parkedBroadphase);
        parkedLeavesBalanced = parkedCount;
    }
}

}  // namespace sr
