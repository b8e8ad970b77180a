// An RGBA8 picture in memory, top row first, with PNG reading and writing. Used for textures
// ("_MainTex") and for reading the rendered screen back in tests and captures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace sr {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

    [[nodiscard]] bool Empty() const { return width <= 0 || height <= 0; }
    // Pixel at column x, row y counted from the top, as 0..1 colour. No bounds check.
    [[nodiscard]] Color At(int x, int y) const;
};

// The widest and tallest picture read from a file: a phone GPU's usual texture limit, and it
// keeps a small file that claims a huge size from asking for gigabytes.
inline constexpr int kMaxImageSide = 4096;

// The size a picture file declares, read from its header only; nothing (and why: "file not
// found", "cannot read (...)", "WxH is larger than ...") when there is no such file, it cannot
// be read as a picture or it is larger than kMaxImageSide either way.
std::optional<std::pair<int, int>> ReadImageSize(const std::string& path, std::string& why);

// Reads a PNG (or any format stb_image knows) as RGBA8. A missing, corrupt or too large file is
// logged as an error naming the file, and gives nothing.
std::optional<Image> LoadImage(const std::string& path);

// Writes the image as PNG; failures are logged with the path and reported as false.
bool WritePng(const std::string& path, const Image& image);

}  // namespace sr
