// Bullet shapes for the three collider kinds, sized by the object's lossy scale.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics/physics_impl.h"

namespace sr::physics_detail {
namespace {

// A mirrored object has a negative scale; sizes need its magnitude, or extents and radii would
// turn negative.
Vector3 Abs(const Vector3& v) {
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// The capsule's radius scales with the larger of the two cross axes, its length with its own.
void CapsuleDims(const CapsuleCollider& c, const Vector3& scale, float& radius, float& cylinder) {
    Vector3 s = Abs(scale);
    int axis = c.Direction();
    float along = s[axis];
    // With direction 1, radius 0.5, height 2 and scale (2, 3, 1), along is 3 and across is max(1,
    // 2) = 2, so the radius becomes 1 and the cylinder 6 - 2 = 4.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    radius = c.Radius() * across;
    // The height includes both round caps, while Bullet wants only the length between their
    // centres. A capsule shorter than its two caps gets length 0 and acts as a sphere.
    cylinder = std::max(0.0f, c.Height() * along - 2.0f * radius);
}

}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider, const Vector3& scale) {
    switch (collider.Shape()) {
        case ColliderShape::Box: {
            // btBoxShape takes half extents, hence the 0.5.
            Vector3 half = static_cast<const BoxCollider&>(collider).Size() * Abs(scale) * 0.5f;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps the margin inside the box; thin boxes need a thinner one.
            float smallest = std::min({half.x, half.y, half.z});
            // A smallest half extent of 0.5 gives min(0.04, 0.125) = 0.04; one of 0.04 gives 0.01.
            // The quarter takes over below 0.16.
            box->setMargin(std::min(0.04f, smallest * 0.25f));
            return box;
        }
        case ColliderShape::Sphere: {
            Vector3 s = Abs(scale);
            // A sphere can't be stretched, so the largest axis decides: radius 0.5 at scale (1, 3,
            // 2) gives 1.5. ShapeVolume must use the same rule.
            float r =
                static_cast<const SphereCollider&>(collider).Radius() * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Capsule: {
            auto& capsule = static_cast<const CapsuleCollider&>(collider);
            float radius = 0.0f, cylinder = 0.0f;
            CapsuleDims(capsule, scale, radius, cylinder);
            switch (capsule.Direction()) {
                case 0:
                    return std::make_unique<btCapsuleShapeX>(radius, cylinder);
                case 2:
                    return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
                default:
                    return std::make_unique<btCapsuleShape>(radius, cylinder);
            }
        }
    }
    return std::make_unique<btEmptyShape>();
}

// Volumes weigh the parts of a compound body for its centre of mass, so the sizes here have to
// match those MakeShape builds.
float ShapeVolume(const Collider& collider, const Vector3& scale) {
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (collider.Shape()) {
        case ColliderShape::Box: {
            Vector3 size = static_cast<const BoxCollider&>(collider).Size() * Abs(scale);
            return size.x * size.y * size.z;
        }
        case ColliderShape::Sphere: {
            Vector3 s = Abs(scale);
            float r =
                static_cast<const SphereCollider&>(collider).Radius() * std::max({s.x, s.y, s.z});
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        case ColliderShape::Capsule: {
            float radius = 0.0f, cylinder = 0.0f;
            CapsuleDims(static_cast<const CapsuleCollider&>(collider), scale, radius, cylinder);
            // The two half-sphere caps add up to one full sphere, added to the cylinder between
            // them.
            return kPi * radius * radius * cylinder + 4.0f / 3.0f * kPi * radius * radius * radius;
        }
    }
    return 0.0f;
}

}  // namespace sr::physics_detail
