// A quick reader for the plain JSON that content files are written in. Only src/platform/scene
// includes this; everything else reads content through ParseContentJson.
#pragma once

#include <optional>
#include <string_view>

#include "platform/content.h"

namespace sr {

// The text read into the value the JSON library would make of it (the same types, numbers and
// keys, the last of a repeated key winning), when the text keeps to plain JSON: ASCII strings
// without \u escapes, integers of at most 18 digits, finite numbers, nesting within
// ContentLimits::kMaxJsonDepth. Nothing for any other text, valid or not: the library then
// reads it and says what is wrong.
[[nodiscard]] std::optional<Json> ReadPlainJson(std::string_view text);

}  // namespace sr
