#include "platform/input_script.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sr {

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& source,
                                              std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double last = -1.0;
    while (std::getline(lines, line)) {
        ++number;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        InputRow row;
        std::string phase, extra;
        auto fail = [&](const std::string& why) {
            error = source + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (!(fields >> row.time >> row.position.x >> row.position.y >> phase))
            return fail("expected 'seconds x y down|held|up'");
        if (fields >> extra) return fail("unexpected '" + extra + "' after the phase");
        if (!std::isfinite(row.time) || row.time < 0.0)
            return fail("time must be a number of seconds from 0");
        if (!std::isfinite(row.position.x) || !std::isfinite(row.position.y))
            return fail("pixel positions must be finite numbers");
        if (row.time < last) return fail("rows must be in time order");
        if (phase == "down")
            row.phase = PointerPhase::Down;
        else if (phase == "held")
            row.phase = PointerPhase::Held;
        else if (phase == "up")
            row.phase = PointerPhase::Up;
        else
            return fail("phase must be down, held or up, not '" + phase + "'");
        last = row.time;
        script.rows_.push_back(row);
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the input file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

std::optional<double> InputScript::FirstTouch() const {
    for (const InputRow& row : rows_)
        if (row.phase == PointerPhase::Down) return row.time;
    return std::nullopt;
}

void PointerPlayback::Apply(std::span<const InputRow> rows, InputState& input) {
    if (releaseNext_) input.pointerHeld = false;
    releaseNext_ = false;
    for (const InputRow& row : rows) {
        input.pointerPosition = row.position;
        switch (row.phase) {
            case PointerPhase::Down:
                releaseNext_ = false;
                input.pointerDown = true;
                input.pointerHeld = true;
                break;
            case PointerPhase::Held:
                input.pointerHeld = true;
                break;
            case PointerPhase::Up:
                input.pointerUp = true;
                // Released in the frame it was pressed: stays held until the next frame.
                if (input.pointerDown)
                    releaseNext_ = true;
                else
                    input.pointerHeld = false;
                break;
            case PointerPhase::None:
                break;
        }
    }
}

void InputScript::Apply(double until, InputState& input) {
    std::size_t first = next_;
    while (next_ < rows_.size() && rows_[next_].time < until) ++next_;
    playback_.Apply(std::span<const InputRow>(rows_).subspan(first, next_ - first), input);
}

std::string FormatInputRow(const InputRow& row) {
    const char* phase = row.phase == PointerPhase::Down ? "down"
                        : row.phase == PointerPhase::Up ? "up"
                                                        : "held";
    char line[128];
    std::snprintf(line, sizeof line, "%.17g %.9g %.9g %s", row.time,
                  static_cast<double>(row.position.x), static_cast<double>(row.position.y), phase);
    return line;
}

}  // namespace sr
