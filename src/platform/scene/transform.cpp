// Transform hierarchy and pose arithmetic.
#include <algorithm>

#include "platform/log.h"
#include "platform/scene.h"

namespace sr {

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Takes one child name per path segment. An empty path returns this transform. The first child
// with a matching name is taken with no turning back: if two children are named "a", "a/b" looks
// only under the first.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->Object().Name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// The walk starts at this transform, so it counts as its own child. SetParent relies on that to
// refuse a transform as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("SetParent: '" + parent->Object().Name() + "' is inside '" + owner_->Name() +
                   "'; a transform cannot become its own descendant");
        return;
    }
    Vector3 worldPos{0.0f}, worldScale{1.0f};
    Quaternion worldRot = IdentityRotation();
    if (keepWorldPose) {
        // Read through the old parent, so this must come before the links change.
        worldPos = Position();
        worldRot = Rotation();
        worldScale = LossyScale();
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * worldRot : worldRot;
        if (parent_) {
            Vector3 ps = parent_->LossyScale();
            // Dividing by the parent's scale keeps the world scale: 6 under a parent of 2 becomes
            // 3 locally. An axis where the parent's scale is zero keeps the world value, avoiding
            // a division by zero.
            localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                  ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                  ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
        } else {
            localScale_ = worldScale;
        }
    }
    Changed();
    // The object's own flag is unchanged, but setting it again works out its active state under
    // the new parent, and may enable or disable the whole subtree.
    owner_->GetWorld().SetObjectActive(*owner_, owner_->ActiveSelf());
}

// Only this transform gets the new stamp_, though its descendants move in the world too. The
// subtree stamp goes to it and every ancestor, so a root shows that something below it changed.
void Transform::Changed() {
    World& world = owner_->GetWorld();
    stamp_ = world.NextTransformStamp();
    RenewSubtreeStamps(stamp_);
    world.TransformMoved(*this);
}

// Renews the subtree stamps alone: stamp_ stays as it was and the world is not told of a move.
void Transform::NoteChange() {
    RenewSubtreeStamps(owner_->GetWorld().NextTransformStamp());
}

void Transform::RenewSubtreeStamps(std::uint64_t stamp) {
    for (Transform* t = this; t; t = t->parent_) t->subtreeStamp_ = stamp;
}

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

// Multiplies the scales axis by axis and ignores rotations, so it is only approximate under a
// rotated parent with uneven scale.
Vector3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vector3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternion& world) {
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : world);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Rotate(const Vector3& localAxis, float degrees) {
    // Multiplying on the right turns about the transform's own axes. Normalizing keeps rounding
    // errors from building up over many calls.
    localRotation_ = glm::normalize(localRotation_ * AngleAxis(degrees, localAxis));
    Changed();
}

// Scales, rotates and then moves the point, one level at a time up to the root. With scale 2, no
// rotation and position (5,0,0), the point (1,0,0) becomes (7,0,0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root inward, with the steps reversed: (7,0,0) becomes (2,0,0),
// then (1,0,0). An axis with zero scale cannot be undone and is left undivided.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = glm::inverse(localRotation_) * (p - localPosition_);
    return Vector3(localScale_.x != 0 ? p.x / localScale_.x : p.x,
                   localScale_.y != 0 ? p.y / localScale_.y : p.y,
                   localScale_.z != 0 ? p.z / localScale_.z : p.z);
}

Matrix4 Transform::LocalToWorldMatrix() const {
    // The rightmost factor acts first, giving the same scale, rotate, move order as
    // TransformPoint.
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

}  // namespace sr
