// Whole-text number parsing for command lines and small text formats: the entire text must be
// the number, so "12x" and "" are rejected rather than read as 12 or 0.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace sr {

// A whole number of type Int; nullopt on junk, empty text or a value out of Int's range.
template <class Int>
[[nodiscard]] std::optional<Int> ParseWhole(std::string_view text) {
    Int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A decimal number ("0.02", "1e-3"); nullopt on junk or empty text.
[[nodiscard]] inline std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace sr
