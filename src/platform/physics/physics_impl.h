// Inside the physics layer: the Bullet world and the slots that pair each component with its
// Bullet objects. Only src/platform/physics includes this.
//
// Ownership: the PhysicsWorld's Impl owns every slot and every Bullet object; components hold
// plain pointers to their slot while they are registered. Slots are kept in creation order (by
// id), which is also the order Bullet sees them in, so runs are reproducible.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics.h"

namespace sr::physics_detail {

// A world pose read in one walk up the hierarchy, plus a key of the ancestor chain so a
// re-parent is noticed.
struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation = IdentityRotation();
    Vector3 scale{1.0f};
    bool operator==(const Pose&) const = default;
};
Pose WorldPose(const Transform& t);
std::uint64_t ChainKey(const Transform& t);

btVector3 ToBt(const Vector3& v);
btQuaternion ToBt(const Quaternion& q);
Vector3 FromBt(const btVector3& v);
Quaternion FromBt(const btQuaternion& q);
btTransform ToBt(const Pose& p);

// A slot's transform stamp before its first sync.
inline constexpr std::uint64_t kNeverSynced = ~std::uint64_t{0};

// The second user index of an object whose broadphase bounds are out of date.
inline constexpr int kBoundsPending = 1;

// What a Bullet object stands for, kept in its user index.
enum class ObjectKind : int { Body = 1, Collider = 2 };

struct BodySlot;

struct ColliderSlot {
    std::uint64_t id = 0;
    Collider* collider = nullptr;
    const SceneObject* owner = nullptr;  // the collider's object, kept for when it is gone
    bool moved = false;                  // listed in Impl::movedColliders
    Ref<Collider> ref;
    BodySlot* body = nullptr;                  // attached body, nullptr when static
    bool attached = false;                     // attachment resolved at least once
    std::uint64_t chainKey = 0;                // ancestor chain when the attachment was resolved
    std::uint64_t attachEpoch = 0;             // body set when the attachment was resolved
    std::uint64_t attachStamp = kNeverSynced;  // chain stamp when the attachment was checked
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone: static or trigger
    bool inWorld = false;
    bool dirty = true;                   // shape or object needs rebuilding
    Pose synced;                         // the transform's pose the standalone object was placed at
    std::uint64_t stamp = kNeverSynced;  // chain stamp of that pose
    btTransform centerOffset = btTransform::getIdentity();  // shape frame in the object frame
    int childIndex = -1;  // index in the body's compound, -1 when not a compound child
};

struct BodySlot {
    std::uint64_t id = 0;
    Rigidbody* rigidbody = nullptr;
    const SceneObject* owner = nullptr;  // the body's object, kept for when it is gone
    bool moved = false;                  // listed in Impl::movedBodies
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty; else a collider's shape
    std::vector<ColliderSlot*> solids;           // by id; the compound's children in order
    btTransform comOffset = btTransform::getIdentity();  // body frame in the object frame
    bool inWorld = false;
    bool dirty = true;  // shape, mass or flags need rebuilding
    Pose synced;        // the transform's pose the body was last placed at or wrote back
    std::uint64_t stamp = kNeverSynced;  // chain stamp of that pose
    Vector3 preStepVelocity{0.0f};
};

// The slots of one scene object's components.
struct ObjectSlots {
    std::vector<BodySlot*> bodies;
    std::vector<ColliderSlot*> colliders;
};

struct ConstantForceSlot {
    ConstantForce* component = nullptr;
    Ref<ConstantForce> ref;
};

// Broadphase filter: which pairs are worth a narrowphase test.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// One touching pair of colliders, lower id first.
struct PairKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    auto operator<=>(const PairKey&) const = default;
};

// A pair in contact, and the last enter pass whose manifolds still held a point of it.
struct TouchingPair {
    PairKey key;
    std::uint64_t seenInPass = 0;
    ColliderSlot* a = nullptr;  // the pair's slots (its pairs go when a slot goes)
    ColliderSlot* b = nullptr;
};

