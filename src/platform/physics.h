// Rigid-body physics on Bullet: rigid bodies, constant forces, box/sphere/capsule colliders,
// trigger and collision enter events, and ray casts against layer masks.
//
// [SECTION] Rigidbody      - velocity, velocity changes, kinematic flag, per-axis constraints
// [SECTION] ConstantForce  - a force applied every fixed step while enabled
// [SECTION] Colliders      - Collider base, BoxCollider, SphereCollider, CapsuleCollider
// [SECTION] Events         - ContactPoint, Collision
// [SECTION] PhysicsWorld   - the world system that steps Bullet; ray casts
//
// The engine keeps transforms and bodies in sync. Before each fixed step, bodies whose world
// pose was changed by code or by a moving parent are placed there (dynamic bodies keep their
// velocity), kinematic bodies follow their transforms and static colliders that moved are moved.
// After the step awake dynamic bodies write their pose back into their transform (as a local
// pose under their parent), then the step's new trigger and collision pairs are delivered.
// Only transforms whose change stamp moved are looked at, so unmoved statics cost nothing.
//
// A collider belongs to the nearest enabled Rigidbody on its object or an ancestor; without one
// it is static. A collider's layer is its object's layer; two layers can be told never to meet
// (PhysicsWorld::SetLayersCollide). Bullet types never appear here.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/scene.h"

namespace sr {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
struct ColliderSlot;
}  // namespace physics_detail

// Registers Rigidbody, ConstantForce and the colliders with the type registry.
void RegisterPhysicsTypes();

// ---------------------------------------------------------------------------------------------
// [SECTION] Rigidbody
// ---------------------------------------------------------------------------------------------

// Per-axis freezes, world axes. JSON: a list of names (["FreezePositionX", "FreezeRotation"])
// or the integer flags.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                             static_cast<std::uint32_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) != RigidbodyConstraints::None;
}

// JSON fields: "mass" (> 0 unless kinematic), "isKinematic", "useGravity", "constraints",
// "velocity", "angularVelocity".
class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    [[nodiscard]] Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);      // frozen axes stay still
    [[nodiscard]] Vector3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    // An instantaneous change of velocity, whatever the mass. Ignored while kinematic.
    void AddVelocityChange(const Vector3& deltaVelocity);

    [[nodiscard]] bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    [[nodiscard]] RigidbodyConstraints Constraints() const { return constraints_; }
    // SetConstraints(RigidbodyConstraints::None) removes every constraint.
    void SetConstraints(RigidbodyConstraints constraints);
    [[nodiscard]] bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    [[nodiscard]] float Mass() const { return mass_; }
    void SetMass(float mass);  // non-positive values are ignored

    // The pose the simulation holds for this body's object (equal to the transform after a
    // step; may differ between a code move and the next step).
    [[nodiscard]] Vector3 Position() const;

    // A resting body falls asleep with everything it rests against (see PhysicsWorld); a
    // velocity set from code, a move by code or a touch by an awake body wakes it.
    [[nodiscard]] bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();
    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 velocity_{0.0f};  // held here until the body exists in the simulation
    Vector3 angularVelocity_{0.0f};
    PhysicsWorld* physics_ = nullptr;
    physics_detail::BodySlot* slot_ = nullptr;  // owned by the PhysicsWorld
};

// ---------------------------------------------------------------------------------------------
// [SECTION] ConstantForce
// ---------------------------------------------------------------------------------------------

// Pushes the Rigidbody on the same object with `force` (world axes, newtons) every fixed step
// while the component is enabled. JSON fields: "force".
class ConstantForce : public Component {
  public:
    Vector3 force{0.0f};

    void OnEnable() override;
    void OnDisable() override;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Colliders
// ---------------------------------------------------------------------------------------------

enum class ColliderShape { Box, Sphere, Capsule };

// JSON fields shared by every collider: "isTrigger", "center" (local offset of the shape).
// Enabled and disabled with the component's own flag; a disabled collider reports nothing and
// ray casts miss it.
class Collider : public Component {
  public:
    ~Collider() override;

    [[nodiscard]] bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    [[nodiscard]] const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);
    [[nodiscard]] virtual ColliderShape Shape() const = 0;

    // The nearest enabled Rigidbody on this object or an ancestor; nullptr for a static collider.
    [[nodiscard]] Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    void ShapeChanged();  // rebuilds the simulated shape on the next step

  private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();
    bool isTrigger_ = false;
    Vector3 center_{0.0f};
    PhysicsWorld* physics_ = nullptr;
    physics_detail::ColliderSlot* slot_ = nullptr;  // owned by the PhysicsWorld
};

// JSON field "size": full extents in the object's local frame, each > 0. Default (1, 1, 1).
class BoxCollider : public Collider {
  public:
    [[nodiscard]] ColliderShape Shape() const override { return ColliderShape::Box; }
    [[nodiscard]] const Vector3& Size() const { return size_; }
    void SetSize(const Vector3& size);

  private:
    friend void RegisterPhysicsTypes();
    Vector3 size_{1.0f};
};

// JSON field "radius" (> 0, default 0.5); scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
  public:
    [[nodiscard]] ColliderShape Shape() const override { return ColliderShape::Sphere; }
    [[nodiscard]] float Radius() const { return radius_; }
    void SetRadius(float radius);

  private:
    friend void RegisterPhysicsTypes();
    float radius_ = 0.5f;
};

