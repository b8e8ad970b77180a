// The physics world system: registration of bodies, colliders and forces by the components,
// the structure pass that builds Bullet objects for them, and the fixed step.
//
// Components register in their enable handler and leave in their disable handler; Bullet
// objects are built lazily (before the next step or query), so a body and the colliders of its
// object may be enabled in any order.
#include <algorithm>

#include "platform/log.h"
#include "platform/physics/physics_impl.h"

namespace sr {

using namespace physics_detail;

namespace {

constexpr float kFriction = 0.6f;
constexpr float kAngularDamping = 0.05f;
// A body slower than this for Bullet's deactivation time (2 s) falls asleep with its island.
constexpr float kLinearSleepSpeed = 0.2f;    // units per second
constexpr float kAngularSleepSpeed = 0.25f;  // radians per second
// A moving object's broadphase leaf reaches this many of its half sizes ahead in the way it
// moved, so it is re-inserted into the tree every few steps instead of every step (a runner's
// stack moves more per step than the tree's own margin). A fatter leaf only makes more
// broadphase pairs; contacts still come from the narrowphase.
constexpr float kLeafLookahead = 1.0f;

btVector3 LinearFactor(RigidbodyConstraints c) {
    return btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

btVector3 AngularFactor(RigidbodyConstraints c) {
    return btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

// The freezes as Bullet's factors. A body that cannot turn at all has no gyroscopic torque;
// Bullet would still work it out (as zero) for it every step.
void ApplyConstraints(btRigidBody& body, RigidbodyConstraints c) {
    body.setLinearFactor(LinearFactor(c));
    body.setAngularFactor(AngularFactor(c));
    int flags = body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    if ((c & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation)
        flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    body.setFlags(flags);
}

// The collider's shape frame in its own object's frame: the scaled centre.
btTransform CenterOffset(const Collider& c, const Vector3& scale) {
    return btTransform(btQuaternion::getIdentity(), ToBt(c.Center() * scale));
}

bool ById(const ColliderSlot* x, const ColliderSlot* y) {
    return x->id < y->id;
}

// The slots are kept by id, so the one to go is found by a binary search.
template <class Slot>
void EraseSlot(std::vector<std::unique_ptr<Slot>>& slots, const Slot* slot) {
    auto at = std::lower_bound(
        slots.begin(), slots.end(), slot->id,
        [](const std::unique_ptr<Slot>& s, std::uint64_t id) { return s->id < id; });
    if (at != slots.end() && at->get() == slot) slots.erase(at);
}

}  // namespace

// --- Bullet world ----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(World& w, const Vector3& gravity) : world(w) {
    dynamics.setGravity(ToBt(gravity));
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders sleep and get their bounds refreshed by hand when they move.
    dynamics.setForceUpdateAllAabbs(false);
    broadphase.setVelocityPrediction(kLeafLookahead);
    world.LogTransformMoves();
}

PhysicsWorld::Impl::~Impl() {
    DetachAll();
    dynamics.getPairCache()->setOverlapFilterCallback(nullptr);
}

void PhysicsWorld::Impl::DetachAll() {
    // Everything goes at once: nothing is woken, and the pairs are walked once.
    leavingObjects.clear();
    for (auto& b : bodies) {
        if (b->inWorld && b->rest == BodyRest::Parked)
            parked.removeCollisionObject(b->body.get());
        else if (b->inWorld)
            leavingObjects.push_back(b->body.get());
        b->inWorld = false;
        if (Rigidbody* rb = b->ref.Get()) rb->slot_ = nullptr, rb->physics_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->inWorld) leavingObjects.push_back(c->object.get());
        c->inWorld = false;
        if (Collider* col = c->ref.Get()) col->slot_ = nullptr, col->physics_ = nullptr;
    }
    dynamics.RemoveObjects(leavingObjects);
    leavingObjects.clear();
    boundsPending.clear();
    awake.clear();
    sleeping.clear();
    riders.clear();
    dynamics.kinematic.clear();
    touching.clear();
    parkedPairs.clear();
    events.clear();
    entered.clear();
    movedBodies.clear();
    movedColliders.clear();
    addedColliders.clear();
    ridersDirty = true;
    objectSlots.resize(1);
    freeObjectSlots.clear();
    parkedCount = 0;
    colliders.clear();
    bodies.clear();
    forces.clear();
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Layers that do not meet (layer_filter.cpp).
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
        return false;
    auto describe = [](btBroadphaseProxy* p, const BodySlot*& body, bool& trigger, bool& solid,
                       bool& dynamic) {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            auto* b = static_cast<const BodySlot*>(o->getUserPointer());
            body = b;
            trigger = false;
            solid = !b->solids.empty();
            dynamic = !b->rigidbody->IsKinematic();
        } else {
            auto* c = static_cast<const ColliderSlot*>(o->getUserPointer());
            body = c->body;
            trigger = c->collider->IsTrigger();
            solid = !trigger;
            dynamic = false;
        }
    };
    const BodySlot *b0 = nullptr, *b1 = nullptr;
    bool t0, t1, s0, s1, d0, d1;
    describe(p0, b0, t0, s0, d0);
    describe(p1, b1, t1, s1, d1);
    if (!b0 && !b1) return false;                  // two static colliders never meet
    if (b0 == b1) return false;                    // a body never meets its own colliders
    if (!(t0 || s0) || !(t1 || s1)) return false;  // a body with no solid shape
    if (t0 || t1) return true;
    return d0 || d1;
}

// --- structure -------------------------------------------------------------------------------

PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::FindBody(const Rigidbody& rb) {
    return rb.slot_;
}

PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::ColliderAt(const btCollisionObject* object,
                                                                 int childIndex) const {
    if (object->getUserIndex() == static_cast<int>(ObjectKind::Collider))
        return static_cast<ColliderSlot*>(object->getUserPointer());
    auto* b = static_cast<BodySlot*>(object->getUserPointer());
    if (b->solids.size() == 1) return b->solids.front();
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= b->solids.size()) return nullptr;
    return b->solids[static_cast<std::size_t>(childIndex)];
}

