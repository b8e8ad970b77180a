// Colliders: registration with the PhysicsWorld and shape settings; a change rebuilds the shape
// before the next step or query.
#include "platform/log.h"
#include "platform/physics/physics_impl.h"

namespace sr {

// The slot keeps a plain pointer back to this collider, so a collider still registered must leave
// the PhysicsWorld before its memory goes. One without a slot has nothing to undo.
Collider::~Collider() {
    if (physics_ && slot_) physics_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Of(GetWorld()).AddCollider(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->RemoveCollider(*this);
}

// A trigger has a Bullet object of its own even on a body, while a solid collider becomes part of
// the body's shape, so a flip needs a rebuild.
void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
    if (center == center_) return;
    center_ = center;
    ShapeChanged();
}

// Setters store the new value before calling this. Without a slot nobody is told: a new slot
// starts dirty, so the stored values are picked up after registration.
void Collider::ShapeChanged() {
    if (physics_ && slot_) physics_->ColliderChanged(*this);
}

// The nearest active body wins, starting at the collider's own object. A disabled one is passed
// over, so a body further up may be returned; null means static.
Rigidbody* Collider::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        for (auto& c : t->Object().Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsActiveAndEnabled())
                return rb;
    return nullptr;
}

namespace {
// NaN fails both comparisons, so it is refused along with zero, negative and infinite sizes.
bool Positive(float v) {
    return v > 0.0f && v < std::numeric_limits<float>::infinity();
}

// Shape sizes set from code: a bad one is logged and ignored, so the shape stays valid.
bool AcceptSize(const Collider& c, const char* type, const char* what, bool ok) {
    if (!ok)
        Log::Error(std::string(type) + " on '" + c.Object().Name() + "': " + what +
                   " must be positive; ignored");
    return ok;
}
}  // namespace

void BoxCollider::SetSize(const Vector3& size) {
    if (!AcceptSize(*this, "BoxCollider", "size",
                    Positive(size.x) && Positive(size.y) && Positive(size.z)))
        return;
    size_ = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    if (!AcceptSize(*this, "SphereCollider", "radius", Positive(radius))) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!AcceptSize(*this, "CapsuleCollider", "radius", Positive(radius))) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!AcceptSize(*this, "CapsuleCollider", "height", Positive(height))) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // CapsuleDims indexes the scale vector with this axis, so a value outside 0 to 2 must not be
    // stored.
    if (axis < 0 || axis > 2) {
        Log::Error("CapsuleCollider on '" + Object().Name() + "': direction must be 0, 1 or 2");
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

}  // namespace sr
