// An RGBA8 picture in memory, top row first, with PNG reading and writing. Used for textures
// ("_MainTex") and for reading the rendered screen back in tests and captures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// Reads a PNG (or any format stb_image knows) as RGBA8. A missing or corrupt file is logged
// as an error naming the file, and gives nothing.
std::optional<Image> LoadImage(const std::string& path);

// Writes the image as PNG; failures are logged with the path and reported as false.
bool WritePng(const std::string& path, const Image& image);

}  // namespace sr