namespace {
struct WakeCallback : btBroadphaseAabbCallback {
    const btCollisionObject* self = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o != self && o->getUserIndex() == static_cast<int>(ObjectKind::Body) &&
            !o->isStaticOrKinematicObject() && !o->isActive() && !Shapeless(*o))
            o->activate(true);
        return true;
    }
};
}  // namespace

void PhysicsWorld::Impl::WakeBodiesAround(const btCollisionObject& object) {
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    WakeCallback wake;
    wake.self = &object;
    broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, wake);
    if (parkedCount == 0) return;
    // Collected first: waking one takes it out of the tree being searched.
    std::vector<BodySlot*> found;
    FindParked(proxy->m_aabbMin, proxy->m_aabbMax, &object, found);
    for (BodySlot* b : found) Wake(*b);
}

void PhysicsWorld::Impl::MarkBoundsPending(btCollisionObject& object) {
    if (object.getUserIndex2() == kBoundsPending) return;
    object.setUserIndex2(kBoundsPending);
    boundsPending.push_back(&object);
}

void PhysicsWorld::Impl::ForgetPendingBounds(btCollisionObject* object) {
    if (!object || object->getUserIndex2() != kBoundsPending) return;
    object->setUserIndex2(0);
    std::erase(boundsPending, object);
}

void PhysicsWorld::Impl::RefreshPendingBounds() {
    for (btCollisionObject* o : boundsPending) {
        o->setUserIndex2(0);
        if (o->isActive()) continue;  // the step refreshes it
        dynamics.updateSingleAabb(o);
        // Whatever rests where a static collider arrives must notice it.
        if (o->isStaticObject()) WakeBodiesAround(*o);
    }
    boundsPending.clear();
}

void PhysicsWorld::Impl::KeepRestingTreeBalanced() {
    // Objects that stop moving go over to the broadphase's second tree one at a time, and a
    // track laid out along a line then makes that tree about as deep as it has leaves: every
    // moving object's bounds update walks it from the root, so a step costs as much as the track
    // is long. Rebuilt balanced whenever it has grown by a quarter since the last time.
    const int leaves = broadphase.m_sets[1].m_leaves;
    if (leaves <= restingLeavesBalanced + restingLeavesBalanced / 4 + 16) return;
    RebuildBalanced(broadphase);
    restingLeavesBalanced = leaves;
}

