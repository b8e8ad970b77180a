// Trigger and collision enters from Bullet's contact manifolds. A pair starts touching when one
// of its points reaches zero or negative distance, and stays touching while its manifold keeps
// any point (Bullet drops points past its breaking threshold): resting contacts hover around
// zero distance and would otherwise enter again and again. Events go out in pair order (lower
// collider id first), so runs are reproducible.
#include <algorithm>
#include <array>

#include "platform/physics/physics_impl.h"

namespace sr {

using namespace physics_detail;

bool PhysicsWorld::Impl::Reportable(const ColliderSlot& a, const ColliderSlot& b) {
    if (!a.body && !b.body) return false;
    if (a.body == b.body) return false;
    if (a.collider->IsTrigger() || b.collider->IsTrigger()) return true;
    bool dynamicA = a.body && !a.body->rigidbody->IsKinematic();
    bool dynamicB = b.body && !b.body->rigidbody->IsKinematic();
    return dynamicA || dynamicB;
}

namespace {

PairKey KeyOf(const ColliderSlot& c0, const ColliderSlot& c1) {
    return c0.id < c1.id ? PairKey{c0.id, c1.id} : PairKey{c1.id, c0.id};
}

Vector3 VelocityOf(const ColliderSlot& c) {
    return c.body ? c.body->preStepVelocity : Vector3(0.0f);
}

// The Bullet object a collider's contacts are made with: its own (static or trigger) or its
// body's.
const btCollisionObject* BulletObjectOf(const ColliderSlot& c) {
    if (c.object) return c.inWorld ? c.object.get() : nullptr;
    return c.body && c.body->inWorld ? c.body->body.get() : nullptr;
}

// Bullet leaves a pair alone while neither side is awake, manifold and all.
bool Resting(const ColliderSlot& c) {
    const btCollisionObject* o = BulletObjectOf(c);
    return o && !o->isActive();
}

// A body made of one shape, or a standalone collider: every point of its manifolds is one pair.
bool SingleShape(const btCollisionObject* o) {
    if (o->getUserIndex() == static_cast<int>(ObjectKind::Collider)) return true;
    return static_cast<const BodySlot*>(o->getUserPointer())->solids.size() <= 1;
}

}  // namespace

bool PhysicsWorld::Impl::BoundsMeet(const ColliderSlot& a, const ColliderSlot& b) const {
    const btCollisionObject* oa = BulletObjectOf(a);
    const btCollisionObject* ob = BulletObjectOf(b);
    const btBroadphaseProxy* pa = oa ? oa->getBroadphaseHandle() : nullptr;
    const btBroadphaseProxy* pb = ob ? ob->getBroadphaseHandle() : nullptr;
    return pa && pb &&
           TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax);
}

