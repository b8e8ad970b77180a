// Clip playback with events, the bool-driven animator, and their registration.
#include <algorithm>

#include "platform/animation.h"
#include "platform/log.h"

namespace sr {

namespace {

Vector4 KeyValues(const std::array<float, 5>& k) {
    return {k[1], k[2], k[3], k[4]};
}

std::map<std::string, AnimatedProperty, std::less<>>& Properties() {
    static std::map<std::string, AnimatedProperty, std::less<>> properties = [] {
        std::map<std::string, AnimatedProperty, std::less<>> p;
        p["position"] = {3, [](SceneObject& o, const Vector4& v) {
                             o.GetTransform().SetLocalPosition(Vector3(v));
                         }};
        p["rotation"] = {3, [](SceneObject& o, const Vector4& v) {
                             o.GetTransform().SetLocalRotation(EulerDegrees(Vector3(v)));
                         }};
        p["scale"] = {3, [](SceneObject& o, const Vector4& v) {
                          o.GetTransform().SetLocalScale(Vector3(v));
                      }};
        return p;
    }();
    return properties;
}

}  // namespace

void RegisterAnimatedProperty(const std::string& name, AnimatedProperty property) {
    Properties()[name] = std::move(property);
}

const AnimatedProperty* FindAnimatedProperty(std::string_view name) {
    auto it = Properties().find(name);
    return it == Properties().end() ? nullptr : &it->second;
}

Vector4 AnimationClip::Curve::SampleValues(float t) const {
    if (keys.empty()) return Vector4(0.0f);
    if (t <= keys.front()[0]) return KeyValues(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i][0]) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b[0] - a[0];
            float u = span > 0 ? (t - a[0]) / span : 1.0f;
            return glm::mix(KeyValues(a), KeyValues(b), u);
        }
    }
    return KeyValues(keys.back());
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
        // Curves were checked against the registered properties when the clip loaded.
        if (const AnimatedProperty* property = FindAnimatedProperty(curve.property))
            property->apply(target->Object(), curve.SampleValues(t));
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
// Keys of a property with `values` numbers after the time; read after the property.
void ReadKeys(AnimationClip::Curve& c, const Json& j, int values, ReadContext& ctx) {
    static const char* const kShapes[] = {"", "[time, value]", "[time, x, y]", "[time, x, y, z]",
                                          "[time, r, g, b, a]"};
    const std::string shape = std::string("a key of \"") + c.property + "\" is " + kShapes[values];
    if (!j.is_array()) ctx.Fail("expected an array of " + std::string(kShapes[values]) + " keys");
    const std::size_t width = static_cast<std::size_t>(values) + 1;
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, i);
        if (!j[i].is_array() || j[i].size() != width) ctx.Fail(shape);
        std::array<float, 5> k{};
        for (std::size_t n = 0; n < width; ++n) {
            if (!j[i][n].is_number()) ctx.Fail(shape);
            k[n] = j[i][n].get<float>();
        }
        c.keys.push_back(k);
    }
}
}  // namespace

void ReadValue(const Json& j, AnimationClip::Curve& c, ReadContext& ctx) {
    const AnimatedProperty* property = nullptr;
    ReadRecord(j, ctx, "a curve",
               {{"path", Into(c.path, ctx)},
                {"property",
                 [&](const Json& v) {
                     ReadValue(v, c.property, ctx);
                     property = FindAnimatedProperty(c.property);
                     if (!property) {
                         std::string known;
                         for (auto& [name, p] : Properties())
                             known += (known.empty() ? "\"" : ", \"") + name + "\"";
                         ctx.Fail("property is one of " + known);
                     }
                 }},
                {"keys", [](const Json&) {}}});
    if (!property) {
        c.property = "position";
        property = FindAnimatedProperty(c.property);
    }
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
