// Inside the physics layer: the Bullet world and the slots that pair each component with its
// Bullet objects. Only src/platform/physics includes this.
//
// Ownership: the PhysicsWorld's Impl owns every slot and every Bullet object; components hold
// plain pointers to their slot while they are registered. Slots are kept in creation order (by
// id), which is also the order Bullet sees them in, so runs are reproducible.
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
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

// A body with no solid collider: it meets nothing, so its broadphase leaf is not moved along
// with it (DynamicsWorld::updateAabbs) and searches of the broadphase pass over it.
inline bool Shapeless(const btCollisionObject& o) {
    return o.getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
}

// Rebuilds both trees of a broadphase balanced, split top down to groups of a few leaves.
// (Bullet's own optimize() finishes groups of up to 128 leaves bottom up, which costs the
// cube of a group's size: a 500-piece track took millions of instructions.)
void RebuildBalanced(btDbvtBroadphase& broadphase);

// What a Bullet object stands for, kept in its user index.
enum class ObjectKind : int { Body = 1, Collider = 2 };

// Where a body in the simulation is. Awake bodies are stepped; Bullet puts resting ones to
// sleep in its world; a sleeping body with nothing awake near it is parked: taken out of the
// stepped world into one that is only searched, so it costs a step nothing.
enum class BodyRest : std::uint8_t { Awake, Sleeping, Parked };

struct BodySlot;

struct ColliderSlot {
    std::uint64_t id = 0;
    Collider* collider = nullptr;
    const SceneObject* owner = nullptr;  // the collider's object, kept for when it is gone
    std::uint32_t objectIndex = 0;       // its object's entry in Impl::objectSlots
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
    std::uint32_t objectIndex = 0;       // its object's entry in Impl::objectSlots
    bool moved = false;                  // listed in Impl::movedBodies
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty; else a collider's shape
    std::vector<ColliderSlot*> solids;           // by id; the compound's children in order
    btTransform comOffset = btTransform::getIdentity();  // body frame in the object frame
    bool inWorld = false;  // in the simulation (stepped, or parked while it sleeps)
    BodyRest rest = BodyRest::Awake;
    bool leaving = false;  // being parked in this pass
    bool dirty = true;     // shape, mass or flags need rebuilding
    Pose synced;           // the transform's pose the body was last placed at or wrote back
    std::uint64_t stamp = kNeverSynced;  // chain stamp of that pose
    Vector3 preStepVelocity{0.0f};
};

// The slots of one scene object's components, at the index the object keeps
// (SceneObject::PhysicsIndex). `owner` says whose they are: an object whose slots were let go
// may still carry its old index after another object took it over.
struct ObjectSlots {
    const SceneObject* owner = nullptr;  // nullptr while the entry is free
    std::vector<BodySlot*> bodies;
    std::vector<ColliderSlot*> colliders;
};

struct ConstantForceSlot {
    ConstantForce* component = nullptr;
    Ref<ConstantForce> ref;
};

// Bullet's pair cache, except that removing an object skips the two walks over every pair
// while `pairsGone` says a batch removal has already taken the object's pairs out.
struct PairCache : btHashedOverlappingPairCache {
    bool pairsGone = false;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                               btDispatcher* dispatcher) override;
};

// Bullet's islands, built from the moving bodies alone: Bullet walks every collision object of
// the world twice per step to find them, static ones included. Same islands, same order.
class IslandManager : public btSimulationIslandManager {
  public:
    IslandManager(const btAlignedObjectArray<btRigidBody*>& moving,
                  const std::vector<btCollisionObject*>& kinematic)
        : moving_(moving), kinematic_(kinematic) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

  private:
    const btAlignedObjectArray<btRigidBody*>& moving_;
    const std::vector<btCollisionObject*>& kinematic_;
    std::vector<btRigidBody*> dynamic_;  // in the world's object order
};

// The stepped world. Its per-step passes over objects visit the moving ones only (the world's
// statics sleep and have their bounds refreshed by hand when moved), and many objects leave at
// once in one walk over the pairs and the object lists (one by one, each removal walks them).
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    DynamicsWorld(btDispatcher* dispatcher, PairCache& pairs, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* configuration);
    ~DynamicsWorld() override;
    // The others keep their order.
    void RemoveObjects(const std::vector<btCollisionObject*>& objects);
    // What moves without being among Bullet's moving bodies: kinematic bodies (Bullet files them
    // with the static ones) and colliders riding on a body. Kept by the owner of the world.
    std::vector<btCollisionObject*> kinematic;

    void updateAabbs() override;

  protected:
    void saveKinematicState(btScalar timeStep) override;

  private:
    PairCache& pairs_;
    IslandManager islands_{m_nonStaticRigidBodies, kinematic};
    std::vector<const btCollisionObject*> lookup_;  // reused
    std::vector<btCollisionObject*> active_;        // reused
};