void PhysicsWorld::Impl::CollectEnters() {
    // One walk over the manifolds. A pair already touching only needs a point to stay; any other
    // pair enters at its first point at zero or negative distance, and its event takes every such
    // point. The buffers are members, so a step allocates nothing once they have grown.
    ++enterPass;
    entered.clear();
    ReturnParkedPairs();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Nothing changes between two resting sides; their pairs are kept below.
        if (!o0->isActive() && !o1->isActive()) continue;
        const bool onePair = SingleShape(o0) && SingleShape(o1);
        PairKey lastKey;
        bool lastHeld = false;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderSlot* c0 = ColliderAt(o0, p.m_index0);
            ColliderSlot* c1 = ColliderAt(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!Reportable(*c0, *c1)) continue;
            const PairKey key = KeyOf(*c0, *c1);
            if (j > 0 && lastHeld && key == lastKey) continue;
            auto held =
                std::lower_bound(touching.begin(), touching.end(), key,
                                 [](const TouchingPair& t, const PairKey& k) { return t.key < k; });
            lastKey = key;
            lastHeld = held != touching.end() && held->key == key;
            if (lastHeld) {
                held->seenInPass = enterPass;
                held->held = false;
                if (onePair) break;  // the rest of the manifold is the same pair
                continue;
            }
            if (p.getDistance() > 0.0f) continue;
            EnterEvent* e = nullptr;
            for (std::size_t k = 0; k < entered.size() && !e; ++k)
                if (events[entered[k]].key == key) e = &events[entered[k]];
            if (!e) {
                entered.push_back(entered.size());
                if (events.size() < entered.size()) events.emplace_back();
                e = &events[entered.back()];
                const bool zeroIsA = c0->id < c1->id;
                ColliderSlot& a = zeroIsA ? *c0 : *c1;
                ColliderSlot& b = zeroIsA ? *c1 : *c0;
                e->key = key;
                e->slotA = &a;
                e->slotB = &b;
                e->a = a.ref;
                e->b = b.ref;
                e->bodyA = a.body ? a.body->ref : Ref<Rigidbody>();
                e->bodyB = b.body ? b.body->ref : Ref<Rigidbody>();
                e->trigger = a.collider->IsTrigger() || b.collider->IsTrigger();
                e->velocityA = VelocityOf(a);
                e->velocityB = VelocityOf(b);
                e->contactsForA.clear();
            }
            if (e->trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            const bool zeroIsA = c0->id < c1->id;
            Vector3 normal = FromBt(p.m_normalWorldOnB);
            ContactPoint cp;
            cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            cp.normal = zeroIsA ? normal : -normal;
            cp.separation = p.getDistance();
            cp.thisCollider = zeroIsA ? c0->collider : c1->collider;
            cp.otherCollider = zeroIsA ? c1->collider : c0->collider;
            e->contactsForA.push_back(cp);
        }
    }

    // Pairs not seen this pass have separated, unless both sides rest, or the pair lost its
    // manifold to parking and its bounds still meet.
    std::erase_if(touching, [this](const TouchingPair& t) {
        if (t.seenInPass == enterPass || (Resting(*t.a) && Resting(*t.b))) return false;
        return !(t.held && BoundsMeet(*t.a, *t.b));
    });
    if (entered.empty()) return;
    // Events in pair order, deepest contact first.
    std::sort(entered.begin(), entered.end(),
              [this](std::size_t x, std::size_t y) { return events[x].key < events[y].key; });
    for (std::size_t index : entered) {
        EnterEvent& e = events[index];
        std::stable_sort(e.contactsForA.begin(), e.contactsForA.end(),
                         [](const ContactPoint& x, const ContactPoint& y) {
                             return x.separation < y.separation;
                         });
        auto at =
            std::lower_bound(touching.begin(), touching.end(), e.key,
                             [](const TouchingPair& t, const PairKey& k) { return t.key < k; });
        touching.insert(at, TouchingPair{e.key, enterPass, e.slotA, e.slotB});
    }
}

namespace {

bool Live(const Ref<Collider>& c) {
    Collider* p = c.Get();
    return p && !p->IsDestroyed() && p->IsActiveAndEnabled();
}

// The collider's own object, then its body's object when the collider sits on a child of it.
struct Receivers {
    std::array<SceneObject*, 2> objects{};
    std::size_t count = 0;
    Receivers(Collider& c, const Ref<Rigidbody>& body) {
        objects[count++] = &c.Object();
        if (Rigidbody* rb = body.Get(); rb && &rb->Object() != &c.Object())
            objects[count++] = &rb->Object();
    }
    [[nodiscard]] SceneObject* const* begin() const { return objects.data(); }
    [[nodiscard]] SceneObject* const* end() const { return objects.data() + count; }
};

// Fills `c` (a reused buffer) with what the receiving side of `e` is told.
void MakeCollision(const EnterEvent& e, bool forA, Collision& c) {
    const Ref<Collider>& other = forA ? e.b : e.a;
    c.collider = other.Get();
    c.gameObject = &c.collider->Object();
    c.rigidbody = (forA ? e.bodyB : e.bodyA).Get();
    c.relativeVelocity = forA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    c.contacts.assign(e.contactsForA.begin(), e.contactsForA.end());
    if (!forA)
        for (ContactPoint& p : c.contacts) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
}

}  // namespace

void PhysicsWorld::Impl::DeliverEnters(World& world) {
    for (std::size_t index : entered) {
        const EnterEvent& e = events[index];
        for (int side = 0; side < 2; ++side) {
            bool forA = side == 0;
            // A handler may have disabled, deactivated or destroyed either side.
            if (!Live(e.a) || !Live(e.b)) break;
            Collider& self = *(forA ? e.a : e.b).Get();
            Collider& other = *(forA ? e.b : e.a).Get();
            if (e.trigger) {
                for (SceneObject* receiver : Receivers(self, forA ? e.bodyA : e.bodyB)) {
                    if (!Live(e.a) || !Live(e.b)) break;
                    world.CallTriggerEnter(*receiver, other);
                }
            } else {
                if (e.contactsForA.empty()) break;
                MakeCollision(e, forA, delivered);
                for (SceneObject* receiver : Receivers(self, forA ? e.bodyA : e.bodyB)) {
                    if (!Live(e.a) || !Live(e.b)) break;
                    world.CallCollisionEnter(*receiver, delivered);
                }
            }
        }
    }
}

}  // namespace sr
