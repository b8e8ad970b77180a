#include "sim/run_trace.h"

#include <cmath>

#include "run/camera_controller.h"
#include "run/player_controller.h"

namespace sr {
namespace {

// Four decimals keep the lines short and stable to read; the run itself is not rounded.
double Short(double v) {
    return std::round(v * 1e4) / 1e4;
}

Trace::Fields Point(const Vector3& v) {
    return Trace::Fields::array({Short(v.x), Short(v.y), Short(v.z)});
}

// Rounds every number with a fraction in an event's fields, however deep.
Trace::Fields Shortened(const Trace::Fields& fields) {
    if (fields.is_number_float()) return Short(fields.get<double>());
    if (!fields.is_structured()) return fields;
    Trace::Fields out = fields;
    for (auto& value : out) value = Shortened(value);
    return out;
}

// The game time of what is being written: the step's own time inside a fixed step.
Trace::Fields Stamp(const World& world) {
    const TimeState& time = world.Time();
    Trace::Fields line;
    line["t"] = Short(time.inFixedStep ? time.fixedTime : time.time);
    line["step"] = time.fixedStepCount;
    return line;
}

}  // namespace

void RunTrace::Step(const World& world) {
    const PlayerController* player = PlayerController::Instance.Get();
    if (!player) return;
    Trace::Fields line = Stamp(world);
    const Transform& root = player->GetTransform();
    const Vector3 forward = root.Forward();
    line["pos"] = Point(root.Position());
    line["heading"] = Short(glm::degrees(std::atan2(forward.x, forward.z)));
    line["speed"] = Short(player->SpeedMultiplier);
    line["steer"] = Short(player->Graphics ? player->Graphics->LocalPosition().x : 0.0f);
    line["stack"] = player->CurrentStackNum;
    line["climbing"] = player->IsClimbing;
    if (const CameraController* rig = CameraController::Instance.Get()) {
        line["camera"] = Point(rig->GetTransform().Position());
        line["zoom"] = Short(glm::length(rig->CurrentZoomOffset));
    }
    out_ << line.dump() << "\n";
}

void RunTrace::Event(const World& world, std::string_view kind, const Trace::Fields& fields) {
    Trace::Fields line = Stamp(world);
    line["event"] = kind;
    if (fields.is_object())
        for (const auto& [key, value] : fields.items()) line[key] = Shortened(value);
    out_ << line.dump() << "\n";
}

}  // namespace sr
