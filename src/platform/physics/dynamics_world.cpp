// The stepped world: Bullet's discrete dynamics world with its per-step passes over every
// collision object narrowed to the moving ones, and removal of many objects at once.
#include <algorithm>

#include "platform/physics/physics_impl.h"

namespace sr::physics_detail {

namespace {
// The world array index is an object's position in m_collisionObjects. Sorting by it gives objects
// gathered from separate lists the order a walk over the whole world would visit them in, which
// keeps runs reproducible.
bool InWorldOrder(const btCollisionObject* x, const btCollisionObject* y) {
    return x->getWorldArrayIndex() < y->getWorldArrayIndex();
}
}  // namespace

// --- islands -----------------------------------------------------------------------------------

void IslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    // As Bullet's own pass, which numbers the dynamic objects in the world's order; static
    // objects keep the tags they were given and take no part.
    dynamic_.clear();
    for (int i = 0; i < moving_.size(); ++i) {
        btRigidBody* b = moving_[i];
        b->setCompanionId(-1);
        b->setHitFraction(1.0f);
        if (!b->isStaticOrKinematicObject()) dynamic_.push_back(b);
    }
    for (btCollisionObject* o : kinematic_) {
        o->setCompanionId(-1);
        o->setHitFraction(1.0f);
    }
    std::sort(dynamic_.begin(), dynamic_.end(), InWorldOrder);
    // The tag is the body's element number in the union-find, so it must be set before findUnions
    // joins touching bodies by tag. Bodies at world indices 7, 2 and 9 are sorted to 2, 7, 9 and
    // get tags 0, 1, 2.
    for (std::size_t i = 0; i < dynamic_.size(); ++i)
        dynamic_[i]->setIslandTag(static_cast<int>(i));
    initUnionFind(static_cast<int>(dynamic_.size()));
    findUnions(dispatcher, world);
}

// Runs after updateActivationState and relies on dynamic_ being unchanged since then, because
// element i of the union-find still stands for dynamic_[i].
void IslandManager::storeIslandActivationState(btCollisionWorld* /*world*/) {
    for (std::size_t i = 0; i < dynamic_.size(); ++i) {
        const int index = static_cast<int>(i);
        btRigidBody* b = dynamic_[i];
        // The root element's number becomes the tag, so all bodies of one island end up with the
        // same one.
        b->setIslandTag(getUnionFind().find(index));
        // Bullet's island building reads this field as an index into the world's object array, not
        // as a set size. The position in dynamic_ would pick the wrong object as soon as a static
        // one comes before it.
        getUnionFind().getElement(index).m_sz = b->getWorldArrayIndex();
        b->setCompanionId(-1);
    }
    for (int i = 0; i < moving_.size(); ++i)
        if (moving_[i]->isStaticOrKinematicObject()) {
            // Tag -1 means no island: a static or kinematic object doesn't join the bodies
            // touching it into one.
            moving_[i]->setIslandTag(-1);
            moving_[i]->setCompanionId(-2);
        }
    for (btCollisionObject* o : kinematic_) {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
    }
}

// --- the world ---------------------------------------------------------------------------------

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, PairCache& pairs,
                             btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), pairs_(pairs) {
    // The base constructor has made a manager of its own in Bullet's aligned memory, so it is
    // destroyed and freed by hand. Clearing the ownership flag then keeps the base destructor from
    // freeing islands_, which is a member.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
}

DynamicsWorld::~DynamicsWorld() = default;

void DynamicsWorld::updateAabbs() {
    // Bullet's pass refreshes every active object, in the world's order; the others are static
    // (refreshed by hand when moved) or asleep. A body without a shape meets nothing, so its
    // leaf is left where it is (a character's limbs and its runner body move every step).
    active_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->isActive() && !Shapeless(*m_nonStaticRigidBodies[i]))
            active_.push_back(m_nonStaticRigidBodies[i]);
    for (btCollisionObject* o : kinematic)
        if (o->isActive() && !Shapeless(*o)) active_.push_back(o);
    std::sort(active_.begin(), active_.end(), InWorldOrder);
    for (btCollisionObject* o : active_) updateSingleAabb(o);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    auto save = [timeStep](btCollisionObject* o) {
        btRigidBody* b = btRigidBody::upcast(o);
        // The upcast gives null for colliders riding on a body, as they are plain collision
        // objects; they have no kinematic state to save.
        if (b && b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject())
            b->saveKinematicState(timeStep);
    };
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) save(m_nonStaticRigidBodies[i]);
    for (btCollisionObject* o : kinematic) save(o);
}

void RebuildBalanced(btDbvtBroadphase& broadphase) {
    constexpr int kBottomUpLeaves = 8;
    for (btDbvt& tree : broadphase.m_sets) tree.optimizeTopDown(kBottomUpLeaves);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!pairsGone) btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                      btDispatcher* dispatcher) {
    if (!pairsGone)
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

// The order matters: pairs go first, while their proxies can still be read, then the proxies, then
// the object list. The caller has to take the objects out of `kinematic` itself.
void DynamicsWorld::RemoveObjects(const std::vector<btCollisionObject*>& objects) {
    if (objects.empty()) return;
    // Sorted by address for the lookups only: what stays keeps its order.
    lookup_.assign(objects.begin(), objects.end());
    std::sort(lookup_.begin(), lookup_.end());
    auto leaving = [this](const void* o) {
        return std::binary_search(lookup_.begin(), lookup_.end(),
                                  static_cast<const btCollisionObject*>(o));
    };
    struct DropPairs : btOverlapCallback {
        decltype(leaving)& test;
        explicit DropPairs(decltype(leaving)& t) : test(t) {}
        bool processOverlap(btBroadphasePair& pair) override {
            // Returning true makes the cache drop the pair, so one leaving side is enough.
            return test(pair.m_pProxy0->m_clientObject) || test(pair.m_pProxy1->m_clientObject);
        }
    } drop(leaving);
    pairs_.processAllOverlappingPairs(&drop, m_dispatcher1);

    int kept = 0;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (!leaving(m_nonStaticRigidBodies[i]))
            m_nonStaticRigidBodies[kept++] = m_nonStaticRigidBodies[i];
    m_nonStaticRigidBodies.resize(kept);

    // destroyProxy asks the pair cache to clear each proxy's pairs; the walk above has done that
    // for the whole batch. The flag must be down again afterwards, or a later single removal would
    // leave pairs pointing at a destroyed proxy.
    pairs_.pairsGone = true;
    for (btCollisionObject* o : objects)
        if (btBroadphaseProxy* proxy = o->getBroadphaseHandle()) {
            getBroadphase()->destroyProxy(proxy, m_dispatcher1);
            o->setBroadphaseHandle(nullptr);
        }
    pairs_.pairsGone = false;

    kept = 0;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (leaving(o)) {
            o->setWorldArrayIndex(-1);
            continue;
        }
        // Indices must match positions again, since InWorldOrder and the island manager use them.
        // If B leaves A, B, C, D, then C moves from 2 to 1 and D from 3 to 2, while B gets -1 for
        // not being in a world.
        o->setWorldArrayIndex(kept);
        m_collisionObjects[kept++] = o;
    }
    m_collisionObjects.resize(kept);
}

}  // namespace sr::physics_detail
