// How clips, their curves and events, and animator transitions are read from JSON.
#include "platform/animation.h"

namespace sr {

namespace {
// Keys of a property with `values` numbers after the time; read after the property.
void ReadKeys(AnimationClip::Curve& c, const Json& j, int values, ReadContext& ctx) {
    // Indexed by the number of values, so a registered property must carry between one and four.
    // The key array has the same limit: one time and four values.
    static const char* const kShapes[] = {"", "[time, value]", "[time, x, y]", "[time, x, y, z]",
                                          "[time, r, g, b, a]"};
    const std::string shape = std::string("a key of \"") + c.property + "\" is " + kShapes[values];
    if (!j.is_array()) ctx.Fail("expected an array of " + std::string(kShapes[values]) + " keys");
    const std::size_t width = static_cast<std::size_t>(values) + 1;
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, i);
        if (!j[i].is_array() || j[i].size() != width) ctx.Fail(shape);
        // Slots beyond the property's width stay zero: a "position" key fills the first four and
        // leaves the last at 0.
        std::array<float, 5> k{};
        for (std::size_t n = 0; n < width; ++n) {
            if (!j[i][n].is_number()) ctx.Fail(shape);
            k[n] = j[i][n].get<float>();
        }
        c.keys.push_back(k);
    }
}
}  // namespace

// Read in two passes, because the width of a key depends on the property, which may come after the
// keys in the JSON. The record pass therefore accepts "keys" without reading them, and ReadKeys
// runs once the property is known.
void ReadValue(const Json& j, AnimationClip::Curve& c, ReadContext& ctx) {
    const AnimatedProperty* property = nullptr;
    ReadRecord(j, ctx, "a curve",
               {{"path", Into(c.path, ctx)},
                {"property",
                 [&](const Json& v) {
                     ReadValue(v, c.property, ctx);
                     property = FindAnimatedProperty(c.property);
                     // Unknown names are refused while loading, with the known ones listed,
                     // because Animation::Apply skips them without a message.
                     if (!property) {
                         std::string known;
                         for (const std::string& name : AnimatedPropertyNames())
                             known += (known.empty() ? "\"" : ", \"") + name + "\"";
                         ctx.Fail("property is one of " + known);
                     }
                 }},
                {"keys", [](const Json&) {}}});
    // A curve that names no property moves the position. That entry is built into the property
    // table, so the pointer is set before its value count is used below.
    if (!property) {
        c.property = "position";
        property = FindAnimatedProperty(c.property);
    }
    // A curve without keys is accepted and samples as zeros.
    if (j.contains("keys")) {
        PathScope s(ctx, "keys");
        ReadKeys(c, j["keys"], property->values, ctx);
    }
}

void ReadValue(const Json& j, AnimationClip::Event& e, ReadContext& ctx) {
    ReadRecord(j, ctx, "an event",
               {{"time", Into(e.time, ctx)}, {"function", Into(e.function, ctx)}});
}

void ReadValue(const Json& j, Animator::Transition& t, ReadContext& ctx) {
    ReadRecord(j, ctx, "a transition",
               {{"from", Into(t.from, ctx)},
                {"to", Into(t.to, ctx)},
                {"when", Into(t.when, ctx)},
                {"is", Into(t.is, ctx)}});
}

}  // namespace sr
