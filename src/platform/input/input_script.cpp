/*
 * Turns text rows of recorded pointer input into InputRow values, replays them into an InputState
 * frame by frame, and writes a row back as text. Load reads a file and hands it to Parse, which
 * stops at the first bad line, so a script comes back only when the whole text is valid.
 * InputScript::Apply picks the rows due before a given time and passes them to its
 * PointerPlayback, which sets the position and flags. A release can stay pending between calls, so
 * Apply belongs in every frame, even one without rows, after InputState::BeginFrame has cleared
 * the edges.
 */
#include "platform/input_script.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string_view>

#include "platform/log.h"
#include "platform/text_file.h"
#include "platform/text_parse.h"

namespace sr {

namespace {

// The white space a stream's `>>` skips in the C locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A row's words, split as `>>` splits them, without a stream per row: a recorded run has a
// row per frame.
class Words {
  public:
    explicit Words(std::string_view line) : rest_(line) {}

    // Once this gives nothing, the rest is empty and later calls give nothing too. Callers can
    // therefore fetch two words and test only the second.
    std::optional<std::string_view> Next() {
        std::size_t i = 0;
        while (i < rest_.size() && IsSpace(rest_[i])) ++i;
        if (i == rest_.size()) {
            rest_ = {};
            return std::nullopt;
        }
        std::size_t j = i;
        while (j < rest_.size() && !IsSpace(rest_[j])) ++j;
        const std::string_view word = rest_.substr(i, j - i);
        rest_.remove_prefix(j);
        return word;
    }
    // What follows the last word read.
    [[nodiscard]] std::string_view Rest() const { return rest_; }

  private:
    // A view into the caller's text, as are the words handed out; whatever outlives that text must
    // be copied.
    std::string_view rest_;
};

constexpr std::string_view kExpected =
    "expected 'seconds x y down|held|up' or 'seconds click Path'";

}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& source,
                                              std::string& error) {
    InputScript script;
    std::string_view remaining(text);
    int number = 0;
    // Below any accepted time, so the first row passes the order check even at 0. A time such as
    // -0.5 would pass it as well, hence the separate test for negative times.
    double last = -1.0;
    while (!remaining.empty()) {
        const std::size_t newline = remaining.find('\n');
        const std::string_view line = remaining.substr(0, newline);
        // Drops the line and its newline. A last line without a newline takes all that remains,
        // which ends the loop.
        remaining.remove_prefix(newline == std::string_view::npos ? remaining.size() : newline + 1);
        // Counted before blank lines and comments are skipped, so errors give the line's real
        // position in the file.
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        Words fields(line);
        InputRow row;
        auto fail = [&](std::string_view why) {
            error = source + ":" + std::to_string(number) + ": " + std::string(why);
            return std::nullopt;
        };
        // Numbers follow the command line's policy: no hex, "inf" or "nan", one sign at most.
        const std::optional<std::string_view> timeWord = fields.Next(), word = fields.Next();
        if (!word) return fail(kExpected);
        const std::optional<double> time = ParseNumber(*timeWord);
        if (!time) return fail(kExpected);
        row.time = *time;
        if (*word == "click") {
            // Starts with the blanks that follow "click", so "1.5 click Menu/Play\r" leaves "
            // Menu/Play\r", trimmed below to "Menu/Play".
            const std::string_view path = fields.Rest();
            // A line from a file written on another system may end in "\r": it is a blank.
            const auto start = path.find_first_not_of(" \t\r");
            const auto end = path.find_last_not_of(" \t\r");
            if (start == std::string_view::npos)
                return fail("a click names a control: 'seconds click Path/To/Button'");
            row.target = std::string(path.substr(start, end - start + 1));
            if (row.target.find_first_of(" \t\r") != std::string::npos)
                return fail("a control's path has no spaces: '" + row.target + "'");
            if (row.time < 0.0) return fail("time must be a number of seconds from 0");
            if (row.time < last) return fail("rows must be in time order");
            row.phase = PointerPhase::Click;
            last = row.time;
            script.rows_.push_back(row);
            continue;
        }
        const std::optional<std::string_view> yWord = fields.Next(), phase = fields.Next();
        if (!phase) return fail(kExpected);
        if (const auto extra = fields.Next())
            return fail("unexpected '" + std::string(*extra) + "' after the phase");
        const std::optional<double> x = ParseNumber(*word), y = ParseNumber(*yWord);
        if (!x || !y) return fail(kExpected);
        if (row.time < 0.0) return fail("time must be a number of seconds from 0");
        // Checked while still double, because converting a value beyond float's range to float is
        // undefined behaviour.
        constexpr double kMaxPixel = std::numeric_limits<float>::max();
        if (std::abs(*x) > kMaxPixel || std::abs(*y) > kMaxPixel)
            return fail("pixel positions must be finite numbers");
        row.position = {static_cast<float>(*x), static_cast<float>(*y)};
        // Equal times pass, so a press and its release may share one time; they keep their order
        // in the file.
        if (row.time < last) return fail("rows must be in time order");
        if (*phase == "down")
            row.phase = PointerPhase::Down;
        else if (*phase == "held")
            row.phase = PointerPhase::Held;
        else if (*phase == "up")
            row.phase = PointerPhase::Up;
        else
            return fail("phase must be down, held or up, not '" + std::string(*phase) + "'");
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
    // The path serves as the source name, so errors in a row start with path and line number.
    return Parse(*text, path, error);
}

std::optional<double> InputScript::FirstTouch() const {
    // Rows are in time order, so the first match is the earliest.
    for (const InputRow& row : rows_)
        if (row.phase == PointerPhase::Down || row.phase == PointerPhase::Click) return row.time;
    return std::nullopt;
}

void PointerPlayback::Apply(std::span<const InputRow> rows, InputState& input,
                            const ClickResolver& resolve) {
    // Runs before this frame's rows, so a new press among them sets the held state again.
    if (releaseNext_) input.pointerHeld = false;
    releaseNext_ = false;
    for (const InputRow& row : rows) {
        if (row.phase == PointerPhase::Click) {
            std::optional<glm::vec2> at = resolve ? resolve(row.target) : std::nullopt;
            if (!at) {
                Log::Error("input: click at " + std::to_string(row.time) +
                           " s: no active control '" + row.target + "' on screen");
                // Leaves the pointer as it was and goes on with the frame's other rows.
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
                // For down, up, down within one frame, this cancels the release the up had
                // scheduled, and the pointer stays held.
                releaseNext_ = false;
                input.pointerDown = true;
                input.pointerHeld = true;
                break;
            case PointerPhase::Held:
                input.pointerHeld = true;
                break;
            case PointerPhase::Up:
                // pointerDown still being set means the press came in this same frame, which holds
                // only if BeginFrame cleared the earlier one.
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

// The bound is exclusive: with rows at 0.00, 0.01 and 0.02, an `until` of 0.02 applies the first
// two and leaves the third for the next call. Applied rows are never revisited, so a smaller
// `until` later replays nothing.
void InputScript::Apply(double until, InputState& input, const ClickResolver& resolve) {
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
        // The path has no length limit, so it is appended as a string and kept out of the fixed
        // buffer.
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
