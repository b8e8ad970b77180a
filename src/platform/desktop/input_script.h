// Recorded pointer input replayed into the game: one row per pointer event,
//     time_seconds x_pixels y_pixels down|held|up
// with pixels counted from the bottom-left corner, like InputState. Blank lines and lines
// starting with '#' are skipped. Rows must be in time order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace sr {

struct InputRow {
    double time = 0.0;
    glm::vec2 position{0.0f};
    PointerPhase phase = PointerPhase::Held;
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

    // Applies every row not yet applied with a time before `until` to `input`, in order. A
    // press and release within one frame still shows as held for that frame, as on a device.
    void Apply(double until, InputState& input);

  private:
    std::vector<InputRow> rows_;
    std::size_t next_ = 0;
    bool releaseNext_ = false;  // pressed and released within the last applied frame
};

}  // namespace sr
