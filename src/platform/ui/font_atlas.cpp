// stb_truetype comes compiled in Debian's libstb; builds without it define
// STB_TRUETYPE_IMPLEMENTATION in exactly one file of their own.
#include "platform/ui/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace sr {

namespace {
// Reset doubles the side from here up to kLargestAtlasSize, 1024 to 2048 to 4096. Once at the
// largest size a full atlas is replaced by an empty one of the same side.
constexpr int kFirstAtlasSize = 1024;
constexpr int kLargestAtlasSize = 4096;
constexpr int kPadding = 2;  // empty texels around each glyph, for filtering
// Stands in both for code points the font lacks (GetGlyph) and for bytes that are not UTF-8
// (DecodeUtf8).
constexpr std::uint32_t kReplacement = 0xFFFD;
}  // namespace

// stb's font record points into bytes_ instead of copying it, so those bytes must stay in place
// and unchanged for as long as glyphs are read through it.
struct FontAtlas::Impl {
    stbtt_fontinfo info{};
};

FontAtlas::FontAtlas() : impl_(std::make_unique<Impl>()) {}
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font file";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which counts as an empty file here and ends in the "not a TrueType
    // font" answer below.
    bytes_.assign(length > 0 ? static_cast<std::size_t>(length) : 0, 0);
    if (!bytes_.empty() && !in.read(reinterpret_cast<char*>(bytes_.data()), length)) {
        error = "cannot read the font file";
        bytes_.clear();
        return false;
    }
    // Index 0 picks the first font of a collection. An empty buffer skips the call, which would
    // read the header bytes.
    const int offset = bytes_.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, bytes_.data(), offset)) {
        error = "not a TrueType font";
        bytes_.clear();
        return false;
    }
    valid_ = true;
    // The atlas's pixels wait for the first glyph: a run that never draws text never pays for
    // clearing them.
    image_.reset();
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    // Moves with every change to the pixels: here, in Allocate and after each glyph drawn into the
    // image.
    ++version_;
    return true;
}

// Invalidates whatever GetGlyph returned earlier: the glyph entries are destroyed and their
// texture coordinates refer to the previous image. resets_ counts these occasions apart from
// version_, which also moves when a glyph is merely added.
void FontAtlas::Reset(int size) {
    Allocate(size);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++resets_;
}

// Builds a new image instead of wiping the current one, so a holder of the old shared pointer
// keeps its pixels intact.
void FontAtlas::Allocate(int size) {
    auto image = std::make_shared<Image>();
    image->width = image->height = size;
    // White everywhere, so filtering at glyph edges never darkens them; coverage is the alpha.
    image->rgba.assign(static_cast<std::size_t>(size) * size * 4, 255);
    for (std::size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 0;
    image_ = std::move(image);
    ++version_;
}

// Packs in shelves: left to right along a row, then a new row above which the tallest box so far
// sets the distance. In a 1024 atlas with shelfX_ at 1000, a box 40 wide starts the next shelf at
// x 0. On false, x and y are untouched, though the shelf may already have advanced.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
    const int size = image_->width;
    if (shelfX_ + w > size) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h > size || w > size) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const FontAtlas::Glyph* FontAtlas::GetGlyph(std::uint32_t codepoint, int pixelSize) {
    if (!valid_ || pixelSize <= 0) return nullptr;
    // Larger requests share the 512 entry, so the glyph returned then has 512-pixel measurements.
    pixelSize = std::min(pixelSize, 512);
    auto key = std::make_pair(codepoint, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
    // Index 0 means the font has no such character. The replacement itself is exempt, or a font
    // without it would recurse for ever. Missing characters all share the one entry cached under
    // kReplacement.
    if (index == 0 && codepoint != kReplacement && codepoint != ' ')
        return GetGlyph(kReplacement, pixelSize);
    const float scale =
        stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, scale, scale, &x0, &y0, &x1, &y1);
    Glyph glyph;
    glyph.advance = static_cast<float>(advance) * scale;
    const int w = x1 - x0, h = y1 - y0;
    // A glyph without an outline, such as a space, keeps only its advance and takes no atlas room.
    if (w > 0 && h > 0) {
        if (!image_) Allocate(kFirstAtlasSize);
        int px = 0, py = 0;
        // Padding goes on both sides, so a 30x40 glyph claims 34x44 texels.
        if (!Place(w + 2 * kPadding, h + 2 * kPadding, px, py)) {
            // Full: a larger atlas, or the same one emptied; glyphs are rasterised again as
            // they are asked for.
            Reset(std::min(image_->width * 2, kLargestAtlasSize));
            // Fails only if the box exceeds an empty atlas. Nothing is cached, so the next request
            // tries again.
            if (!Place(w + 2 * kPadding, h + 2 * kPadding, px, py)) return nullptr;
        }
        std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&impl_->info, coverage.data(), w, h, w, scale, scale, index);
        // Read after placing, because Reset may have changed the atlas width.
        const int size = image_->width;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const std::size_t at =
                    (static_cast<std::size_t>(py + kPadding + row) * size + px + kPadding + col) *
                    4;
                image_->rgba[at + 3] = coverage[static_cast<std::size_t>(row) * w + col];
            }
        ++version_;
        const float inv = 1.0f / static_cast<float>(size);
        // The coordinates leave the padding out: a 30-wide glyph at px 0 in a 1024 atlas spans
        // 2/1024 to 32/1024.
        glyph.uvMin = Vector2(px + kPadding, py + kPadding) * inv;
        glyph.uvMax = Vector2(px + kPadding + w, py + kPadding + h) * inv;
        // stb measures the box from the pen position on the baseline with y downwards, so y0 is
        // negative for a glyph that rises above the baseline.
        glyph.offset = Vector2(x0, y0);
        glyph.size = Vector2(w, h);
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

