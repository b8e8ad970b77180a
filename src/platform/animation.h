// Animation: state-machine animators driven by bool parameters, and clip-based animation
// components whose clips move the transform (or any registered property, such as the
// interface's colours and fills) and fire events that call operations by name.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace sr {

// A clip: transform curves for the object or its children, plus events.
//     { "type": "AnimationClip", "length": 1.0, "loop": false,
//       "curves": [ { "path": "", "property": "position", "keys": [[0, 0,0,0], [1, 0,2,0]] } ],
//       "events": [ { "time": 1.0, "function": "ShowFinishBtn" } ] }
// Properties: "position", "rotation" (Euler degrees), "scale", with keys [time, x, y, z]; other
// modules add their own (the interface's "anchoredPosition", "color", "alpha", "fill", ...),
// each with its own number of values after the time.
class AnimationClip : public Asset {
  public:
    float length = 1.0f;
    bool loop = false;
    struct Curve {
        std::string path;  // child path from the animated object ("" for itself)
        std::string property;
        std::vector<std::array<float, 5>> keys;  // time, then up to four values
        [[nodiscard]] Vector3 Sample(float t) const { return Vector3(SampleValues(t)); }
        [[nodiscard]] Vector4 SampleValues(float t) const;
    };
    struct Event {
        float time = 0.0f;
        std::string function;
    };
    std::vector<Curve> curves;
    std::vector<Event> events;
};

// Plays named clips on its object; events call the operation of that name on every component
// of the object that registers it.
class Animation : public Component {
  public:
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::string playAutomatically;  // clip played on enable, if set

    bool Play(std::string_view clipName);
    void Rewind(std::string_view clipName);
    void Stop();
    [[nodiscard]] bool IsPlaying(std::string_view clipName) const;
    [[nodiscard]] bool IsPlaying() const { return current_ != nullptr; }
    [[nodiscard]] const std::string& LastPlayed() const { return lastPlayed_; }

    void OnEnable() override;
    void Update() override;

  private:
    [[nodiscard]] const AnimationClip* FindClip(std::string_view name) const;
    void Apply(const AnimationClip& clip, float t);
    const AnimationClip* current_ = nullptr;
    float time_ = 0.0f;
    std::string lastPlayed_;
};

// An authored curve of one float, for easing: keys [time, value] or [time, value, inTangent,
// outTangent], in time order, joined by cubic Hermite segments (tangents default to 0, an ease
// in and out). Before the first and after the last key it holds their values.
//     "MoveCurve": [[0, 0], [1, 1]]
class AnimationCurve {
  public:
    struct Key {
        float time = 0.0f, value = 0.0f, inTangent = 0.0f, outTangent = 0.0f;
    };
    std::vector<Key> keys;

    [[nodiscard]] float Evaluate(float t) const;
    // A straight line from (0, 0) to (1, 1).
    [[nodiscard]] static AnimationCurve Linear();
};
void ReadValue(const Json& j, AnimationCurve& out, ReadContext& ctx);

// A state machine: named states, bool parameters, and transitions that fire when a parameter
// has a value. A state played by name stays until a transition leaves it.
//     { "type": "Animator", "entry": "Idle", "states": ["Idle", "Run", "Fall", "Dance_1"],
//       "transitions": [ { "from": "Run", "to": "Fall", "when": "IsOnGround", "is": false } ] }
// "from": "*" matches any state except the target itself.
class Animator : public Component {
  public:
    struct Transition {
        std::string from;
        std::string to;
        std::string when;
        bool is = true;
    };
    std::string entry;
    std::vector<std::string> states;
    std::vector<Transition> transitions;
    float speed = 1.0f;

    void SetBool(const std::string& parameter, bool value) { bools_[parameter] = value; }
    [[nodiscard]] bool GetBool(std::string_view parameter) const;
    // Plays a state by name; an unknown state is logged and ignored.
    void Play(const std::string& state);
    [[nodiscard]] const std::string& CurrentState() const { return current_; }
    [[nodiscard]] float StateTime() const { return stateTime_; }

    void Awake() override;
    void Update() override;

  private:
    std::map<std::string, bool, std::less<>> bools_;
    std::string current_;
    float stateTime_ = 0.0f;
};

// A property clips can animate: how many values a key carries after its time, and how a sampled
// value is applied to the target object. Registered once per name at start-up.
struct AnimatedProperty {
    int values = 3;
    std::function<void(SceneObject& target, const Vector4& value)> apply;
};
void RegisterAnimatedProperty(const std::string& name, AnimatedProperty property);
[[nodiscard]] const AnimatedProperty* FindAnimatedProperty(std::string_view name);
// Every property name a clip may animate, in name order (for error messages).
[[nodiscard]] std::vector<std::string> AnimatedPropertyNames();

void ReadValue(const Json& j, AnimationClip::Curve& c, ReadContext& ctx);
void ReadValue(const Json& j, AnimationClip::Event& e, ReadContext& ctx);
void ReadValue(const Json& j, Animator::Transition& t, ReadContext& ctx);
void RegisterAnimationTypes();

}  // namespace sr
