// Clip playback with events, the bool-driven animator, and their registration.
#include <algorithm>

#include "platform/animation.h"
#include "platform/log.h"

namespace sr {

Vector3 AnimationClip::Curve::Sample(float t) const {
    if (keys.empty()) return Vector3(0.0f);
    if (t <= keys.front()[0]) return {keys.front()[1], keys.front()[2], keys.front()[3]};
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i][0]) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b[0] - a[0];
            float u = span > 0 ? (t - a[0]) / span : 1.0f;
            return Lerp({a[1], a[2], a[3]}, {b[1], b[2], b[3]}, u);
        }
    }
    return {keys.back()[1], keys.back()[2], keys.back()[3]};
}

const AnimationClip* Animation::FindClip(std::string_view name) const {
    for (auto& c : clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

bool Animation::Play(std::string_view clipName) {
    const AnimationClip* clip = FindClip(clipName);
    if (!clip) {
        Log::Error("Animation on '" + Object().Name() + "': no clip named '" +
                   std::string(clipName) + "'");
        return false;
    }
    current_ = clip;
    time_ = 0.0f;
    lastPlayed_ = clip->name;
    Apply(*clip, 0.0f);
    return true;
}

void Animation::Rewind(std::string_view clipName) {
    if (current_ && current_->name == clipName) time_ = 0.0f;
    if (const AnimationClip* clip = FindClip(clipName)) Apply(*clip, 0.0f);
}

void Animation::Stop() {
    current_ = nullptr;
}

bool Animation::IsPlaying(std::string_view clipName) const {
    return current_ && current_->name == clipName;
}

void Animation::OnEnable() {
    if (!playAutomatically.empty()) Play(playAutomatically);
}

void Animation::Apply(const AnimationClip& clip, float t) {
    for (auto& curve : clip.curves) {
        Transform* target = curve.path.empty() ? &GetTransform() : GetTransform().Find(curve.path);
        if (!target) continue;
        Vector3 v = curve.Sample(t);
        if (curve.property == "position")
            target->SetLocalPosition(v);
        else if (curve.property == "rotation")
            target->SetLocalRotation(EulerDegrees(v));
        else if (curve.property == "scale")
            target->SetLocalScale(v);
    }
}

void Animation::Update() {
    if (!current_) return;
    const AnimationClip& clip = *current_;
    float before = time_;
    time_ += GetWorld().Time().deltaTime;
    float t = time_;
    if (clip.loop && clip.length > 0) {
        while (t > clip.length) t -= clip.length;
    } else {
        t = std::min(t, clip.length);
    }
    Apply(clip, t);
    // Events between the previous and this time, in order; they may start another clip.
    for (auto& e : clip.events) {
        if (e.time > before && e.time <= time_) {
            std::vector<Ref<Component>> targets;
            for (auto& c : Object().Components()) targets.push_back(c->SelfRef());
            for (auto& r : targets)
                if (Component* c = r.Get())
                    if (auto* op = c->Type().FindOperation(e.function)) (*op)(*c);
            if (current_ != &clip) return;
        }
    }
    if (!clip.loop && time_ >= clip.length) current_ = nullptr;
}

bool Animator::GetBool(std::string_view parameter) const {
    auto it = bools_.find(parameter);
    return it != bools_.end() && it->second;
}

void Animator::Play(const std::string& state) {
    if (std::find(states.begin(), states.end(), state) == states.end()) {
        Log::Error("Animator on '" + Object().Name() + "': no state named '" + state + "'");
        return;
    }
    current_ = state;
    stateTime_ = 0.0f;
}

void Animator::Awake() {
    if (current_.empty()) current_ = entry.empty() && !states.empty() ? states.front() : entry;
}

void Animator::Update() {
    stateTime_ += GetWorld().Time().deltaTime * speed;
    for (auto& t : transitions) {
        if (t.to == current_) continue;
        if (t.from != "*" && t.from != current_) continue;
        if (GetBool(t.when) != t.is) continue;
        current_ = t.to;
        stateTime_ = 0.0f;
        break;
    }
}

namespace {
void ReadKeys(AnimationClip::Curve& c, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array of [time, x, y, z] keys");
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, i);
        if (!j[i].is_array() || j[i].size() != 4) ctx.Fail("a key is [time, x, y, z]");
        std::array<float, 4> k{};
        for (std::size_t n = 0; n < 4; ++n) {
            if (!j[i][n].is_number()) ctx.Fail("a key is [time, x, y, z]");
            k[n] = j[i][n].get<float>();
        }
        c.keys.push_back(k);
    }
}
}  // namespace

void ReadValue(const Json& j, AnimationClip::Curve& c, ReadContext& ctx) {
    ReadRecord(
        j, ctx, "a curve",
        {{"path", Into(c.path, ctx)},
         {"property",
          [&](const Json& v) {
              ReadValue(v, c.property, ctx);
              if (c.property != "position" && c.property != "rotation" && c.property != "scale")
                  ctx.Fail("property is \"position\", \"rotation\" or \"scale\"");
          }},
         {"keys", [&](const Json& v) { ReadKeys(c, v, ctx); }}});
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

void RegisterAnimationTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<AnimationClip>("AnimationClip", [](TypeBuilder<AnimationClip>& t) {
        t.Field("length", &AnimationClip::length)
            .Field("loop", &AnimationClip::loop)
            .Field("curves", &AnimationClip::curves)
            .Field("events", &AnimationClip::events);
    });
    r.Register<Animation>("Animation", [](TypeBuilder<Animation>& t) {
        t.Field("clips", &Animation::clips)
            .Field("playAutomatically", &Animation::playAutomatically);
    });
    r.Register<Animator>("Animator", [](TypeBuilder<Animator>& t) {
        t.Field("entry", &Animator::entry)
            .Field("states", &Animator::states)
            .Field("transitions", &Animator::transitions)
            .Field("speed", &Animator::speed);
    });
}

}  // namespace sr
