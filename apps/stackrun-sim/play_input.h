// Pointer input of a headless run as rows `time_seconds x_pixels y_pixels down|held|up`, the
// format of `play --input` and `play --record`. Bots produce the same rows, so a recorded run
// replays through exactly the input states it was played with.
#pragma once

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input.h"

namespace sr::sim {

enum class RowPhase { Down, Held, Up };

struct InputRow {
    double time = 0.0;  // game seconds at the start of the frame it belongs to
    float x = 0.0f;     // pixels, origin bottom-left
    float y = 0.0f;
    RowPhase phase = RowPhase::Held;
};

inline const char* PhaseName(RowPhase phase) {
    switch (phase) {
        case RowPhase::Down:
            return "down";
        case RowPhase::Held:
            return "held";
        case RowPhase::Up:
            return "up";
    }
    return "held";
}

// Applies one frame's rows to the input state: a down presses (and holds), held moves the
// held pointer, up releases. The position and the held state carry over to later frames.
inline void ApplyRows(const std::vector<InputRow>& rows, InputState& input) {
    for (const InputRow& row : rows) {
        input.pointerPosition = {row.x, row.y};
        switch (row.phase) {
            case RowPhase::Down:
                input.pointerDown = true;
                input.pointerHeld = true;
                break;
            case RowPhase::Held:
                input.pointerHeld = true;
                break;
            case RowPhase::Up:
                input.pointerUp = true;
                input.pointerHeld = false;
                break;
        }
    }
}

inline std::string FormatRow(const InputRow& row) {
    char line[128];
    std::snprintf(line, sizeof line, "%.17g %.9g %.9g %s", row.time, static_cast<double>(row.x),
                  static_cast<double>(row.y), PhaseName(row.phase));
    return line;
}

// Reads an input file. Blank lines and lines starting with '#' are skipped; times must not
// decrease. On failure returns nullopt and sets `error` to "FILE:LINE: what".
inline std::optional<std::vector<InputRow>> ReadInputFile(const std::string& path,
                                                          std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the input file";
        return std::nullopt;
    }
    std::vector<InputRow> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        InputRow row;
        std::string phase, extra;
        if (!(fields >> row.time >> row.x >> row.y >> phase) || (fields >> extra)) {
            error = path + ":" + std::to_string(number) +
                    ": expected 'time_seconds x_pixels y_pixels down|held|up'";
            return std::nullopt;
        }
        if (phase == "down")
            row.phase = RowPhase::Down;
        else if (phase == "held")
            row.phase = RowPhase::Held;
        else if (phase == "up")
            row.phase = RowPhase::Up;
        else {
            error = path + ":" + std::to_string(number) + ": unknown phase '" + phase +
                    "' (down, held or up)";
            return std::nullopt;
        }
        if (!(row.time >= 0.0) || row.time > 1e7) {
            error = path + ":" + std::to_string(number) + ": time must be a number of seconds >= 0";
            return std::nullopt;
        }
        if (!rows.empty() && row.time < rows.back().time) {
            error = path + ":" + std::to_string(number) + ": times must not decrease";
            return std::nullopt;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace sr::sim
