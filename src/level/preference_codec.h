// Booleans and integer arrays on top of the preference store's integers and strings.
//
// A boolean is the integer 1 (true) or 0 (false); only 1 reads as true. An integer array is the
// standard Base64 text of a type byte 1 followed by each element as a little-endian 32-bit
// two's-complement integer, the same bytes on every host. Works on the Prefs singleton.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

class PreferenceCodec {
  public:
    static bool SetBool(std::string_view key, bool value);
    [[nodiscard]] static bool GetBool(std::string_view key, bool defaultValue = false);

    static bool SetIntArray(std::string_view key, const std::vector<std::int32_t>& array);
    // An absent key gives `defaultSize` copies of `defaultValue` and writes nothing; a present but
    // unusable value logs an error and gives an empty array.
    [[nodiscard]] static std::vector<std::int32_t> GetIntArray(std::string_view key,
                                                               std::int32_t defaultValue,
                                                               int defaultSize);

    // The text SetIntArray stores for an array.
    [[nodiscard]] static std::string EncodeIntArray(const std::vector<std::int32_t>& array);

    // Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks); decoding is strict.
    [[nodiscard]] static std::string ToBase64(const std::vector<std::uint8_t>& bytes);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text);
};

}  // namespace sr