// JSON fields "radius" (> 0, default 0.5), "height" (> 0, default 2, end to end including the
// caps; at least the diameter) and "direction" (the long axis: 0/"X", 1/"Y" (default), 2/"Z").
class CapsuleCollider : public Collider {
  public:
    [[nodiscard]] ColliderShape Shape() const override { return ColliderShape::Capsule; }
    [[nodiscard]] float Radius() const { return radius_; }
    void SetRadius(float radius);
    [[nodiscard]] float Height() const { return height_; }
    void SetHeight(float height);
    [[nodiscard]] int Direction() const { return direction_; }
    void SetDirection(int axis);  // 0, 1 or 2

  private:
    friend void RegisterPhysicsTypes();
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Events
// ---------------------------------------------------------------------------------------------

struct ContactPoint {
    Vector3 point{0.0f};      // world, midway between the two surfaces
    Vector3 normal{0.0f};     // away from the other collider, towards this one
    float separation = 0.0f;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives. The pointers are valid for the duration of the call.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    SceneObject* gameObject = nullptr;   // the other collider's object
    Rigidbody* rigidbody = nullptr;      // the other collider's body, nullptr when static
    std::vector<ContactPoint> contacts;  // deepest first; never empty
    Vector3 relativeVelocity{0.0f};  // the other body's velocity minus this one's, before the step

    [[nodiscard]] const ContactPoint& GetContact(std::size_t index) const {
        return contacts.at(index);
    }
    [[nodiscard]] std::size_t ContactCount() const { return contacts.size(); }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] PhysicsWorld
// ---------------------------------------------------------------------------------------------

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();
inline constexpr LayerMask kAllLayers{0xFFFFFFFFu};

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};  // surface normal at the hit, facing the ray's origin side
    float distance = 0.0f;
    [[nodiscard]] Rigidbody* AttachedRigidbody() const {
        return collider ? collider->AttachedRigidbody() : nullptr;
    }
};

// The world system that owns the Bullet world. A World gets one on first use by a physics
// component, or up front through Physics::Attach (to set the gravity before the scene loads).
class PhysicsWorld : public WorldSystem {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world's PhysicsWorld, created and added on first call.
    static PhysicsWorld& Of(World& world);

    [[nodiscard]] Vector3 Gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity);  // default (0, -9.81, 0)

    // Sleeping (allowed by default): dynamic bodies that have rested for two seconds drop out
    // of the simulation, with the same wake-ups for the same inputs. A pair touching when its
    // bodies fall asleep stays touching, so waking sends no new enter. Bodies wake when moved
    // or given a velocity by code, when an awake body touches them, and when a static collider
    // they rest against moves or goes away. Off, every body is simulated every step.
    void SetSleepingAllowed(bool allowed);
    [[nodiscard]] bool SleepingAllowed() const;

    // Whether colliders on layers a and b meet (collide, or touch as trigger and collider).
    // Every pair of layers meets unless told otherwise. Colliders that do not meet are never
    // paired, so they cost a step nothing, and ray casts still see them by their layer masks.
    // A body made of colliders on several layers meets what any of them meets. A change takes
    // effect at once, as does moving an object to another layer (SceneObject::SetLayer): pairs
    // that no longer meet part (a later meeting enters again), pairs that now meet are made,
    // and the bodies concerned wake.
    void SetLayersCollide(int a, int b, bool collide);
    [[nodiscard]] bool LayersCollide(int a, int b) const;

    // The nearest hit along the ray. `direction` need not be unit length; maxDistance may be
    // kInfiniteDistance. Rays that start inside a collider do not hit it.
    [[nodiscard]] std::optional<RaycastHit> Raycast(
        const Vector3& origin, const Vector3& direction, float maxDistance = kInfiniteDistance,
        LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every hit along the ray, nearest first (one per collider).
    [[nodiscard]] std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = kInfiniteDistance,
        LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    // Places the simulation where the transforms are (also done before every step and query).
    void SyncTransforms();

    // WorldSystem
    void FixedStep(World& world, float step) override;
    void SceneUnloaded(World& world) override;
    void WorldClosing(World& world) override;
    void ObjectLayerChanged(World& world, SceneObject& object) override;

    // Used by the components' lifecycle handlers.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);
    void BodyConstraintsChanged(Rigidbody& body);
    void WakeBody(Rigidbody& body);  // back into the simulation if parked, and awake
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddConstantForce(ConstantForce& force);
    void RemoveConstantForce(ConstantForce& force);

    struct Impl;

  private:
    World& world_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl_;
};

// Conveniences for components: GetWorld() goes in, the world's PhysicsWorld answers.
namespace Physics {
inline PhysicsWorld& Attach(World& world) {
    return PhysicsWorld::Of(world);
}
[[nodiscard]] inline std::optional<RaycastHit> Raycast(
    World& world, const Vector3& origin, const Vector3& direction,
    float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
    QueryTriggers triggers = QueryTriggers::Collide) {
    return PhysicsWorld::Of(world).Raycast(origin, direction, maxDistance, mask, triggers);
}
[[nodiscard]] inline std::vector<RaycastHit> RaycastAll(
    World& world, const Vector3& origin, const Vector3& direction,
    float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
    QueryTriggers triggers = QueryTriggers::Collide) {
    return PhysicsWorld::Of(world).RaycastAll(origin, direction, maxDistance, mask, triggers);
}
}  // namespace Physics

}  // namespace sr
