// Trigger and collision enters from Bullet's contact manifolds. A pair starts touching when one
// of its points reaches zero or negative distance, and stays touching while its manifold keeps
// any point (Bullet drops points past its breaking threshold): resting contacts hover around
// zero distance and would otherwise enter again and again. Events go out in pair order (lower
// collider id first), so runs are reproducible.
#include <algorithm>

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

// Calls fn(slot0, slot1, point) for every reportable point of every manifold; with
// `touchingOnly`, only for points at zero or negative distance.
template <class Fn>
void ForEachTouch(btCollisionDispatcher& dispatcher, const PhysicsWorld::Impl& impl,
                  bool touchingOnly, Fn&& fn) {
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (touchingOnly && p.getDistance() > 0.0f) continue;
            ColliderSlot* c0 = impl.ColliderAt(o0, p.m_index0);
            ColliderSlot* c1 = impl.ColliderAt(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (!PhysicsWorld::Impl::Reportable(*c0, *c1)) continue;
            fn(*c0, *c1, p);
        }
    }
}

PairKey KeyOf(const ColliderSlot& c0, const ColliderSlot& c1) {
    return c0.id < c1.id ? PairKey{c0.id, c1.id} : PairKey{c1.id, c0.id};
}

Vector3 VelocityOf(const ColliderSlot& c) {
    return c.body ? c.body->preStepVelocity : Vector3(0.0f);
}

}  // namespace

std::vector<EnterEvent> PhysicsWorld::Impl::CollectEnters() {
    std::vector<PairKey> touchingNow, inContact;
    touchingNow.reserve(touching.size() + 16);
    inContact.reserve(touching.size() + 16);
    ForEachTouch(
        dispatcher, *this, false,
        [&](ColliderSlot& c0, ColliderSlot& c1, const btManifoldPoint& p) {
            PairKey key = KeyOf(c0, c1);
            if (inContact.empty() || inContact.back() != key) inContact.push_back(key);
            if (p.getDistance() <= 0.0f && (touchingNow.empty() || touchingNow.back() != key))
                touchingNow.push_back(key);
        });
    auto sortUnique = [](std::vector<PairKey>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    sortUnique(touchingNow);
    sortUnique(inContact);

    std::vector<PairKey> entered, kept, current;
    std::set_difference(touchingNow.begin(), touchingNow.end(), touching.begin(), touching.end(),
                        std::back_inserter(entered));
    std::set_intersection(inContact.begin(), inContact.end(), touching.begin(), touching.end(),
                          std::back_inserter(kept));
    std::set_union(entered.begin(), entered.end(), kept.begin(), kept.end(),
                   std::back_inserter(current));
    touching = std::move(current);
    if (entered.empty()) return {};

    // Details only for the new pairs.
    std::vector<EnterEvent> events(entered.size());
    for (std::size_t i = 0; i < entered.size(); ++i) events[i].key = entered[i];
    ForEachTouch(dispatcher, *this, true,
                 [&](ColliderSlot& c0, ColliderSlot& c1, const btManifoldPoint& p) {
                     PairKey key = KeyOf(c0, c1);
                     auto it = std::lower_bound(entered.begin(), entered.end(), key);
                     if (it == entered.end() || *it != key) return;
                     EnterEvent& e = events[static_cast<std::size_t>(it - entered.begin())];
                     bool zeroIsA = c0.id < c1.id;
                     ColliderSlot& a = zeroIsA ? c0 : c1;
                     ColliderSlot& b = zeroIsA ? c1 : c0;
                     if (!e.a) {
                         e.a = a.ref;
                         e.b = b.ref;
                         if (a.body) e.bodyA = a.body->ref;
                         if (b.body) e.bodyB = b.body->ref;
                         e.trigger = a.collider->IsTrigger() || b.collider->IsTrigger();
                         e.velocityA = VelocityOf(a);
                         e.velocityB = VelocityOf(b);
                     }
                     if (e.trigger) return;
                     // Bullet's normal points from body 1 towards body 0.
                     Vector3 normal = FromBt(p.m_normalWorldOnB);
                     ContactPoint cp;
                     cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                     cp.normal = zeroIsA ? normal : -normal;
                     cp.separation = p.getDistance();
                     cp.thisCollider = a.collider;
                     cp.otherCollider = b.collider;
                     e.contactsForA.push_back(cp);
                 });
    for (auto& e : events)
        std::stable_sort(e.contactsForA.begin(), e.contactsForA.end(),
                         [](const ContactPoint& x, const ContactPoint& y) {
                             return x.separation < y.separation;
                         });
    return events;
}

namespace {

bool Live(const Ref<Collider>& c) {
    Collider* p = c.Get();
    return p && !p->IsDestroyed() && p->IsActiveAndEnabled();
}

// The collider's own object, then its body's object when the collider sits on a child of it.
std::vector<SceneObject*> Receivers(Collider& c, const Ref<Rigidbody>& body) {
    std::vector<SceneObject*> out{&c.Object()};
    if (Rigidbody* rb = body.Get(); rb && &rb->Object() != &c.Object())
        out.push_back(&rb->Object());
    return out;
}

Collision MakeCollision(const EnterEvent& e, bool forA) {
    Collision c;
    const Ref<Collider>& other = forA ? e.b : e.a;
    c.collider = other.Get();
    c.gameObject = &c.collider->Object();
    c.rigidbody = (forA ? e.bodyB : e.bodyA).Get();
    c.relativeVelocity = forA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    c.contacts = e.contactsForA;
    if (!forA)
        for (ContactPoint& p : c.contacts) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
    return c;
}

}  // namespace

void PhysicsWorld::Impl::DeliverEnters(World& world, const std::vector<EnterEvent>& events) {
    for (const EnterEvent& e : events) {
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
                Collision collision = MakeCollision(e, forA);
                for (SceneObject* receiver : Receivers(self, forA ? e.bodyA : e.bodyB)) {
                    if (!Live(e.a) || !Live(e.b)) break;
                    world.CallCollisionEnter(*receiver, collision);
                }
            }
        }
    }
}

}  // namespace sr
