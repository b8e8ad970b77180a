// PreferenceCodec: the boolean and integer-array encodings, with a strict Base64 of our own.
#include "level/preference_codec.h"

#include <algorithm>
#include <array>

#include "platform/log.h"
#include "platform/prefs.h"

namespace sr {
namespace {

// Leading byte of every encoded array; GetIntArray refuses data that starts with anything else.
constexpr std::uint8_t kInt32ArrayTag = 1;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time, so decoding is one lookup per character. Unlisted
// characters hold -1 because 0 is a real value, that of 'A'. The '=' sign is unlisted too, which
// is how misplaced padding gets refused.
constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (int& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<int, 256> kDecode = MakeDecodeTable();

}  // namespace

bool PreferenceCodec::SetBool(std::string_view key, bool value) {
    return Prefs::SetInt(key, value ? 1 : 0);
}

// The default applies only to an absent key. A stored 2 reads as false even when the default is
// true.
bool PreferenceCodec::GetBool(std::string_view key, bool defaultValue) {
    if (!Prefs::HasKey(key)) return defaultValue;
    return Prefs::GetInt(key) == 1;
}

// The array {1} becomes the bytes 01 01 00 00 00, the tag and then the element, and is stored as
// "AQEAAAA=".
std::string PreferenceCodec::EncodeIntArray(const std::vector<std::int32_t>& array) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(1 + 4 * array.size());
    bytes.push_back(kInt32ArrayTag);
    // Shifts on the unsigned value give little-endian bytes whatever the host's order.
    for (std::int32_t element : array) {
        const auto u = static_cast<std::uint32_t>(element);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>((u >> shift) & 0xFF));
    }
    return ToBase64(bytes);
}

bool PreferenceCodec::SetIntArray(std::string_view key, const std::vector<std::int32_t>& array) {
    return Prefs::SetString(key, EncodeIntArray(array));
}

std::vector<std::int32_t> PreferenceCodec::GetIntArray(std::string_view key,
                                                       std::int32_t defaultValue, int defaultSize) {
    // A negative size counts as 0, since casting it to size_t would ask for an enormous vector.
    if (!Prefs::HasKey(key))
        return std::vector<std::int32_t>(
            static_cast<std::size_t>(defaultSize > 0 ? defaultSize : 0), defaultValue);

    // Text that is not Base64 is as unusable as a wrong length.
    const auto bytes = FromBase64(Prefs::GetString(key));
    // A usable value is 1 + 4n bytes long: 9 bytes hold two elements, 8 are refused. Passing this
    // test guarantees a tag byte to read and whole elements for the loop below. The tag alone is a
    // valid empty array.
    if (!bytes || bytes->empty() || (bytes->size() - 1) % 4 != 0) {
        Log::Error("Corrupt preference file for " + std::string(key));
        return {};
    }
    if ((*bytes)[0] != kInt32ArrayTag) {
        Log::Error(std::string(key) + " is not a " + "Int32" + " array");
        return {};
    }
    std::vector<std::int32_t> array;
    array.reserve((bytes->size() - 1) / 4);
    for (std::size_t at = 1; at < bytes->size(); at += 4) {
        std::uint32_t u = 0;
        // The bytes 2C 01 00 00 give 0x2C + 0x100 = 300. Each byte is widened to unsigned first,
        // because a plain byte would be promoted to signed int and a high one shifted by 24 would
        // reach the sign bit.
        for (int i = 0; i < 4; ++i) u |= std::uint32_t{(*bytes)[at + i]} << (8 * i);
        array.push_back(static_cast<std::int32_t>(u));
    }
    return array;
}

std::string PreferenceCodec::ToBase64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Each started group of three bytes takes four characters: 5 bytes give 7 / 3 = 2 groups, so 8
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        // Up to three bytes fill 24 bits from the top, with missing ones left as zero. The single
        // byte 01 gives 0x010000, whose first two sextets are 0 and 16, so the text is "AQ==".
        std::uint32_t group = std::uint32_t{bytes[at]} << 16;
        if (n > 1) group |= std::uint32_t{bytes[at + 1]} << 8;
        if (n > 2) group |= bytes[at + 2];
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(n > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back(n > 2 ? kAlphabet[group & 63] : '=');
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> PreferenceCodec::FromBase64(std::string_view text) {
    // Unpadded text is refused here, and the loop can then read four characters at a time without
    // running past the end.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        // Padding only at the very end: "xx==" or "xxx=".
        int padding = 0;
        if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (int i = 0; i < 4; ++i) {
            int sextet = 0;
            // Padding positions skip the lookup and add a zero sextet, so the group is always 24
            // bits and the shifts below stay fixed.
            if (i < 4 - padding) {
                sextet = kDecode[static_cast<unsigned char>(text[at + i])];
                if (sextet < 0) return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(sextet);
        }
        // "AQ==" gives 0x010000 with two paddings, so just the top byte, 01, is kept. Each cast
        // drops the bits above its own byte.
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

}  // namespace sr