float FontAtlas::Kerning(std::uint32_t left, std::uint32_t right, int pixelSize) const {
    if (!valid_) return 0.0f;
    const float scale =
        stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    // stb answers in font units; the scale turns them into pixels.
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           scale;
}

FontAtlas::Metrics FontAtlas::LineMetrics(int pixelSize) const {
    if (!valid_) return {};
    const float scale =
        stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    return {ascent * scale, descent * scale, gap * scale};
}

namespace {

// Font files store numbers high byte first. Widening before the shift keeps a high byte of 0x80 or
// more out of the sign bit of an int.
std::uint32_t BigU32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}
std::uint16_t BigU16(const unsigned char* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}

// Reads `n` bytes at `at` of the file; false when they are not all there.
bool ReadAt(std::ifstream& in, std::uint64_t size, std::uint64_t at, std::size_t n,
            std::vector<unsigned char>& out) {
    // Compared by subtraction so that at + n cannot wrap. With size 100 and at 90, 12 bytes are
    // refused because only 10 remain. The check precedes resize, so a false length in the file
    // never causes a large allocation.
    if (at > size || n > size - at) return false;
    out.resize(n);
    in.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n)));
}

}  // namespace

// Judges a font from its header, table directory and character map list, without reading the glyph
// data.
bool CheckFontFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font file";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    const std::uint64_t size = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    // Set in advance for every plain false below; only success clears it.
    error = "not a TrueType font";
    std::vector<unsigned char> b;
    if (!ReadAt(in, size, 0, 12, b)) return false;
    // A collection's first font, as the atlas reads it.
    std::uint64_t font = 0;
    if (std::memcmp(b.data(), "ttcf", 4) == 0) {
        const std::uint32_t version = BigU32(&b[4]);
        if ((version != 0x00010000 && version != 0x00020000) || BigU32(&b[8]) == 0) return false;
        if (!ReadAt(in, size, 12, 4, b)) return false;
        font = BigU32(b.data());
        // From here b holds the chosen font's own header, whether or not the file is a collection.
        if (!ReadAt(in, size, font, 12, b)) return false;
    }
    const std::uint32_t tag = BigU32(b.data());
    if (tag != 0x00010000 && tag != 0x31000000 && std::memcmp(b.data(), "true", 4) != 0 &&
        std::memcmp(b.data(), "typ1", 4) != 0 && std::memcmp(b.data(), "OTTO", 4) != 0)
        return false;
    const std::size_t tables = BigU16(&b[4]);
    std::vector<unsigned char> directory;
    if (!ReadAt(in, size, font + 12, tables * 16, directory)) return false;
    // The tables the atlas reads, each inside the file.
    struct Table {
        std::uint64_t at = 0, length = 0;
        bool present = false;
    };
    Table cmap, head, hhea, hmtx, loca, glyf, cff;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = &directory[i * 16];
        // A directory record is 16 bytes: name, checksum, offset, length. Offsets count from the
        // start of the file even inside a collection, hence the comparison with size and not with
        // font.
        Table t{BigU32(record + 8), BigU32(record + 12), true};
        if (t.at > size || t.length > size - t.at) return false;
        const std::string name(reinterpret_cast<const char*>(record), 4);
        if (name == "cmap") cmap = t;
        if (name == "head") head = t;
        if (name == "hhea") hhea = t;
        if (name == "hmtx") hmtx = t;
        if (name == "loca") loca = t;
        if (name == "glyf") glyf = t;
        if (name == "CFF ") cff = t;
    }
    if (!cmap.present || !head.present || !hhea.present || !hmtx.present) return false;
    // Outlines come either as glyf, which needs loca to find each glyph, or as CFF.
    if (glyf.present ? !loca.present : !cff.present) return false;
    if (head.length < 54 || cmap.length < 4) return false;
    // A Unicode character map: Unicode, or Windows' BMP or full repertoire.
    if (!ReadAt(in, size, cmap.at, 4, b)) return false;
    const std::size_t maps = BigU16(&b[2]);
    // Each map record takes 8 bytes after the 4-byte header, so 3 maps need a table of at least
    // 28.
    if (4 + maps * 8 > cmap.length || !ReadAt(in, size, cmap.at + 4, maps * 8, b)) return false;
    for (std::size_t i = 0; i < maps; ++i) {
        const std::uint16_t platform = BigU16(&b[i * 8]), encoding = BigU16(&b[i * 8 + 2]);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
            error.clear();
            return true;
        }
    }
    return false;
}

std::vector<std::uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    // Each code point uses at least one byte, so this is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        // Catches a stray continuation byte and a sequence cut off by the end of the text. The
        // sign test comes first because -1 would turn into a huge size_t.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For C3 A9 it leaves 3, and the loop
        // makes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(kReplacement);
            // Steps over the lead byte alone, so what follows is decoded afresh: E2 41 41 gives
            // one replacement and two letters A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace sr
