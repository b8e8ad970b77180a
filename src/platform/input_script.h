// Recorded pointer input: one row per pointer event,
//     time_seconds x_pixels y_pixels down|held|up
//     time_seconds click Object/Path/Of/A/Control
// with pixels counted from the bottom-left corner, like InputState. A click row presses and
// releases the pointer in one frame at the centre of the named interface element, wherever the
// layout has put it, so scripted flows read like a player's. Blank lines and lines starting
// with '#' are skipped; rows are in time order. The desktop game's --input, the
// headless tool's --input and --record, and the bots all speak it, so a recorded run replays
// through exactly the input states it was played with.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/input.h"

namespace sr {

struct InputRow {
    double time = 0.0;  // game seconds at the start of the frame the row belongs to
    glm::vec2 position{0.0f};
    PointerPhase phase = PointerPhase::Held;
    std::string target = {};  // Click rows: the object path of the control
};

// Where a click row's control is on screen now (pixels from the bottom-left), if it is there.
using ClickResolver = std::function<std::optional<glm::vec2>(const std::string& objectPath)>;

// One row as a line of the file, precise enough to replay to the same input states.
[[nodiscard]] std::string FormatInputRow(const InputRow& row);

// Applies one frame's rows to the input state as a device reports them: the position and the
// held state carry over; a press and release within one frame is held for that frame only.
class PointerPlayback {
  public:
    // Click rows need `resolve`; one whose control cannot be found is logged and skipped.
    void Apply(std::span<const InputRow> rows, InputState& input,
               const ClickResolver& resolve = {});

  private:
    bool releaseNext_ = false;  // pressed and released within the last applied frame
};

class InputScript {
  public:
    // Reads rows from text; `source` names the file in errors ("run.txt:3: ...").
    static std::optional<InputScript> Parse(const std::string& text, const std::string& source,
                                            std::string& error);
    // Reads a file of at most kMaxFileBytes (an hour of rows is about 8 MiB); a folder, a file
    // without end such as /dev/zero or one too large is an error naming the path.
    static std::optional<InputScript> Load(const std::string& path, std::string& error);
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    [[nodiscard]] const std::vector<InputRow>& Rows() const { return rows_; }
    // Time of the first "down" or "click" row, if any.
    [[nodiscard]] std::optional<double> FirstTouch() const;

    // Applies every row not yet applied with a time before `until` to `input`, in order.
    void Apply(double until, InputState& input, const ClickResolver& resolve = {});

  private:
    std::vector<InputRow> rows_;
    std::size_t next_ = 0;
    PointerPlayback playback_;
};

}  // namespace sr
