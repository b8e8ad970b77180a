// The float-of-float easing curve: evaluation by cubic Hermite segments and reading its keys.
#include "platform/animation.h"

namespace sr {

float AnimationCurve::Evaluate(float t) const {
    // Without keys the curve is the identity, so an unset curve eases linearly; t isn't clamped
    // here.
    if (keys.empty()) return t;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The checks above leave t strictly between the first and last key, so the search ends on a
    // valid index with key a before t.
    std::size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float u = (t - a.time) / span;
    const float u2 = u * u, u3 = u2 * u;
    // Tangents are slopes per unit of time, so they are scaled by the span to match u. From (0, 0)
    // to (1, 1) with zero tangents, t = 0.25 gives 0.15625.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * span * a.outTangent +
           (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * span * b.inTangent;
}

AnimationCurve AnimationCurve::Linear() {
    AnimationCurve c;
    // With both tangents at 1 the cubic reduces to u itself; zero tangents would give an ease
    // instead.
    c.keys = {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    return c;
}

void ReadValue(const Json& j, AnimationCurve& out, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("a curve is a list of [time, value] keys");
    out.keys.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, i);
        const Json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            ctx.Fail("a key is [time, value] or [time, value, inTangent, outTangent]");
        float v[4] = {0, 0, 0, 0};
        for (std::size_t n = 0; n < k.size(); ++n) {
            if (!k[n].is_number()) ctx.Fail("a key holds numbers");
            v[n] = k[n].get<float>();
        }
        // Equal times are accepted and make a step in the curve.
        if (!out.keys.empty() && v[0] < out.keys.back().time) ctx.Fail("keys are in time order");
        out.keys.push_back({v[0], v[1], v[2], v[3]});
    }
}

}  // namespace sr
