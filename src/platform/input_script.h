// Recorded pointer input: one row per pointer event,
//     time_seconds x_pixels y_pixels down|held|up
// with pixels counted from the bottom-left corner, like InputState. Blank lines and lines
// starting with '#' are skipped; rows are in time order. The desktop game's --input, the
// headless tool's --input and --record, and the bots all speak it, so a recorded run replays
// through exactly the input states it was played with.
#pragma once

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
};

// One row as a line of the file, precise enough to replay to the same input states.
[[nodiscard]] std::string FormatInputRow(const InputRow& row);

// Applies one frame's rows to the input state as a device reports them: the position and the
// held state carry over; a press and release within one frame is held for that frame only.
class PointerPlayback {
  public:
    void Apply(std::span<const InputRow> rows, InputState& input);

  private:
    bool releaseNext_ = false;  // pressed and released within the last applied frame
};

class InputScript {
  public:
    // Reads rows from text; `source` names the file in errors ("run.txt:3: ...").
    static std::optional<InputScript> Parse(const std::string& text, const std::string& source,
                                            std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    [[nodiscard]] const std::vector<InputRow>& Rows() const { return rows_; }
    // Time of the first "down" row, if any.
    [[nodiscard]] std::optional<double> FirstTouch() const;

    // Applies every row not yet applied with a time before `until` to `input`, in order.
    void Apply(double until, InputState& input);

  private:
    std::vector<InputRow> rows_;
    std::size_t next_ = 0;
    PointerPlayback playback_;
};

}  // namespace sr