// The layers a Bullet object stands for and the layers they meet, kept in its broadphase
// proxy's filter group and mask.
struct LayerFilter {
    int group = 0;
    int mask = 0;
    bool operator==(const LayerFilter&) const = default;
    [[nodiscard]] bool Meets(const LayerFilter& other) const {
        return (group & other.mask) != 0 && (other.group & mask) != 0;
    }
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

// A pair in contact, and the last enter pass whose manifolds still held a point of it. A pair
// whose body was parked loses its manifold; until a new one holds a point of it, it stays
// touching while the two bounds meet (`held`).
struct TouchingPair {
    PairKey key;
    std::uint64_t seenInPass = 0;
    ColliderSlot* a = nullptr;  // the pair's slots (its pairs go when a slot goes)
    ColliderSlot* b = nullptr;
    bool held = false;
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

    // Bullet's default pools (4096 manifolds and 4096 collision algorithms, a few MB) are
    // touched page by page as they fill and made a good part of a short process's page faults;
    // a scene here rarely has more than a few hundred contacts at once, and past the pool Bullet
    // takes memory from the heap, so small pools cost nothing when a scene is busier.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    physics_detail::PairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    physics_detail::DynamicsWorld dynamics{&dispatcher, pairCache, &broadphase, &solver,
                                           &configuration};
    physics_detail::PairFilter filter;
    // Parked bodies: searched by ray casts and wake-up queries, never stepped, and never
    // paired with each other.
    btNullPairCache parkedPairCache;
    btDbvtBroadphase parkedBroadphase{&parkedPairCache};
    btCollisionWorld parked{&dispatcher, &parkedBroadphase, &configuration};
    int parkedCount = 0;
    int parkedLeavesBalanced = 0;

    std::vector<std::unique_ptr<BodySlot>> bodies;          // by id
    std::vector<std::unique_ptr<ColliderSlot>> colliders;   // by id
    std::vector<physics_detail::ConstantForceSlot> forces;  // by registration
    std::vector<physics_detail::TouchingPair> touching;     // sorted by key; pairs in contact
    // Touching pairs with a parked side: nothing changes for them until it comes back.
    std::vector<physics_detail::TouchingPair> parkedPairs;
    bool pairsToReturn = false;  // a body left the parked world since the last enter pass
    // The last step's new pairs: events[entered[i]], in pair order. Both buffers are reused.
    std::vector<physics_detail::EnterEvent> events;
    std::vector<std::size_t> entered;
    std::uint64_t enterPass = 0;
    Collision delivered;  // reused for each collision handed to the handlers
    std::uint64_t nextId = 0;
    std::uint64_t attachEpoch = 1;  // bumped whenever the set of bodies changes
    bool structureDirty = true;
    // A structure pass checks every collider's body only when the set of bodies changed since
    // it last did (checkedEpoch); otherwise the colliders added since and the moved ones.
    std::uint64_t checkedEpoch = 0;
    std::vector<ColliderSlot*> addedColliders;
    std::vector<ColliderSlot*> toCheck;  // reused
    bool slotsDirty = true;              // some slot's `dirty` is set (or a slot is new)
    bool ridersDirty = true;  // a body or a collider on one went in or out: ListRiders again
    // Moves: the world's move log, taken before each sync, marks the slots on and below every
    // moved transform; only those are looked at (statics and resting bodies cost nothing).
    std::vector<physics_detail::ObjectSlots> objectSlots{1};  // entry 0 stands for none
    std::vector<std::uint32_t> freeObjectSlots;
    std::vector<Transform*> movedTransforms;   // reused buffer
    std::vector<const Transform*> movesBelow;  // reused by TakeMoves
    std::vector<BodySlot*> movedBodies;
    std::vector<ColliderSlot*> movedColliders;
    bool sleepingAllowed = true;
    // Bit b of layerMeets[a]: layers a and b meet (layer_filter.cpp).
    std::array<std::uint32_t, 32> layerMeets = LayersAllMeet();
    // Bodies in the stepped world, by id: awake (and kinematic) ones, and sleeping ones. The
    // passes of a step walk these, not every body.
    std::vector<BodySlot*> awake;
    std::vector<BodySlot*> sleeping;
    // Colliders of their own riding on a body (triggers on a body): awake like their bodies.
    std::vector<ColliderSlot*> riders;
    std::vector<BodySlot*> wakeList;                 // reused
    std::vector<btCollisionObject*> leavingObjects;  // reused
    // Objects placed by code whose broadphase bounds are not refreshed yet (marked with
    // kBoundsPending in their second user index): Bullet refreshes awake objects itself at the
    // start of a step, the rest are done here once per step. Ray casts test them directly.
    std::vector<btCollisionObject*> boundsPending;
    // Leaves of the broadphase's tree of resting objects when it was last rebuilt balanced.
    int restingLeavesBalanced = 0;

