// Whole-text number parsing for command lines and small text formats, one policy for all of
// them: the entire text is the number, written in plain decimal with at most one sign in front
// ("12", "-3", "+5", "0.02", "1e-3"). Blanks, "+-5", hex ("0x10", "0x1p3"), "inf" and "nan" are
// refused, as are "12x" and "", rather than read as something else.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "platform/compat/charconv.h"

namespace sr {

namespace text_parse_detail {
// The readers below take no '+'; one is allowed in front of a digit or a point.
inline std::string_view WithoutPlus(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && ((text[1] >= '0' && text[1] <= '9') || text[1] == '.'))
        text.remove_prefix(1);
    return text;
}
}  // namespace text_parse_detail

// A whole number of type Int; nullopt on junk, empty text or a value out of Int's range.
template <class Int>
[[nodiscard]] std::optional<Int> ParseWhole(std::string_view text) {
    text = text_parse_detail::WithoutPlus(text);
    Int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A finite decimal number ("0.02", "1e-3"); nullopt on junk, empty text, or a value beyond the
// range of double.
[[nodiscard]] inline std::optional<double> ParseNumber(std::string_view text) {
    text = text_parse_detail::WithoutPlus(text);
    if (text.empty()) return std::nullopt;
    // from_chars also reads "inf" and "nan"; a number is made of these characters only.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    double v = 0.0;
    auto [end, ec] = compat::FromCharsDouble(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace sr
