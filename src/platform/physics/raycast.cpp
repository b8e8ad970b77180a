// Ray casts against the colliders of the world, filtered by the colliders' object layers.
// Filtering happens per collider, inside compound bodies too, so a layer mask sees exactly the
// colliders on its layers.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_impl.h"

namespace sr {

using namespace physics_detail;

namespace {

// One accepted hit, kept raw until Cast sorts and converts it. The fraction runs from 0 at the
// start of the cast segment to 1 at its end, and the normal is in world space but not yet of unit
// length for certain. The slot is borrowed.
struct RayHitRecord {
    ColliderSlot* collider;
    float fraction;
    btVector3 normal;
};

// Gathers hits from each pass Cast makes with the same instance, so in nearest-only mode a hit
// found in one pass shortens the ray for the next. Objects are filtered coarsely first, then the
// collider that was struck is checked on its own.
class LayerRayCallback : public btCollisionWorld::RayResultCallback {
  public:
    LayerRayCallback(const PhysicsWorld::Impl& impl, LayerMask mask, QueryTriggers triggers,
                     bool all)
        : impl_(impl), mask_(mask), triggers_(triggers), all_(all) {
        // Both filter directions pass; the real filtering is ours.
        m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Bounds out of date: tested on its own after the broadphase pass.
        if (o->getUserIndex2() == kBoundsPending) return false;
        return Wants(o);
    }

    // The user index tells what the user pointer holds: a collider slot, or else a body slot.
    // Casting without that test would read the wrong type. A body passes if at least one of its
    // solids does, so addSingleResult must still check which solid was hit.
    bool Wants(const btCollisionObject* o) const {
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Collider))
            return Accepts(*static_cast<const ColliderSlot*>(o->getUserPointer()));
        auto* body = static_cast<const BodySlot*>(o->getUserPointer());
        return std::any_of(body->solids.begin(), body->solids.end(),
                           [this](const ColliderSlot* c) { return Accepts(*c); });
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // Bullet passes a compound's child index through m_triangleIndex. Without shape info, -1
        // stands for no particular child.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* c = impl_.ColliderAt(r.m_collisionObject, child);
        // Handing back the current fraction leaves the ray as long as it was, so a rejected
        // collider does not hide an accepted one behind it.
        if (!c || !Accepts(*c)) return m_closestHitFraction;
        btVector3 normal =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({c, static_cast<float>(r.m_hitFraction), normal});
        m_collisionObject = r.m_collisionObject;
        if (all_) return m_closestHitFraction;  // keep the whole length
        // Shortening the ray makes Bullet drop anything farther away. Earlier, farther records
        // stay in hits, which is why Cast sorts in this mode too.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    std::vector<RayHitRecord> hits;

  private:
    // Layer and trigger state are read from the component at query time, so a change to either
    // counts from the next cast.
    bool Accepts(const ColliderSlot& c) const {
        if (triggers_ == QueryTriggers::Ignore && c.collider->IsTrigger()) return false;
        return mask_.Contains(c.collider->Object().Layer());
    }

    const PhysicsWorld::Impl& impl_;
    LayerMask mask_;
    QueryTriggers triggers_;
    bool all_;
};

// Every hit along the ray, nearest first, one per collider.
std::vector<RaycastHit> Cast(PhysicsWorld::Impl& impl, const Vector3& origin,
                             const Vector3& direction, float maxDistance, LayerMask mask,
                             QueryTriggers triggers, bool all) {
    float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance > 0.0f) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return {};
    Vector3 dir = direction / length;
    if (!std::isfinite(maxDistance)) {
        // Unbounded: far enough to leave everything the world holds.
        btVector3 lo, hi;
        impl.broadphase.getBroadphaseAabb(lo, hi);
        if (impl.parkedCount > 0) {
            btVector3 plo, phi;
            impl.parkedBroadphase.getBroadphaseAabb(plo, phi);
            lo.setMin(plo);
            hi.setMax(phi);
        }
        for (const btCollisionObject* o : impl.boundsPending) {
            btVector3 olo, ohi;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), olo, ohi);
            lo.setMin(olo);
            hi.setMax(ohi);
        }
        if (lo.x() > hi.x()) return {};  // nothing in the world
        btVector3 center = (lo + hi) * 0.5f;
        maxDistance = (ToBt(origin) - center).length() + (hi - lo).length() + 1.0f;
    }
    // What lies at the ray's very end is hit too (Bullet keeps only hits short of it), so a
    // probe exactly as long as the way down to a surface meets it.
    maxDistance += 1e-4f * std::max(1.0f, maxDistance);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    LayerRayCallback callback(impl, mask, triggers, all);
    impl.dynamics.rayTest(from, to, callback);
    if (impl.parkedCount > 0) impl.parked.rayTest(from, to, callback);
    // Objects moved since the last step are tested where they are now, without touching the
    // broadphase (the next step refreshes their bounds once).
    // Only those whose bounds meet the ray's can be hit, as the broadphase sees it.
    const btTransform fromT(btQuaternion::getIdentity(), from),
        toT(btQuaternion::getIdentity(), to);
    btVector3 rayLo = from, rayHi = from;
    rayLo.setMin(to);
    rayHi.setMax(to);
    const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold,
                          gContactBreakingThreshold);
    for (const btCollisionObject* o : impl.boundsPending) {
        if (!callback.Wants(o)) continue;
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        if (!TestAabbAgainstAabb2(lo - slack, hi + slack, rayLo, rayHi)) continue;
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o),
                                        o->getCollisionShape(), o->getWorldTransform(), callback);
    }

    auto& records = callback.hits;
    std::stable_sort(records.begin(), records.end(),
                     [](const RayHitRecord& a, const RayHitRecord& b) {
                         return a.fraction != b.fraction ? a.fraction < b.fraction
                                                         : a.collider->id < b.collider->id;
                     });
    std::vector<RaycastHit> out;
    std::vector<const ColliderSlot*> seen;
    for (const RayHitRecord& r : records) {
        if (std::find(seen.begin(), seen.end(), r.collider) != seen.end()) continue;
        seen.push_back(r.collider);
        RaycastHit hit;
        hit.collider = r.collider->collider;
        hit.distance = r.fraction * maxDistance;
        hit.point = origin + dir * hit.distance;
        btVector3 n = r.normal;
        hit.normal = n.length2() > 0.0f ? FromBt(n.normalized()) : -dir;
        out.push_back(hit);
        if (!all) break;
    }
    return out;
}

}  // namespace

// Transforms are synced first, so the ray meets objects where they have been moved to since the
// last step. Unusable input and a plain miss both give nullopt.
std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) {
    SyncTransforms();
    auto hits = Cast(*impl_, origin, direction, maxDistance, mask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

// No hit shortens the ray here, so colliders behind the first are found as well. A miss or
// unusable input gives an empty list.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    SyncTransforms();
    return Cast(*impl_, origin, direction, maxDistance, mask, triggers, true);
}

}  // namespace sr
