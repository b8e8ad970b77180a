// Small argument helpers shared by the headless tool's verbs.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace sr::sim {

// Parses the whole text as a number; nullopt on junk, empty text or out-of-range values.
inline std::optional<long long> ParseInteger(const std::string& text) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

inline std::optional<double> ParseNumber(const std::string& text) {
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

}  // namespace sr::sim
