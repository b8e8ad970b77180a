// The bool-driven animator: states, transitions on parameters, and their clips.
#include <algorithm>

#include "platform/animation.h"
#include "platform/log.h"

namespace sr {

bool Animator::GetBool(std::string_view parameter) const {
    auto it = bools_.find(parameter);
    // A parameter that was never set reads as false, so a transition waiting for false can fire at
    // once.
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
    // A state chosen through Play before Awake is kept; otherwise the entry is used, or the first
    // state when no entry is given.
    if (current_.empty()) current_ = entry.empty() && !states.empty() ? states.front() : entry;
}

void Animator::Update() {
    stateTime_ += GetWorld().Time().deltaTime * speed;
    for (auto& t : transitions) {
        // Without this, a "*" transition would restart its own target on every update.
        if (t.to == current_) continue;
        if (t.from != "*" && t.from != current_) continue;
        if (GetBool(t.when) != t.is) continue;
        current_ = t.to;
        stateTime_ = 0.0f;
        // The first matching transition in list order wins, and at most one fires per update.
        break;
    }
}

}  // namespace sr