// A pair that started touching this step, seen from its lower-id side `a`.
struct EnterEvent {
    PairKey key;
    ColliderSlot* slotA = nullptr;
    ColliderSlot* slotB = nullptr;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    std::vector<ContactPoint> contactsForA;  // normals point towards a
    Vector3 velocityA{0.0f}, velocityB{0.0f};
};

// The collision shape of a collider at a given lossy scale, and its volume (for the centre of
// mass of a compound body).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider, const Vector3& scale);
float ShapeVolume(const Collider& collider, const Vector3& scale);

}  // namespace sr::physics_detail

namespace sr {

struct PhysicsWorld::Impl {
    using BodySlot = physics_detail::BodySlot;
    using ColliderSlot = physics_detail::ColliderSlot;

    Impl(World& world, const Vector3& gravity);
    ~Impl();

    World& world;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    physics_detail::PairFilter filter;

    std::vector<std::unique_ptr<BodySlot>> bodies;          // by id
    std::vector<std::unique_ptr<ColliderSlot>> colliders;   // by id
    std::vector<physics_detail::ConstantForceSlot> forces;  // by registration
    std::vector<physics_detail::TouchingPair> touching;     // sorted by key; pairs in contact
    // The last step's new pairs: events[entered[i]], in pair order. Both buffers are reused.
    std::vector<physics_detail::EnterEvent> events;
    std::vector<std::size_t> entered;
    std::uint64_t enterPass = 0;
    Collision delivered;  // reused for each collision handed to the handlers
    std::uint64_t nextId = 0;
    std::uint64_t attachEpoch = 1;  // bumped whenever the set of bodies changes
    bool structureDirty = true;
    // Moves: the world's move log, taken before each sync, marks the slots on and below every
    // moved transform; only those are looked at (statics and resting bodies cost nothing).
    std::unordered_map<const SceneObject*, physics_detail::ObjectSlots> slotsOf;
    std::vector<Transform*> movedTransforms;  // reused buffer
    std::vector<BodySlot*> movedBodies;
    std::vector<ColliderSlot*> movedColliders;
    bool sleepingAllowed = true;
    // Objects placed by code whose broadphase bounds are not refreshed yet (marked with
    // kBoundsPending in their second user index): Bullet refreshes awake objects itself at the
    // start of a step, the rest are done here once per step. Ray casts test them directly.
    std::vector<btCollisionObject*> boundsPending;
    // Leaves of the broadphase's tree of resting objects when it was last rebuilt balanced.
    int restingLeavesBalanced = 0;

    // Structure: attachments, shapes and Bullet objects brought up to date.
    void Flush();
    void SweepDeadSlots();
    void ResolveAttachment(ColliderSlot& c);
    void BuildBody(BodySlot& b);
    void BuildStandalone(ColliderSlot& c);
    void RemoveBodyFromWorld(BodySlot& b);
    void RemoveColliderFromWorld(ColliderSlot& c);
    void ApplySleepState(BodySlot& b);
    // Wakes every sleeping body whose bounds overlap `object`'s (it moved or is going away).
    void WakeBodiesAround(const btCollisionObject& object);
    void MarkBoundsPending(btCollisionObject& object);
    void ForgetPendingBounds(btCollisionObject* object);
    void RefreshPendingBounds();
    void KeepRestingTreeBalanced();
    void ForgetPairsOf(std::uint64_t colliderId);
    void Track(BodySlot& b);
    void Track(ColliderSlot& c);
    void Untrack(BodySlot& b);
    void Untrack(ColliderSlot& c);
    // Marks the slots on and below every transform moved since the last call.
    void TakeMoves();

    // Poses: transforms to Bullet before a step, Bullet to transforms after.
    void SyncTransforms();
    void WriteBack();

    // Events: the pairs that started touching in the last step, then their handlers.
    void CollectEnters();
    void DeliverEnters(World& world);
    static bool Reportable(const ColliderSlot& a, const ColliderSlot& b);

    BodySlot* FindBody(const Rigidbody& rb);
    ColliderSlot* ColliderAt(const btCollisionObject* object, int childIndex) const;
};

}  // namespace sr
