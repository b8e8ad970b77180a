// Registration of the physics components for JSON content, with the checks that keep
// impossible bodies and shapes out of a scene (they fail the load, naming file and path).
#include <cmath>
#include <string_view>

#include "platform/physics.h"

namespace sr {
namespace {

// Binds the JSON keys of the rigidbody, constant force and collider components to handlers that
// read, check and store one value each. RegisterPhysicsTypes hands the type registry one setup
// function per component, and the helpers above it hold the checks and fields that several
// components share. A rejected value ends in ctx.Fail, and the handlers count on that call not
// returning, since they go on to use the value without another test. The order of keys matters for
// Rigidbody, where mass and isKinematic are judged together.
struct ConstraintName {
    std::string_view name;
    RigidbodyConstraints value;
};

// Names are matched exactly, including case. The combined names sit beside the single axes, so a
// list may mix both.
constexpr ConstraintName kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// Takes either raw integer flags or a list of names. Listed names are joined with a bitwise or, so
// order and duplicates make no difference and an empty list gives None.
RigidbodyConstraints ReadConstraints(const Json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        auto all = static_cast<long long>(RigidbodyConstraints::FreezeAll);
        // The mask leaves only bits that FreezeAll lacks, so one unknown bit is enough to refuse
        // the number before the cast.
        if (v < 0 || (v & ~all) != 0) ctx.Fail("constraint flags out of range");
        return static_cast<RigidbodyConstraints>(v);
    }
    if (!j.is_array()) ctx.Fail("expected a list of constraint names or integer flags");
    RigidbodyConstraints out = RigidbodyConstraints::None;
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Adds the index to the path for this pass of the loop, so a failure points at the item
        // and not just the list.
        PathScope item(ctx, i);
        if (!j[i].is_string()) ctx.Fail("expected a constraint name");
        std::string name = j[i].get<std::string>();
        const ConstraintName* found = nullptr;
        for (const auto& c : kConstraintNames)
            if (c.name == name) found = &c;
        // Must not return on a miss: the next line dereferences found.
        if (!found) ctx.Fail("unknown constraint '" + name + "'");
        out = out | found->value;
    }
    return out;
}

float ReadPositive(const Json& j, ReadContext& ctx, const char* what) {
    float v = 0.0f;
    ReadValue(j, v, ctx);
    // Written as a negated comparison because NaN > 0 is false, so NaN fails here along with 0 and
    // negatives. Positive infinity passes the first test and is caught by the second.
    if (!(v > 0.0f) || !std::isfinite(v)) ctx.Fail(std::string(what) + " must be positive");
    return v;
}

template <class T>
void ColliderFields(TypeBuilder<T>& t) {
    t.FieldFn("isTrigger", [](T& c, const Json& j, ReadContext& ctx) {
         bool v = false;
         ReadValue(j, v, ctx);
         c.SetIsTrigger(v);
     }).FieldFn("center", [](T& c, const Json& j, ReadContext& ctx) {
        Vector3 v{0.0f};
        ReadValue(j, v, ctx);
        // One sum tests all three axes: an infinity or NaN in any of them carries through, and
        // opposite infinities add up to NaN.
        if (!std::isfinite(v.x + v.y + v.z)) ctx.Fail("center must be finite");
        c.SetCenter(v);
    });
}

}  // namespace

void RegisterPhysicsTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<Rigidbody>("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
        t.FieldFn("mass",
                  [](Rigidbody& rb, const Json& j, ReadContext& ctx) {
                      float v = 0.0f;
                      ReadValue(j, v, ctx);
                      // Checked for kinematic bodies too, which skip the positive test below. A
                      // mass of -1 loads with isKinematic true and fails without it; BuildBody
                      // gives kinematic bodies mass 0 in Bullet whatever is stored.
                      if (!std::isfinite(v)) ctx.Fail("mass must be finite");
                      // Keys arrive sorted, so "isKinematic" has been read by now.
                      if (!(v > 0.0f) && !rb.isKinematic_)
                          ctx.Fail("a dynamic body needs a positive mass");
                      rb.mass_ = v;
                  })
            .FieldFn("isKinematic",
                     [](Rigidbody& rb, const Json& j, ReadContext& ctx) {
                         ReadValue(j, rb.isKinematic_, ctx);
                         // Covers content with no mass key, where the mass handler never runs: a
                         // body already holding mass 0 cannot be turned dynamic.
                         if (!rb.isKinematic_ && !(rb.mass_ > 0.0f))
                             ctx.Fail("a dynamic body needs a positive mass");
                     })
            .FieldFn("useGravity", [](Rigidbody& rb, const Json& j,
                                      ReadContext& ctx) { ReadValue(j, rb.useGravity_, ctx); })
            .FieldFn("constraints",
                     [](Rigidbody& rb, const Json& j, ReadContext& ctx) {
                         rb.constraints_ = ReadConstraints(j, ctx);
                     })
            .FieldFn("velocity", [](Rigidbody& rb, const Json& j,
                                    ReadContext& ctx) { ReadValue(j, rb.velocity_, ctx); })
            .FieldFn("angularVelocity", [](Rigidbody& rb, const Json& j, ReadContext& ctx) {
                // BuildBody scales both velocities by the constraint factors, so the part on a
                // frozen axis becomes 0, and it sets neither on a kinematic body.
                ReadValue(j, rb.angularVelocity_, ctx);
            });
    });
    // A zero force is valid: FixedStep skips it before waking the body, so the body may still
    // sleep.
    r.Register<ConstantForce>("ConstantForce", [](TypeBuilder<ConstantForce>& t) {
        t.Field("force", &ConstantForce::force);
    });
    r.Register<BoxCollider>("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
        ColliderFields(t);
        t.FieldFn("size", [](BoxCollider& c, const Json& j, ReadContext& ctx) {
            Vector3 v{1.0f};
            ReadValue(j, v, ctx);
            // Each axis is tested alone, since a product would let two negatives cancel: 1, -2, -3
            // multiplies to 6.
            for (float s : {v.x, v.y, v.z})
                if (!(s > 0.0f) || !std::isfinite(s))
                    ctx.Fail("size must be positive on every axis");
            c.size_ = v;
        });
    });
    r.Register<SphereCollider>("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
        ColliderFields(t);
        t.FieldFn("radius", [](SphereCollider& c, const Json& j, ReadContext& ctx) {
            c.radius_ = ReadPositive(j, ctx, "radius");
        });
    });
    r.Register<CapsuleCollider>("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
        ColliderFields(t);
        t.FieldFn("radius", [](CapsuleCollider& c, const Json& j,
                               ReadContext& ctx) { c.radius_ = ReadPositive(j, ctx, "radius"); })
            .FieldFn("height", [](CapsuleCollider& c, const Json& j,
                                  ReadContext& ctx) { c.height_ = ReadPositive(j, ctx, "height"); })
            .FieldFn("direction", [](CapsuleCollider& c, const Json& j, ReadContext& ctx) {
                if (j.is_string()) {
                    std::string s = j.get<std::string>();
                    if (s == "X")
                        c.direction_ = 0;
                    else if (s == "Y")
                        c.direction_ = 1;
                    else if (s == "Z")
                        c.direction_ = 2;
                    else
                        ctx.Fail("direction is \"X\", \"Y\" or \"Z\" (or 0, 1, 2)");
                    // Leaves before the integer read below, which is meant for the numeric form.
                    return;
                }
                int axis = 1;
                ReadValue(j, axis, ctx);
                // Keeps direction_ to the same three values the letters give, so 2 and "Z" store
                // the same axis.
                if (axis < 0 || axis > 2)
                    ctx.Fail("direction is 0, 1 or 2 (or \"X\", \"Y\", \"Z\")");
                c.direction_ = axis;
            });
    });
}

}  // namespace sr
