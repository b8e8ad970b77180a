// Pose arithmetic between the transform hierarchy and Bullet, and the two sync passes of a step:
// transforms into Bullet before it, dynamic bodies back into their transforms after it.
#include "platform/physics/physics_impl.h"

namespace sr::physics_detail {

Pose WorldPose(const Transform& t) {
    // Walked from the object up, composing as Transform::Position/Rotation/LossyScale do.
    Pose p{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    for (const Transform* parent = t.Parent(); parent; parent = parent->Parent()) {
        p.position =
            parent->LocalPosition() + parent->LocalRotation() * (parent->LocalScale() * p.position);
        p.rotation = parent->LocalRotation() * p.rotation;
        p.scale = parent->LocalScale() * p.scale;
    }
    return p;
}

std::uint64_t ChainKey(const Transform& t) {
    std::uint64_t key = 1469598103934665603ull;
    for (const Transform* parent = t.Parent(); parent; parent = parent->Parent()) {
        key ^= reinterpret_cast<std::uintptr_t>(parent);
        key *= 1099511628211ull;
    }
    return key;
}

btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(glm::normalize(p.rotation)), ToBt(p.position));
}

}  // namespace sr::physics_detail

namespace sr {

using namespace physics_detail;

void PhysicsWorld::Impl::SyncTransforms() {
    TakeMoves();
    // Only slots on or below a moved transform are looked at. One whose chain stamp is the one
    // last synced has not moved after all (a body's own write-back); only the others pay for a
    // world pose.
    for (BodySlot* b : movedBodies) {
        b->moved = false;
        if (!b->inWorld) continue;
        const Transform& t = b->rigidbody->GetTransform();
        const std::uint64_t stamp = t.ChainStamp();
        if (stamp == b->stamp) continue;
        b->stamp = stamp;
        Pose pose = WorldPose(t);
        if (pose == b->synced) continue;
        b->synced = pose;
        btTransform placed = ToBt(pose) * b->comOffset;
        b->body->setWorldTransform(placed);
        // A kinematic body keeps its previous-step pose so Bullet derives its velocity from
        // the move; a dynamic body is teleported and keeps its velocity.
        if (!b->rigidbody->IsKinematic()) {
            b->body->setInterpolationWorldTransform(placed);
            Wake(*b);
        }
        MarkBoundsPending(*b->body);
    }
    movedBodies.clear();
    for (ColliderSlot* c : movedColliders) {
        c->moved = false;
        if (!c->inWorld || !c->object) continue;
        const Transform& t = c->collider->GetTransform();
        const std::uint64_t stamp = t.ChainStamp();
        if (stamp == c->stamp) continue;
        c->stamp = stamp;
        Pose pose = WorldPose(t);
        if (pose == c->synced) continue;
        if (pose.scale != c->synced.scale) {
            // The shape's extents follow the scale: rebuild it before the next query.
            c->dirty = true;
            slotsDirty = true;
            structureDirty = true;
        }
        c->synced = pose;
        c->object->setWorldTransform(ToBt(pose) * c->centerOffset);
        c->object->setInterpolationWorldTransform(c->object->getWorldTransform());
        // What rested against a static collider's old place must notice it has gone.
        if (c->object->isStaticObject() && !c->collider->IsTrigger()) WakeBodiesAround(*c->object);
        MarkBoundsPending(*c->object);
    }
    movedColliders.clear();
}

void PhysicsWorld::Impl::WriteBack() {
    // Sleeping and parked bodies have not moved.
    for (BodySlot* b : awake) {
        if (b->rigidbody->IsKinematic()) continue;
        btTransform objectPose = b->body->getWorldTransform() * b->comOffset.inverse();
        Transform& t = b->rigidbody->GetTransform();
        t.SetPositionAndRotation(FromBt(objectPose.getOrigin()),
                                 glm::normalize(FromBt(objectPose.getRotation())));
        // What the transform now reports, so only a later change counts as a move.
        b->synced = WorldPose(t);
        b->stamp = t.ChainStamp();
    }
}

}  // namespace sr
