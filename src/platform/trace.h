// Game events for testers: what happened, as a kind ("box_picked") and a few fields. Nothing
// listens unless a tool installs a listener (the headless tool's --trace writes one line per
// event), so an event where nobody listens costs one test. A new kind of event is one line at
// the place where it happens:
//     Trace::Event("boost", {{"speed", SpeedMultiplier}});
// Main thread only, like the components that raise them.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/math.h"

namespace sr {

class Trace {
  public:
    using Fields = nlohmann::ordered_json;  // an object, or null for no fields
    using Listener = std::function<void(std::string_view kind, const Fields& fields)>;

    static void Event(std::string_view kind, const Fields& fields = nullptr) {
        if (Listening()) Deliver(kind, fields);
    }
    // Installs the one listener (an empty one removes it).
    static void SetListener(Listener listener);
    [[nodiscard]] static bool Listening();

    // A vector as a JSON array, for fields.
    [[nodiscard]] static Fields Of(const Vector3& v) { return Fields::array({v.x, v.y, v.z}); }

  private:
    static void Deliver(std::string_view kind, const Fields& fields);
};

}  // namespace sr
