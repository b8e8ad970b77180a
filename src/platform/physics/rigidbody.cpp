// Rigidbody and ConstantForce: thin front ends over the PhysicsWorld's body slots. While a body
// is out of the simulation (not built yet, or being rebuilt) the component holds its velocity.
#include "platform/log.h"
#include "platform/physics/physics_impl.h"

namespace sr {

using namespace physics_detail;

namespace {

// Zeroes each axis whose flag is set in c: (3, 4, 5) with only the y flag set becomes (3, 0, 5).
// The callers choose the position or rotation flags.
Vector3 Masked(const Vector3& v, RigidbodyConstraints c, RigidbodyConstraints x,
               RigidbodyConstraints y, RigidbodyConstraints z) {
    return Vector3(HasAny(c, x) ? 0.0f : v.x, HasAny(c, y) ? 0.0f : v.y, HasAny(c, z) ? 0.0f : v.z);
}

Vector3 MaskLinear(const Vector3& v, RigidbodyConstraints c) {
    return Masked(v, c, RigidbodyConstraints::FreezePositionX,
                  RigidbodyConstraints::FreezePositionY, RigidbodyConstraints::FreezePositionZ);
}

Vector3 MaskAngular(const Vector3& v, RigidbodyConstraints c) {
    return Masked(v, c, RigidbodyConstraints::FreezeRotationX,
                  RigidbodyConstraints::FreezeRotationY, RigidbodyConstraints::FreezeRotationZ);
}

}  // namespace

// Only a body that still holds a slot has to be taken out of the physics world.
Rigidbody::~Rigidbody() {
    if (physics_ && slot_) physics_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(GetWorld()).AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->RemoveBody(*this);
}

// In the world Bullet's value is the current one, also for a kinematic body, whose velocity
// follows from its moves. Outside it a kinematic body reports zero, though velocity_ keeps what
// was stored.
Vector3 Rigidbody::Velocity() const {
    if (slot_ && slot_->inWorld) return FromBt(slot_->body->getLinearVelocity());
    return isKinematic_ ? Vector3(0.0f) : velocity_;
}

// The masked value is stored even when Bullet is not told, so a body out of the world or kinematic
// still holds it. Setting a velocity does not wake a Bullet body by itself, so without the wake
// call a sleeping one would stay put.
void Rigidbody::SetVelocity(const Vector3& velocity) {
    velocity_ = MaskLinear(velocity, constraints_);
    if (slot_ && slot_->inWorld && !isKinematic_) {
        slot_->body->setLinearVelocity(ToBt(velocity_));
        physics_->WakeBody(*this);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    if (slot_ && slot_->inWorld) return FromBt(slot_->body->getAngularVelocity());
    return isKinematic_ ? Vector3(0.0f) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    angularVelocity_ = MaskAngular(radiansPerSecond, constraints_);
    if (slot_ && slot_->inWorld && !isKinematic_) {
        slot_->body->setAngularVelocity(ToBt(angularVelocity_));
        physics_->WakeBody(*this);
    }
}

// Adds to the live velocity, not the stored one, which may be older than the last step.
// SetVelocity then masks the sum: (1, 0, 0) plus (0, 2, 0) with y frozen stays (1, 0, 0).
void Rigidbody::AddVelocityChange(const Vector3& deltaVelocity) {
    if (isKinematic_) return;
    SetVelocity(Velocity() + deltaVelocity);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    // Set first: leaving kinematic keeps the velocity the body had from following its transform.
    isKinematic_ = kinematic;
    if (physics_) physics_->BodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    if (constraints == constraints_) return;
    // The stored velocities may be out of date while Bullet moves the body, so the live ones are
    // fetched before masking. Otherwise the masked values would come from an old velocity.
    if (slot_ && slot_->inWorld && !isKinematic_) {
        velocity_ = FromBt(slot_->body->getLinearVelocity());
        angularVelocity_ = FromBt(slot_->body->getAngularVelocity());
    }
    constraints_ = constraints;
    // Motion on a newly frozen axis is dropped for good; lifting the constraint later does not
    // bring it back.
    velocity_ = MaskLinear(velocity_, constraints_);
    angularVelocity_ = MaskAngular(angularVelocity_, constraints_);
    if (physics_) physics_->BodyConstraintsChanged(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (useGravity == useGravity_) return;
    useGravity_ = useGravity;
    if (physics_) physics_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negation so that NaN is refused along with zero and negative values. The old
    // mass stays in force.
    if (!(mass > 0.0f)) {
        Log::Error("Rigidbody on '" + Object().Name() + "': mass must be positive, kept " +
                   std::to_string(mass_));
        return;
    }
    if (mass == mass_) return;
    mass_ = mass;
    if (physics_) physics_->BodySettingsChanged(*this);
}

Vector3 Rigidbody::Position() const {
    if (slot_ && slot_->inWorld) {
        // Bullet's transform is the object's pose times comOffset, so the inverse leads back to
        // the object's origin. With no rotation, an offset of (0, 1, 0) and a body at (0, 5, 0),
        // the result is (0, 4, 0).
        btTransform objectPose = slot_->body->getWorldTransform() * slot_->comOffset.inverse();
        return FromBt(objectPose.getOrigin());
    }
    return GetTransform().Position();
}

// A parked body counts as sleeping too, as it keeps its inactive state. A body out of the world
// does not.
bool Rigidbody::IsSleeping() const {
    return slot_ && slot_->inWorld && !slot_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (physics_) physics_->WakeBody(*this);
}

void ConstantForce::OnEnable() {
    PhysicsWorld::Of(GetWorld()).AddConstantForce(*this);
}

// Looks the system up and does nothing if the world has none.
void ConstantForce::OnDisable() {
    if (auto* physics = GetWorld().GetSystem<PhysicsWorld>()) physics->RemoveConstantForce(*this);
}

}  // namespace sr
