// The state trace of a headless run (`stackrun-sim play ... --trace FILE`): one JSON line per
// fixed step with the player's and the camera rig's state, and one line per game event with its
// kind under "event". The line format is documented in the README.
#pragma once

#include <ostream>
#include <string_view>

#include "platform/scene.h"
#include "platform/trace.h"

namespace sr {

class RunTrace {
  public:
    explicit RunTrace(std::ostream& out) : out_(out) {}

    // {"t", "step", "pos", "heading", "speed", "steer", "stack", "climbing", "camera", "zoom"}
    void Step(const World& world);
    // {"t", "step", "event": kind, ...the event's fields}
    void Event(const World& world, std::string_view kind, const Trace::Fields& fields);

  private:
    std::ostream& out_;
};

}  // namespace sr