    // Structure: attachments, shapes and Bullet objects brought up to date.
    void Flush();
    void DetachAll();  // every Bullet object out at once, every component let go
    void SweepDeadSlots();
    void ResolveAttachment(ColliderSlot& c);
    void BuildBody(BodySlot& b);
    void BuildStandalone(ColliderSlot& c);
    void RemoveBodyFromWorld(BodySlot& b);
    void RemoveColliderFromWorld(ColliderSlot& c);
    void ApplySleepState(BodySlot& b);
    // Sleep and parking (sleep.cpp).
    void Wake(BodySlot& b);  // into the stepped world, awake
    void Unpark(BodySlot& b);
    // The parked bodies other than `self` whose bounds meet the box, by id.
    void FindParked(const btVector3& lo, const btVector3& hi, const btCollisionObject* self,
                    std::vector<BodySlot*>& found);
    void ListAwake(BodySlot& b);
    void Unlist(BodySlot& b);
    void UnparkNearAwake(float step);  // before a step: parked bodies something awake nears
    void SortOutRest();                // after a step: who woke, who fell asleep, who parks
    void ParkQuietSleepers();
    void ReturnParkedPairs();  // the pairs of bodies no longer parked, back among the others
    void ListRiders();
    [[nodiscard]] bool BoundsMeet(const ColliderSlot& a, const ColliderSlot& b) const;
    // Wakes every sleeping body whose bounds overlap `object`'s (it moved or is going away).
    void WakeBodiesAround(const btCollisionObject& object);
    void MarkBoundsPending(btCollisionObject& object);
    void ForgetPendingBounds(btCollisionObject* object);
    void RefreshPendingBounds();
    void KeepRestingTreeBalanced();
    void ForgetPairsOf(std::uint64_t colliderId);
    void Track(BodySlot& b, SceneObject& owner);
    void Track(ColliderSlot& c, SceneObject& owner);
    void Untrack(BodySlot& b);
    void Untrack(ColliderSlot& c);
    std::uint32_t ObjectSlotsIndex(SceneObject& owner);
    void ReleaseObjectSlots(std::uint32_t index);
    // The object's slots, nullptr when it has none.
    [[nodiscard]] const physics_detail::ObjectSlots* SlotsOf(const SceneObject& object) const;
    // Marks the slots on and below every transform moved since the last call.
    void TakeMoves();

    // Poses: transforms to Bullet before a step, Bullet to transforms after.
    void SyncTransforms();
    void WriteBack();

    // Events: the pairs that started touching in the last step, then their handlers.
    void CollectEnters();
    void DeliverEnters(World& world);
    static bool Reportable(const ColliderSlot& a, const ColliderSlot& b);

    // Layers (layer_filter.cpp): the filter a Bullet object is added with, and its refresh when
    // a layer or the matrix changed.
    static std::array<std::uint32_t, 32> LayersAllMeet();
    using LayerFilter = physics_detail::LayerFilter;
    [[nodiscard]] LayerFilter FilterFor(std::uint32_t layers) const;
    [[nodiscard]] LayerFilter FilterOf(const BodySlot& b) const;
    [[nodiscard]] LayerFilter FilterOf(const ColliderSlot& c) const;  // its Bullet object's
    // True when the object's filter changed and its pairs were made again.
    bool Refilter(btCollisionObject& object, const LayerFilter& filter);
    void RefilterBody(BodySlot& b);
    void RefilterStandalone(ColliderSlot& c);
    // Touching pairs whose sides no longer meet part.
    void PartPairsThatNoLongerMeet();
    void LayerChanged(const SceneObject& object);
    void LayerMatrixChanged();

    BodySlot* FindBody(const Rigidbody& rb);
    ColliderSlot* ColliderAt(const btCollisionObject* object, int childIndex) const;
};

}  // namespace sr
