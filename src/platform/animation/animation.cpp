// Clip playback: sampling curves, applying them and firing events in order.
#include <algorithm>

#include "platform/animation.h"
#include "platform/log.h"

namespace sr {

namespace {

Vector4 KeyValues(const std::array<float, 5>& k) {
    return {k[1], k[2], k[3], k[4]};
}

}  // namespace

Vector4 AnimationClip::Curve::SampleValues(float t) const {
    if (keys.empty()) return Vector4(0.0f);
    // A time at or before the first key holds that key's value. The search below relies on the
    // keys being in ascending time order.
    if (t <= keys.front()[0]) return KeyValues(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i][0]) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b[0] - a[0];
            // The search stops at the first key at or after t: with keys at 1 and 3, t = 1.5 gives
            // u = 0.25. Two keys at one time make a step, the first counting at that time and the
            // second just after it.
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
    // This pointer doesn't own the clip; it stays valid only while the clips list keeps the clip
    // alive.
    current_ = clip;
    time_ = 0.0f;
    lastPlayed_ = clip->name;
    // The first pose is applied at once, so the object doesn't wait for the next Update to show
    // it.
    Apply(*clip, 0.0f);
    return true;
}

void Animation::Rewind(std::string_view clipName) {
    // Only a clip that is already playing has its time reset. Another clip just has its first pose
    // applied and isn't started.
    if (current_ && current_->name == clipName) time_ = 0.0f;
    if (const AnimationClip* clip = FindClip(clipName)) Apply(*clip, 0.0f);
}

void Animation::Stop() {
    // The object keeps the pose it had; nothing is put back.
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
    // With length 2, a time of 5 samples at 1. The check for a positive length keeps the loop
    // below from running forever.
    if (clip.loop && clip.length > 0) {
        while (t > clip.length) t -= clip.length;
    } else {
        t = std::min(t, clip.length);
    }
    Apply(clip, t);
    // Events between the previous and this time, in order; they may start another clip.
    for (auto& e : clip.events) {
        // The start is excluded and the end included, so consecutive frames never share an event:
        // a step from 0.9 to 1.05 fires one at 1.0, and the next step begins after it.
        if (e.time > before && e.time <= time_) {
            // An operation may change the object's components, so the targets are collected first
            // and each ref is looked up again just before its call.
            std::vector<Ref<Component>> targets;
            for (auto& c : Object().Components()) targets.push_back(c->SelfRef());
            for (auto& r : targets)
                if (Component* c = r.Get())
                    if (auto* op = c->Type().FindOperation(e.function)) (*op)(*c);
            if (current_ != &clip) return;
        }
    }
    // Ending comes after the events, so one placed exactly at the clip's length still fires.
    if (!clip.loop && time_ >= clip.length) current_ = nullptr;
}

}  // namespace sr