void PhysicsWorld::Impl::ApplySleepState(BodySlot& b) {
    btRigidBody& body = *b.body;
    // Kinematic bodies follow their transforms and wake what they touch, so they never sleep.
    if (sleepingAllowed && !b.rigidbody->IsKinematic())
        body.forceActivationState(ACTIVE_TAG);
    else
        body.forceActivationState(DISABLE_DEACTIVATION);
    body.setDeactivationTime(0.0f);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodySlot& b) {
    if (!b.inWorld) return;
    ridersDirty = true;
    ForgetPendingBounds(b.body.get());
    // What rested on it falls.
    WakeBodiesAround(*b.body);
    // The component holds the velocity while the body is out of the simulation.
    if (Rigidbody* rb = b.ref.Get(); rb && !rb->IsKinematic()) {
        rb->velocity_ = FromBt(b.body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
    }
    if (b.rest == BodyRest::Parked) {
        parked.removeCollisionObject(b.body.get());
        --parkedCount;
        pairsToReturn = true;
    } else {
        Unlist(b);
        dynamics.removeRigidBody(b.body.get());
    }
    b.rest = BodyRest::Awake;
    b.preStepVelocity = Vector3(0.0f);
    b.inWorld = false;
}

void PhysicsWorld::Impl::RemoveColliderFromWorld(ColliderSlot& c) {
    if (!c.inWorld) return;
    if (c.body) ridersDirty = true;
    ForgetPendingBounds(c.object.get());
    if (!c.collider->IsTrigger()) WakeBodiesAround(*c.object);
    dynamics.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

void PhysicsWorld::Impl::ForgetPairsOf(std::uint64_t id) {
    auto of = [id](const TouchingPair& t) { return t.key.a == id || t.key.b == id; };
    std::erase_if(touching, of);
    std::erase_if(parkedPairs, of);
}

std::uint32_t PhysicsWorld::Impl::ObjectSlotsIndex(SceneObject& owner) {
    if (const std::uint32_t kept = owner.PhysicsIndex();
        kept < objectSlots.size() && objectSlots[kept].owner == &owner)
        return kept;
    std::uint32_t index;
    if (freeObjectSlots.empty()) {
        index = static_cast<std::uint32_t>(objectSlots.size());
        objectSlots.emplace_back();
    } else {
        index = freeObjectSlots.back();
        freeObjectSlots.pop_back();
    }
    objectSlots[index].owner = &owner;
    owner.SetPhysicsIndex(index);
    return index;
}

void PhysicsWorld::Impl::ReleaseObjectSlots(std::uint32_t index) {
    ObjectSlots& slots = objectSlots[index];
    if (!slots.bodies.empty() || !slots.colliders.empty()) return;
    // The object itself may be gone already: its index is left as it is (see ObjectSlots).
    slots.owner = nullptr;
    freeObjectSlots.push_back(index);
}

const ObjectSlots* PhysicsWorld::Impl::SlotsOf(const SceneObject& object) const {
    const std::uint32_t index = object.PhysicsIndex();
    if (index == 0 || index >= objectSlots.size() || objectSlots[index].owner != &object)
        return nullptr;
    return &objectSlots[index];
}

void PhysicsWorld::Impl::Track(BodySlot& b, SceneObject& owner) {
    b.objectIndex = ObjectSlotsIndex(owner);
    objectSlots[b.objectIndex].bodies.push_back(&b);
}

void PhysicsWorld::Impl::Track(ColliderSlot& c, SceneObject& owner) {
    c.objectIndex = ObjectSlotsIndex(owner);
    objectSlots[c.objectIndex].colliders.push_back(&c);
}

void PhysicsWorld::Impl::Untrack(BodySlot& b) {
    if (b.moved) std::erase(movedBodies, &b);
    if (b.objectIndex == 0) return;
    std::erase(objectSlots[b.objectIndex].bodies, &b);
    ReleaseObjectSlots(b.objectIndex);
    b.objectIndex = 0;
}

void PhysicsWorld::Impl::Untrack(ColliderSlot& c) {
    if (c.moved) std::erase(movedColliders, &c);
    std::erase(addedColliders, &c);
    if (c.objectIndex == 0) return;
    std::erase(objectSlots[c.objectIndex].colliders, &c);
    ReleaseObjectSlots(c.objectIndex);
    c.objectIndex = 0;
}

void PhysicsWorld::Impl::TakeMoves() {
    world.TakeMovedTransforms(movedTransforms);
    if (movedTransforms.empty()) return;
    // A moved transform moves everything below it; a subtree already walked this time is
    // walked again only when it was listed on its own, which the marks make cheap.
    for (const Transform* moved : movedTransforms) {
        movesBelow.push_back(moved);
        while (!movesBelow.empty()) {
            const Transform* t = movesBelow.back();
            movesBelow.pop_back();
            for (const Transform* child : t->Children()) movesBelow.push_back(child);
            const ObjectSlots* slots = SlotsOf(t->Object());
            if (!slots) continue;
            for (BodySlot* b : slots->bodies)
                if (!b->moved) b->moved = true, movedBodies.push_back(b);
            for (ColliderSlot* c : slots->colliders)
                if (!c->moved) c->moved = true, movedColliders.push_back(c);
        }
    }
    // The passes go in id order, as a walk over every slot would.
    auto byId = [](const auto* x, const auto* y) { return x->id < y->id; };
    std::sort(movedBodies.begin(), movedBodies.end(), byId);
    std::sort(movedColliders.begin(), movedColliders.end(), byId);
}

void PhysicsWorld::Impl::ResolveAttachment(ColliderSlot& c) {
    Rigidbody* rb = c.collider->AttachedRigidbody();
    BodySlot* body = rb ? FindBody(*rb) : nullptr;
    c.chainKey = ChainKey(c.collider->GetTransform());
    c.attachEpoch = attachEpoch;
    if (c.attached && body == c.body) return;
    c.attached = true;
    if (c.body) {
        std::erase(c.body->solids, &c);
        c.body->dirty = true;
        RemoveBodyFromWorld(*c.body);
    }
    c.body = body;
    c.dirty = true;
    slotsDirty = true;
    structureDirty = true;
}

void PhysicsWorld::Impl::BuildStandalone(ColliderSlot& c) {
    Collider& col = *c.collider;
    Pose pose = WorldPose(col.GetTransform());
    c.synced = pose;
    c.stamp = col.GetTransform().ChainStamp();
    c.centerOffset = CenterOffset(col, pose.scale);
    c.childIndex = -1;
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setWorldTransform(ToBt(pose) * c.centerOffset);
    o.setInterpolationWorldTransform(o.getWorldTransform());
    int flags =
        c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (col.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(kFriction);
    o.setUserIndex(static_cast<int>(ObjectKind::Collider));
    o.setUserPointer(&c);
    // Static colliders sleep so Bullet skips them; anything riding on a body stays awake.
    o.forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const LayerFilter filter = FilterOf(c);
    dynamics.addCollisionObject(&o, filter.group, filter.mask);
    c.inWorld = true;
    if (c.body) ridersDirty = true;
    // Bodies resting where it appears must notice it (a trigger sees only awake bodies).
    WakeBodiesAround(o);
}

void PhysicsWorld::Impl::BuildBody(BodySlot& b) {
    RemoveBodyFromWorld(b);
    Rigidbody& rb = *b.rigidbody;
    Pose pose = WorldPose(rb.GetTransform());
    btTransform objectPose = ToBt(pose);
    btTransform toObject = objectPose.inverse();

    b.solids.clear();
    for (auto& c : colliders)
        if (c->body == &b && !c->collider->IsTrigger() && c->shape) b.solids.push_back(c.get());

    // Each solid's shape frame in the body object's frame.
    std::vector<btTransform> frames;
    frames.reserve(b.solids.size());
    for (ColliderSlot* c : b.solids) {
        Pose cp = WorldPose(c->collider->GetTransform());
        frames.push_back(toObject * ToBt(cp) * CenterOffset(*c->collider, cp.scale));
        c->childIndex = -1;
    }

    btCollisionShape* shape = nullptr;
    b.ownShape.reset();
    if (b.solids.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        shape = b.ownShape.get();
        b.comOffset = btTransform::getIdentity();
    } else if (b.solids.size() == 1) {
        // One shape: the body frame is the shape frame, no compound needed.
        shape = b.solids.front()->shape.get();
        b.comOffset = frames.front();
    } else {
        // Centre of mass at the volume-weighted centre of the shapes.
        btVector3 com(0, 0, 0);
        float total = 0.0f;
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            Pose cp = WorldPose(b.solids[i]->collider->GetTransform());
            float v = std::max(ShapeVolume(*b.solids[i]->collider, cp.scale), 1e-6f);
            com += frames[i].getOrigin() * v;
            total += v;
        }
        com /= total;
        b.comOffset = btTransform(btQuaternion::getIdentity(), com);
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        btTransform fromCom = b.comOffset.inverse();
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            compound->addChildShape(fromCom * frames[i], b.solids[i]->shape.get());
            b.solids[i]->childIndex = static_cast<int>(i);
        }
        shape = compound.get();
        b.ownShape = std::move(compound);
    }

    bool kinematic = rb.IsKinematic();
    // A dynamic body of mass 0 would be static in Bullet; content cannot author one.
    float mass = kinematic ? 0.0f : (rb.Mass() > 0.0f ? rb.Mass() : 1.0f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (b.solids.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = objectPose * b.comOffset;
    info.m_friction = kFriction;
    info.m_angularDamping = kAngularDamping;
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    if (kinematic)
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (!rb.UseGravity()) {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setSleepingThresholds(kLinearSleepSpeed, kAngularSleepSpeed);
    ApplySleepState(b);
    ApplyConstraints(body, rb.Constraints());
    if (!kinematic) {
        body.setLinearVelocity(ToBt(rb.velocity_) * body.getLinearFactor());
        body.setAngularVelocity(ToBt(rb.angularVelocity_) * body.getAngularFactor());
    }
    body.setUserIndex(static_cast<int>(ObjectKind::Body));
    body.setUserPointer(&b);
    const LayerFilter filter = FilterOf(b);
    dynamics.addRigidBody(&body, filter.group, filter.mask);
    b.inWorld = true;
    ridersDirty = true;
    ListAwake(b);
    b.synced = pose;
    b.stamp = rb.GetTransform().ChainStamp();
    b.dirty = false;
}

void PhysicsWorld::Impl::SweepDeadSlots() {
    // Components destroyed without their disable handler (world teardown) leave empty slots.
    std::erase_if(colliders, [this](const std::unique_ptr<ColliderSlot>& c) {
        if (c->ref) return false;
        Untrack(*c);
        RemoveColliderFromWorld(*c);
        if (c->body) {
            std::erase(c->body->solids, c.get());
            RemoveBodyFromWorld(*c->body);
            c->body->dirty = true;
            slotsDirty = true;
        }
        ForgetPairsOf(c->id);
        return true;
    });
    std::erase_if(bodies, [this](const std::unique_ptr<BodySlot>& b) {
        if (b->ref) return false;
        Untrack(*b);
        RemoveBodyFromWorld(*b);
        for (auto& c : colliders)
            if (c->body == b.get()) c->body = nullptr, c->attached = false;
        return true;
    });
}

void PhysicsWorld::Impl::Flush() {
    TakeMoves();
    if (!structureDirty && movedColliders.empty()) return;
    // The walks over every slot (the sweep, the builds) only when some slot needs building or
    // the set of bodies changed; a collider that just went away needs neither.
    const bool walkAll = structureDirty && (slotsDirty || checkedEpoch != attachEpoch);
    if (walkAll) SweepDeadSlots();
    // A collider's body changes with the set of bodies or with its ancestor chain; an unmoved
    // chain has kept its ancestors, and a re-parent moves the chain.
    auto check = [this](ColliderSlot& c) {
        const std::uint64_t stamp = c.collider->GetTransform().ChainStamp();
        if (c.attached && c.attachEpoch == attachEpoch && c.attachStamp == stamp) return;
        c.attachStamp = stamp;
        if (!c.attached || c.attachEpoch != attachEpoch ||
            c.chainKey != ChainKey(c.collider->GetTransform()))
            ResolveAttachment(c);
    };
    if (structureDirty && checkedEpoch != attachEpoch) {
        for (auto& c : colliders) check(*c);
        checkedEpoch = attachEpoch;
    } else if (structureDirty && !addedColliders.empty()) {
        // The same set of bodies: only new colliders and moved ones can have another, in id
        // order as the walk over every collider would take them.
        toCheck.assign(movedColliders.begin(), movedColliders.end());
        toCheck.insert(toCheck.end(), addedColliders.begin(), addedColliders.end());
        std::sort(toCheck.begin(), toCheck.end(), ById);
        toCheck.erase(std::unique(toCheck.begin(), toCheck.end()), toCheck.end());
        for (ColliderSlot* c : toCheck) check(*c);
    } else {
        for (ColliderSlot* c : movedColliders) check(*c);
    }
    addedColliders.clear();
    if (!structureDirty) return;
    if (slotsDirty) {
        for (auto& c : colliders) {
            if (!c->dirty) continue;
            RemoveColliderFromWorld(*c);
            if (c->body && !c->collider->IsTrigger()) {
                c->body->dirty = true;
                RemoveBodyFromWorld(*c->body);
            }
            c->shape = MakeShape(*c->collider, WorldPose(c->collider->GetTransform()).scale);
            if (c->collider->IsTrigger() || !c->body) {
                if (c->body) std::erase(c->body->solids, c.get());
                BuildStandalone(*c);
            } else {
                c->object.reset();
            }
            c->dirty = false;
        }
        for (auto& b : bodies)
            if (b->dirty) BuildBody(*b);
        slotsDirty = false;
    }
    if (ridersDirty) ListRiders();
    ridersDirty = false;
    structureDirty = false;
}

// --- the system ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<Impl>(world, gravity_)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (auto* existing = world.GetSystem<PhysicsWorld>()) return *existing;
    return world.AddSystem(std::make_unique<PhysicsWorld>(world));
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    impl_->dynamics.setGravity(ToBt(gravity));
    for (auto& b : impl_->bodies)
        if (b->inWorld && b->rigidbody->UseGravity() && !b->rigidbody->IsKinematic()) {
            b->body->setGravity(ToBt(gravity));
            impl_->Wake(*b);
        }
}

void PhysicsWorld::SetSleepingAllowed(bool allowed) {
    if (allowed == impl_->sleepingAllowed) return;
    impl_->sleepingAllowed = allowed;
    for (auto& b : impl_->bodies)
        if (b->inWorld) {
            if (!allowed) impl_->Wake(*b);
            impl_->ApplySleepState(*b);
        }
}

bool PhysicsWorld::SleepingAllowed() const {
    return impl_->sleepingAllowed;
}

void PhysicsWorld::SyncTransforms() {
    impl_->Flush();
    impl_->SyncTransforms();
    if (impl_->structureDirty) impl_->Flush();
}

void PhysicsWorld::FixedStep(World& world, float step) {
    SyncTransforms();
    for (auto& f : impl_->forces) {
        ConstantForce* cf = f.ref.Get();
        if (!cf || !cf->IsActiveAndEnabled()) continue;
        Rigidbody* rb = cf->GetComponent<Rigidbody>();
        if (!rb || !rb->slot_ || !rb->slot_->inWorld || rb->IsKinematic()) continue;
        if (cf->force == Vector3(0.0f)) continue;
        impl_->Wake(*rb->slot_);
        rb->slot_->body->applyCentralForce(ToBt(cf->force));
    }
    impl_->UnparkNearAwake(step);
    // Sleeping and parked bodies stand still.
    for (BodySlot* b : impl_->awake) b->preStepVelocity = FromBt(b->body->getLinearVelocity());
    impl_->RefreshPendingBounds();
    impl_->KeepRestingTreeBalanced();
    impl_->dynamics.stepSimulation(step, 0, step);
    impl_->SortOutRest();
    impl_->WriteBack();
    impl_->CollectEnters();
    impl_->DeliverEnters(world);
    impl_->ParkQuietSleepers();
}

void PhysicsWorld::SceneUnloaded(World& /*world*/) {
    impl_->Flush();
}

void PhysicsWorld::WorldClosing(World& /*world*/) {
    impl_->DetachAll();
}

void PhysicsWorld::WakeBody(Rigidbody& rb) {
    if (rb.slot_) impl_->Wake(*rb.slot_);
}

// --- registration by the components ------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.slot_) return;
    auto slot = std::make_unique<BodySlot>();
    slot->id = ++impl_->nextId;
    slot->rigidbody = &rb;
    slot->ref = rb.SelfRefAs<Rigidbody>();
    slot->owner = &rb.Object();
    rb.slot_ = slot.get();
    rb.physics_ = this;
    impl_->Track(*slot, rb.Object());
    impl_->bodies.push_back(std::move(slot));
    impl_->slotsDirty = true;
    ++impl_->attachEpoch;
    impl_->structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodySlot* slot = rb.slot_;
    if (!slot) return;
    impl_->RemoveBodyFromWorld(*slot);
    for (auto& c : impl_->colliders)
        if (c->body == slot) {
            c->body = nullptr;
            c->attached = false;
            c->dirty = true;
            impl_->slotsDirty = true;
        }
    rb.slot_ = nullptr;
    impl_->Untrack(*slot);
    EraseSlot(impl_->bodies, slot);
    ++impl_->attachEpoch;
    impl_->structureDirty = true;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
    BodySlot* slot = rb.slot_;
    if (!slot) return;
    impl_->RemoveBodyFromWorld(*slot);
    slot->dirty = true;
    impl_->slotsDirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::BodyConstraintsChanged(Rigidbody& rb) {
    BodySlot* slot = rb.slot_;
    if (!slot) return;
    if (!slot->inWorld || rb.IsKinematic()) {
        BodySettingsChanged(rb);
        return;
    }
    // Applied in place: the body keeps its pairs and its place in the simulation.
    btRigidBody& body = *slot->body;
    ApplyConstraints(body, rb.Constraints());
    body.setLinearVelocity(ToBt(rb.velocity_));
    body.setAngularVelocity(ToBt(rb.angularVelocity_));
    impl_->Wake(*slot);
}

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider.slot_) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->id = ++impl_->nextId;
    slot->collider = &collider;
    slot->ref = collider.SelfRefAs<Collider>();
    slot->owner = &collider.Object();
    collider.slot_ = slot.get();
    collider.physics_ = this;
    impl_->Track(*slot, collider.Object());
    impl_->addedColliders.push_back(slot.get());
    impl_->colliders.push_back(std::move(slot));
    impl_->slotsDirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderSlot* slot = collider.slot_;
    if (!slot) return;
    impl_->RemoveColliderFromWorld(*slot);
    if (slot->body) {
        if (std::erase(slot->body->solids, slot) > 0) {
            // The body's shape still refers to this collider's: take it out until rebuilt.
            impl_->RemoveBodyFromWorld(*slot->body);
            slot->body->dirty = true;
            impl_->slotsDirty = true;
        }
    }
    impl_->ForgetPairsOf(slot->id);
    collider.slot_ = nullptr;
    impl_->Untrack(*slot);
    EraseSlot(impl_->colliders, slot);
    impl_->structureDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    ColliderSlot* slot = collider.slot_;
    if (!slot) return;
    impl_->RemoveColliderFromWorld(*slot);
    if (slot->body) {
        impl_->RemoveBodyFromWorld(*slot->body);
        slot->body->dirty = true;
    }
    slot->dirty = true;
    impl_->slotsDirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::AddConstantForce(ConstantForce& force) {
    for (auto& f : impl_->forces)
        if (f.component == &force) return;
    impl_->forces.push_back({&force, force.SelfRefAs<ConstantForce>()});
}

void PhysicsWorld::RemoveConstantForce(ConstantForce& force) {
    std::erase_if(impl_->forces,
                  [&force](const ConstantForceSlot& f) { return f.component == &force || !f.ref; });
}

}  // namespace sr
