/*
 * Turns recorded pointer rows from text into a script and back, and replays them into an
 * InputState frame by frame. Parse() yields either a complete script or an error naming the source
 * line. InputScript::Apply() moves a cursor over the time-ordered rows and hands those now due to
 * PointerPlayback, which edits the input state and remembers whether a press has to end at its
 * next call. Playback sets pointerDown and pointerUp but leaves clearing them to the caller, so
 * InputState::BeginFrame() belongs before each Apply().
 */
#include "platform/input_script.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "platform/log.h"
#include "platform/text_file.h"
#include "platform/text_parse.h"

namespace sr {

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& source,
                                              std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Starts below 0, the lowest accepted time, so a first row at 0 passes the order check.
    double last = -1.0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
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
        const std::string expected = "expected 'seconds x y down|held|up' or 'seconds click Path'";
        // Numbers follow the command line's policy: no hex, "inf" or "nan", one sign at most.
        std::string timeWord, word;
        if (!(fields >> timeWord >> word)) return fail(expected);
        const std::optional<double> time = ParseNumber(timeWord);
        if (!time) return fail(expected);
        row.time = *time;
        if (word == "click") {
            std::string path;
            // Takes the rest of the line, not one word, so "5 click A B" is refused as the path 'A
            // B' instead of silently becoming 'A'.
            std::getline(fields, path);
            // A line from a file written on another system may end in "\r": it is a blank.
            const auto start = path.find_first_not_of(" \t\r");
            const auto end = path.find_last_not_of(" \t\r");
            if (start == std::string::npos)
                return fail("a click names a control: 'seconds click Path/To/Button'");
            row.target = path.substr(start, end - start + 1);
            if (row.target.find_first_of(" \t\r") != std::string::npos)
                return fail("a control's path has no spaces: '" + row.target + "'");
            if (row.time < 0.0) return fail("time must be a number of seconds from 0");
            // Equal times pass: several rows may share one moment and keep their file order.
            if (row.time < last) return fail("rows must be in time order");
            row.phase = PointerPhase::Click;
            last = row.time;
            script.rows_.push_back(row);
            continue;
        }
        std::string yWord;
        if (!(fields >> yWord >> phase)) return fail(expected);
        if (fields >> extra) return fail("unexpected '" + extra + "' after the phase");
        const std::optional<double> x = ParseNumber(word), y = ParseNumber(yWord);
        if (!x || !y) return fail(expected);
        if (row.time < 0.0) return fail("time must be a number of seconds from 0");
        // Positions are stored as float, so a value such as 1e39, fine as a double, is refused
        // before the narrowing cast.
        constexpr double kMaxPixel = std::numeric_limits<float>::max();
        if (std::abs(*x) > kMaxPixel || std::abs(*y) > kMaxPixel)
            return fail("pixel positions must be finite numbers");
        row.position = {static_cast<float>(*x), static_cast<float>(*y)};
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
    std::string why;
    auto text = ReadTextFile(path, kMaxFileBytes, why);
    if (!text) {
        error = path + ": cannot read the input file (" + why + ")";
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

std::optional<double> InputScript::FirstTouch() const {
    for (const InputRow& row : rows_)
        if (row.phase == PointerPhase::Down || row.phase == PointerPhase::Click) return row.time;
    return std::nullopt;
}

void PointerPlayback::Apply(std::span<const InputRow> rows, InputState& input,
                            const ClickResolver& resolve) {
    // Ends a press that was released within the previous call. This happens even when `rows` is
    // empty, so Apply() has to run on frames without rows as well.
    if (releaseNext_) input.pointerHeld = false;
    releaseNext_ = false;
    for (const InputRow& row : rows) {
        if (row.phase == PointerPhase::Click) {
            // With no resolver set, a click is handled like one whose control is not found.
            std::optional<glm::vec2> at = resolve ? resolve(row.target) : std::nullopt;
            if (!at) {
                Log::Error("input: click at " + std::to_string(row.time) +
                           " s: no active control '" + row.target + "' on screen");
                continue;
            }
            input.pointerPosition = *at;
            input.pointerDown = input.pointerHeld = input.pointerUp = true;
            releaseNext_ = true;
            continue;
        }
        input.pointerPosition = row.position;
        switch (row.phase) {
            case PointerPhase::Down:
                // Cancels a release left by an earlier row of this call: after down, up, down in
                // one frame the pointer stays held into the next.
                releaseNext_ = false;
                input.pointerDown = true;
                input.pointerHeld = true;
                break;
            case PointerPhase::Held:
                input.pointerHeld = true;
                break;
            case PointerPhase::Up:
                // pointerDown tells whether the press came in this same frame. With down at 1.000
                // and up at 1.005 in one frame, down, held and up all end true, and the next call
                // clears held.
                input.pointerUp = true;
                // Released in the frame it was pressed: stays held until the next frame.
                if (input.pointerDown)
                    releaseNext_ = true;
                else
                    input.pointerHeld = false;
                break;
            case PointerPhase::None:
            case PointerPhase::Click:
                break;
        }
    }
}

void InputScript::Apply(double until, InputState& input, const ClickResolver& resolve) {
    // `until` is exclusive: with rows at 0.0, 0.4 and 0.5 and `until` 0.5, the first two are
    // applied and the third waits. The cursor only moves forward, so a script plays through once.
    std::size_t first = next_;
    while (next_ < rows_.size() && rows_[next_].time < until) ++next_;
    playback_.Apply(std::span<const InputRow>(rows_).subspan(first, next_ - first), input, resolve);
}

std::string FormatInputRow(const InputRow& row) {
    if (row.phase == PointerPhase::Click) {
        char time[64];
        // 17 significant digits bring a double back exactly; 9 do the same for the float positions
        // below.
        std::snprintf(time, sizeof time, "%.17g", row.time);
        return std::string(time) + " click " + row.target;
    }
    const char* phase = row.phase == PointerPhase::Down ? "down"
                        : row.phase == PointerPhase::Up ? "up"
                                                        : "held";
    char line[128];
    std::snprintf(line, sizeof line, "%.17g %.9g %.9g %s", row.time,
                  static_cast<double>(row.position.x), static_cast<double>(row.position.y), phase);
    return line;
}

}  // namespace sr
