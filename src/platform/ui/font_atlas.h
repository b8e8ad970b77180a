// Glyphs of one TrueType font rasterised with stb_truetype into a growing RGBA atlas (white,
// coverage in alpha), at whole pixel sizes, on first use; the atlas itself is made with its first
// glyph. When the atlas fills up it doubles
// (up to 4096 pixels square) and starts over; its version changes whenever its pixels do, so
// renderers know to upload it again. Internal to the interface module.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/render/image.h"

namespace sr {

class FontAtlas {
  public:
    struct Glyph {
        Vector2 uvMin{0.0f}, uvMax{0.0f};  // in the atlas, (0, 0) top-left
        Vector2 offset{0.0f};              // top-left corner from the pen, pixels, y down
        Vector2 size{0.0f};                // bitmap size in pixels
        float advance = 0.0f;
    };
    struct Metrics {
        float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  // pixels; descent is negative
    };

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Reads a font file; false with `error` set when it cannot be read or is no TrueType font.
    bool Load(const std::string& path, std::string& error);
    [[nodiscard]] bool Valid() const { return valid_; }

    // The glyph at an em size in pixels, rasterised on first use; null when the font lacks it
    // and has no replacement glyph.
    const Glyph* GetGlyph(std::uint32_t codepoint, int pixelSize);
    [[nodiscard]] float Kerning(std::uint32_t left, std::uint32_t right, int pixelSize) const;
    [[nodiscard]] Metrics LineMetrics(int pixelSize) const;

    // Null until the first glyph with pixels is rasterised.
    [[nodiscard]] const std::shared_ptr<Image>& Pixels() const { return image_; }
    [[nodiscard]] std::uint64_t Version() const { return version_; }
    // How many times any atlas has started over (glyphs placed before then have moved).
    [[nodiscard]] static std::uint64_t ResetCount() { return resets_; }

  private:
    struct Impl;
    bool Place(int w, int h, int& x, int& y);
    void Reset(int size);
    void Allocate(int size);
    std::unique_ptr<Impl> impl_;
    std::vector<unsigned char> bytes_;
    bool valid_ = false;
    std::shared_ptr<Image> image_;
    std::uint64_t version_ = 1;
    std::map<std::pair<std::uint32_t, int>, Glyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    static inline std::uint64_t resets_ = 0;
};

// Whether a file is a TrueType font the atlas can read, from its header, table directory and
// character map header alone (every table inside the file), without reading the rest; false
// with `error` set ("cannot read the font file", "not a TrueType font") when it is not.
bool CheckFontFile(const std::string& path, std::string& error);

// Decodes UTF-8; malformed bytes read as U+FFFD.
[[nodiscard]] std::vector<std::uint32_t> DecodeUtf8(const std::string& text);

}  // namespace sr
