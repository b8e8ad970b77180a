// Turns the canvases into a draw list: images (simple, nine-sliced, filled horizontally,
// vertically or radially), text labels laid out line by line from the glyph atlas, then the
// immediate-mode overlay labels on top.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui/font_atlas.h"
#include "platform/ui/ui_tree.h"

namespace sr {
namespace {

constexpr float kPi = 3.14159265358979f;

// Carries one element's local rectangles to the screen and into the list. It only refers to the
// list, so it must not outlive it.
struct Painter {
    UiDrawList& out;
    Matrix4 matrix;
    Vector2 half;  // half the screen: canvas space to screen pixels

    // The matrix leads to canvas space, whose origin is the screen centre; adding half moves the
    // origin to the bottom-left corner. On a 1080x1920 screen canvas point (0, 0) becomes (540,
    // 960).
    [[nodiscard]] Vector2 ToScreen(const Vector2& local) const {
        return Vector2(matrix * Vector4(local, 0.0f, 1.0f)) + half;
    }
    // An axis-aligned local rectangle with its texture region (uv of its top-left and
    // bottom-right corners).
    void Quad(const std::shared_ptr<const Image>& tex, std::uint64_t version, Vector2 min,
              Vector2 max, Vector2 uvTopLeft, Vector2 uvBottomRight, const Color& color) const {
        // Callers count on empty rectangles vanishing here: the collapsed cells of a sliced image
        // and a fill amount of 0 need no test of their own.
        if (max.x <= min.x || max.y <= min.y) return;
        // Corners run bottom-left, bottom-right, top-right, top-left, and the uvs below must keep
        // the same order. As v grows downwards, the two bottom corners take the v of
        // uvBottomRight.
        const Vector2 corners[4] = {ToScreen(min), ToScreen({max.x, min.y}), ToScreen(max),
                                    ToScreen({min.x, max.y})};
        const Vector2 uvs[4] = {{uvTopLeft.x, uvBottomRight.y},
                                uvBottomRight,
                                {uvBottomRight.x, uvTopLeft.y},
                                uvTopLeft};
        out.AddQuad(tex, version, corners, uvs, color);
    }
};

// --- images ----------------------------------------------------------------------------------

// The sprite's texture region as uv corners (top-left, bottom-right) and its size in texels.
struct SpriteRegion {
    std::shared_ptr<const Image> texture;
    Vector2 uvMin{0.0f}, uvMax{1.0f};
    Vector2 size{1.0f};
    Vector4 border{0.0f};
};

// Without a sprite, texture or pixels the defaults stand: the full uv range and a size of 1x1. The
// image is then drawn as a plain coloured rectangle, which preserveAspect makes a square.
SpriteRegion RegionOf(const Sprite* sprite) {
    SpriteRegion r;
    if (!sprite || !sprite->texture) return r;
    r.texture = sprite->texture->Pixels();
    if (!r.texture || r.texture->Empty()) return r;
    const Vector4 px = sprite->PixelRect();
    const Vector2 tex(r.texture->width, r.texture->height);
    // Pixels become fractions of the whole texture: the rect (64, 0, 128, 128) of a 256x256
    // texture runs from (0.25, 0) to (0.75, 0.5).
    r.uvMin = Vector2(px.x, px.y) / tex;
    r.uvMax = Vector2(px.x + px.z, px.y + px.w) / tex;
    r.size = Vector2(px.z, px.w);
    r.border = sprite->border;
    return r;
}

void DrawSliced(const Painter& p, const SpriteRegion& s, const UiRect& rect, float scale,
                const Color& color) {
    // Borders drawn at the canvas scale, shrunk together when the rectangle is too small.
    Vector4 b = s.border * scale;  // left, bottom, right, top
    // Two borders of 40 in a width of 60 need 80, so the factor is 0.75 and each becomes 30; the
    // middle column is then empty and Quad drops it. Without this the columns would overlap.
    const float fitX = b.x + b.z > rect.size.x ? rect.size.x / (b.x + b.z) : 1.0f;
    const float fitY = b.y + b.w > rect.size.y ? rect.size.y / (b.y + b.w) : 1.0f;
    b.x *= fitX, b.z *= fitX, b.y *= fitY, b.w *= fitY;
    const float xs[4] = {rect.min.x, rect.min.x + b.x, rect.Max().x - b.z, rect.Max().x};
    const float ys[4] = {rect.min.y, rect.min.y + b.y, rect.Max().y - b.w, rect.Max().y};
    const Vector2 uvSpan = s.uvMax - s.uvMin;
    // Borders as fractions of the region, taken before the shrinking above, so a rectangle that is
    // too small squeezes the corner art instead of cropping it. A border of 40 in a region 128
    // wide is 0.3125 of the span.
    const Vector4 ub = s.border / Vector4(s.size.x, s.size.y, s.size.x, s.size.y);
    const float us[4] = {s.uvMin.x, s.uvMin.x + ub.x * uvSpan.x, s.uvMax.x - ub.z * uvSpan.x,
                         s.uvMax.x};
    // v grows downwards: the bottom row of the rectangle is the texture's bottom.
    const float vs[4] = {s.uvMax.y, s.uvMax.y - ub.y * uvSpan.y, s.uvMin.y + ub.w * uvSpan.y,
                         s.uvMin.y};
    // Row 0 is the bottom one. Since vs starts at the texture's bottom, a cell's upper edge is
    // vs[row + 1], which goes into the top-left uv.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.Quad(s.texture, 0, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]},
                   {us[col], vs[row + 1]}, {us[col + 1], vs[row]}, color);
}

// Radial fill: the part of the rectangle swept from the origin side by `amount` of a turn.
void DrawRadial(const Painter& p, const SpriteRegion& s, const UiRect& rect, int origin,
                bool clockwise, float amount, const Color& color) {
    // Also keeps the divisions by sweep below from dividing by zero.
    if (amount <= 0.0f) return;
    // Work on the square [-1, 1]^2; rectangle and texture follow it linearly.
    const float start =
        (-90.0f + 90.0f * static_cast<float>(((origin % 4) + 4) % 4)) * kPi / 180.0f;
    // With y up, angles grow counterclockwise, so a clockwise fill sweeps negative. Dividing by
    // sweep then gives a progress from 0 to 1 in either direction.
    const float sweep = amount * 2.0f * kPi * (clockwise ? -1.0f : 1.0f);
    // The rim needs a point at the start, at the end and at each corner of the square passed on
    // the way, or the fan would cut the corners off. From the top (90 degrees), clockwise, with an
    // amount of 0.25, the angles are 90, 45 and 0: top middle, top right corner, right middle.
    std::vector<float> angles{start};
    for (int k = 0; k < 8; ++k) {
        const float corner = kPi / 4.0f + k * kPi / 2.0f - 4.0f * kPi;  // corners, all turns
        for (float a = corner; a < start + 4.0f * kPi; a += 2.0f * kPi) {
            const float along = (a - start) / sweep;
            if (along > 0.0f && along < 1.0f) angles.push_back(a);
        }
    }
    angles.push_back(start + sweep);
    // Values k and k + 4 name the same corner, so angles turn up twice. Sorting along the sweep
    // gives the fan its order and puts the duplicates side by side, which unique needs. The two
    // ends of a full turn differ by 2 pi and both stay, closing the fan.
    std::sort(angles.begin(), angles.end(),
              [&](float x, float y) { return (x - start) / sweep < (y - start) / sweep; });
    angles.erase(std::unique(angles.begin(), angles.end(),
                             [](float x, float y) { return std::abs(x - y) < 1e-6f; }),
                 angles.end());
    // The first point is the hub that the fan's triangles share, so the centre has to come before
    // the rim.
    std::vector<Vector2> corners{p.ToScreen(rect.Centre())};
    std::vector<Vector2> uvs{(s.uvMin + s.uvMax) * 0.5f};
    for (float a : angles) {
        Vector2 d(std::cos(a), std::sin(a));
        // Dividing by the larger component pushes the direction out onto the square's edge: 45
        // degrees gives (0.707, 0.707), then (1, 1), which is the top right corner.
        d /= std::max(std::abs(d.x), std::abs(d.y));
        const Vector2 f = d * 0.5f + 0.5f;  // 0..1 across the rectangle, y up
        corners.push_back(p.ToScreen(rect.min + f * rect.size));
        uvs.push_back(
            {s.uvMin.x + f.x * (s.uvMax.x - s.uvMin.x), s.uvMax.y - f.y * (s.uvMax.y - s.uvMin.y)});
    }
    p.out.AddFan(s.texture, 0, corners, uvs, color);
}

void DrawImage(const Painter& p, const UiImage& image, UiRect rect, float scale,
               const Color& color) {
    const SpriteRegion s = RegionOf(image.sprite.get());
    if (image.preserveAspect && s.size.x > 0 && s.size.y > 0 && rect.size.x > 0 &&
        rect.size.y > 0) {
        // Only the side that is too long shrinks, and the result stays centred. A 2:1 sprite in a
        // 100x100 rectangle keeps the width of 100 and gets a height of 50.
        const float aspect = s.size.x / s.size.y;
        Vector2 size = rect.size;
        if (size.x / size.y > aspect)
            size.x = size.y * aspect;
        else
            size.y = size.x / aspect;
        rect = {rect.Centre() - size * 0.5f, size};
    }
    // A sliced image without a texture or borders has nothing to keep unstretched and falls
    // through to the simple quad.
    const bool sliced = image.type == UiImage::Type::Sliced && s.texture &&
                        (s.border.x + s.border.y + s.border.z + s.border.w) > 0.0f;
    if (sliced) {
        DrawSliced(p, s, rect, scale, color);
        return;
    }
    if (image.type != UiImage::Type::Filled) {
        p.Quad(s.texture, 0, rect.min, rect.Max(), s.uvMin, s.uvMax, color);
        return;
    }
    const float f = image.FillAmount();
    switch (image.fillMethod) {
        case UiImage::FillMethod::Horizontal: {
            const bool fromRight = image.fillOrigin == 1;
            // Rectangle and uv span are cut by the same fraction, so the fill uncovers the picture
            // instead of squeezing it. At 0.25 a width of 200 shows 50 pixels with a quarter of
            // the texture. Origins other than 1 count as left.
            const float w = rect.size.x * f, du = (s.uvMax.x - s.uvMin.x) * f;
            if (fromRight)
                p.Quad(s.texture, 0, {rect.Max().x - w, rect.min.y}, rect.Max(),
                       {s.uvMax.x - du, s.uvMin.y}, s.uvMax, color);
            else
                p.Quad(s.texture, 0, rect.min, {rect.min.x + w, rect.Max().y}, s.uvMin,
                       {s.uvMin.x + du, s.uvMax.y}, color);
            break;
        }
        case UiImage::FillMethod::Vertical: {
            const bool fromTop = image.fillOrigin == 1;
            // As above, but v runs against y: a fill from the top keeps uvMin.y and ends dv
            // further down, a fill from the bottom keeps uvMax.y and starts dv above it.
            const float h = rect.size.y * f, dv = (s.uvMax.y - s.uvMin.y) * f;
            if (fromTop)
                p.Quad(s.texture, 0, {rect.min.x, rect.Max().y - h}, rect.Max(), s.uvMin,
                       {s.uvMax.x, s.uvMin.y + dv}, color);
            else
                p.Quad(s.texture, 0, rect.min, {rect.Max().x, rect.min.y + h},
                       {s.uvMin.x, s.uvMax.y - dv}, s.uvMax, color);
            break;
        }
        case UiImage::FillMethod::Radial360:
            DrawRadial(p, s, rect, image.fillOrigin, image.fillClockwise, f, color);
            break;
    }
}

// --- text ------------------------------------------------------------------------------------

struct TextStyle {
    int pixelSize = 16;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;
    float lineSpacing = 1.0f;
};

// The width is only meaningful once BreakLines has measured the finished line.
struct Line {
    std::vector<std::uint32_t> codepoints;
    float width = 0.0f;
};

// Adds up the pen steps that DrawText takes, kerning between neighbours included; centred and
// right-aligned lines depend on the two agreeing. Measuring also rasterises the glyphs, so it can
// already make the atlas start over.
float Advance(FontAtlas& atlas, const std::vector<std::uint32_t>& cps, int px) {
    float w = 0.0f;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (const auto* g = atlas.GetGlyph(cps[i], px)) w += g->advance;
        if (i + 1 < cps.size()) w += atlas.Kerning(cps[i], cps[i + 1], px);
    }
    return w;
}

std::vector<Line> BreakLines(FontAtlas& atlas, const std::string& text, const TextStyle& style,
                             float maxWidth) {
    // One line exists from the start, so the result is never empty and DrawText can subtract one
    // from its size. Each '\n' opens another line, even at the end of the text.
    std::vector<Line> lines(1);
    for (std::uint32_t cp : DecodeUtf8(text)) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        if (cp == '\r') continue;
        lines.back().codepoints.push_back(cp);
    }
    if (!style.wrap || maxWidth <= 0.0f) {
        for (Line& l : lines) l.width = Advance(atlas, l.codepoints, style.pixelSize);
        return lines;
    }
    std::vector<Line> wrapped;
    for (const Line& l : lines) {
        Line current;
        std::vector<std::uint32_t> word;
        // Adds the collected word to the current line if the whole still fits, otherwise finishes
        // that line and starts the next with the word. "go to shop" in a width that holds "go to"
        // gives "go to" and "shop". A word wider than the limit is not split: it gets a line to
        // itself and overflows.
        auto flushWord = [&] {
            std::vector<std::uint32_t> tryLine = current.codepoints;
            if (!tryLine.empty()) tryLine.push_back(' ');
            tryLine.insert(tryLine.end(), word.begin(), word.end());
            if (!current.codepoints.empty() &&
                Advance(atlas, tryLine, style.pixelSize) > maxWidth) {
                wrapped.push_back(current);
                current.codepoints = word;
            } else {
                current.codepoints = tryLine;
            }
            word.clear();
        };
        for (std::uint32_t cp : l.codepoints) {
            if (cp == ' ')
                flushWord();
            else
                word.push_back(cp);
        }
        // The last word has no space after it to flush it. An empty source line still adds an
        // empty line here, so blank lines keep their height.
        flushWord();
        wrapped.push_back(current);
    }
    for (Line& l : wrapped) l.width = Advance(atlas, l.codepoints, style.pixelSize);
    return wrapped;
}

void DrawText(const Painter& p, FontAtlas& atlas, const std::string& text, const UiRect& rect,
              const TextStyle& style, const Vector2& offset, const Color& color) {
    if (text.empty() || !atlas.Valid() || color.w <= 0.0f) return;
    const int px = style.pixelSize;
    const FontAtlas::Metrics m = atlas.LineMetrics(px);
    // The descent is negative, so subtracting it adds: ascent 38, descent -10 and no gap make a
    // line of 48.
    const float lineHeight = (m.ascent - m.descent + m.lineGap) * style.lineSpacing;
    const std::vector<Line> lines = BreakLines(atlas, text, style, rect.size.x);
    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2 and
    // row 1. Reordering the enum would break this.
    const int a = static_cast<int>(style.alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // One step between each pair of lines plus a single glyph height, so no gap trails the last
    // line: three lines of the 48 above give 144.
    const float block = lineHeight * static_cast<float>(lines.size() - 1) + (m.ascent - m.descent);
    float top = rect.Max().y;
    if (row == 1) top = rect.Centre().y + block * 0.5f;
    if (row == 2) top = rect.min.y + block;
    // Baseline and pen start are rounded because the glyph bitmaps are made for whole pixels; at
    // fractions, filtering would blur them.
    float baseline = std::round(top - m.ascent);
    for (const Line& line : lines) {
        float x = rect.min.x;
        if (column == 1) x = rect.Centre().x - line.width * 0.5f;
        if (column == 2) x = rect.Max().x - line.width;
        x = std::round(x);
        for (std::size_t i = 0; i < line.codepoints.size(); ++i) {
            const FontAtlas::Glyph* g = atlas.GetGlyph(line.codepoints[i], px);
            if (!g) continue;
            // Spaces have no bitmap and only move the pen.
            if (g->size.x > 0) {
                // The glyph's offset counts downwards from the baseline while the rectangle's y
                // goes up, hence the minus: with the baseline at 100, an offset of -30 puts the
                // top at 130.
                const Vector2 topLeft(x + g->offset.x, baseline - g->offset.y);
                const Vector2 min(topLeft.x, topLeft.y - g->size.y);
                const Vector2 max(topLeft.x + g->size.x, topLeft.y);
                // Image and version are fetched per glyph, since GetGlyph may just have replaced
                // the atlas. Quads added before that still point to the old image, which is why
                // BuildDrawList draws again.
                p.Quad(atlas.Pixels(), atlas.Version(), min + offset, max + offset, g->uvMin,
                       g->uvMax, color);
            }
            x += g->advance;
            if (i + 1 < line.codepoints.size())
                x += atlas.Kerning(line.codepoints[i], line.codepoints[i + 1], px);
        }
        baseline -= lineHeight;
    }
}

// `color` is the label's colour as drawn; `fade` what groups and the button took from it.
void DrawLabel(const Painter& p, FontAtlas& atlas, const Text& label, const UiRect& rect,
               float scale, const Color& color, float fade) {
    TextStyle style;
    // At least 1, because GetGlyph returns nothing for a size of 0. A font size of 48 at scale 0.5
    // is rasterised at 24.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(label.fontSize * scale)));
    style.alignment = label.alignment;
    style.wrap = label.wrap;
    style.lineSpacing = label.lineSpacing;
    auto faded = [&](Color c) {
        c.w *= fade;
        return c;
    };
    // Shadow first, then outline, then the label, so that each covers the one before. Shadow and
    // outline keep their own colours and take only the fade.
    if (label.shadowColor.w > 0.0f)
        DrawText(p, atlas, label.text, rect, style, label.shadowOffset * scale,
                 faded(label.shadowColor));
    if (label.outlineColor.w > 0.0f && label.outlineWidth > 0.0f) {
        const float w = label.outlineWidth * scale;
        // The outline is eight copies of the text at steps of 45 degrees: a width of 4 at scale
        // 0.5 puts each 2 pixels out.
        for (int k = 0; k < 8; ++k) {
            const float angle = static_cast<float>(k) * kPi / 4.0f;
            DrawText(p, atlas, label.text, rect, style,
                     Vector2(std::cos(angle), std::sin(angle)) * w, faded(label.outlineColor));
        }
    }
    DrawText(p, atlas, label.text, rect, style, Vector2(0.0f), color);
}

}  // namespace

void UiSystem::BuildDrawList(UiDrawList& out) {
    // A glyph atlas that fills up starts over, which moves the glyphs drawn before it: draw
    // the frame once more with the new atlas.
    const std::uint64_t resets = FontAtlas::ResetCount();
    // The count covers the atlases of all fonts, so a restart of any of them triggers the second
    // pass.
    BuildOnce(out);
    // BuildOnce empties the list and the overlay labels itself, so this pass replaces the first.
    // It calls OnGUI again too, so drawers must cope with two calls in one frame.
    if (FontAtlas::ResetCount() != resets) BuildOnce(out);
}

void UiSystem::BuildOnce(UiDrawList& out) {
    // Layout comes before the walk, so that the rectangles and matrices read from the elements
    // belong to the current screen size.
    Layout();
    const InputState& in = world_.Input();
    out.Clear();
    out.width = in.screenWidth;
    out.height = in.screenHeight;
    const Vector2 half = 0.5f * Vector2(in.screenWidth, in.screenHeight);

    std::vector<UiElement> elements;
    WalkGraphics(world_, elements);
    std::vector<const FontAtlas*> atlases;
    std::shared_ptr<Font> overlayFont;
    for (const UiElement& e : elements) {
        // The first element whose canvas has a default font decides the overlay's font.
        if (!overlayFont && e.canvas->defaultFont) overlayFont = e.canvas->defaultFont;
        Color color = e.graphic->color;
        float fade = e.alpha;
        if (auto* button = e.graphic->Object().GetComponent<Button>();
            button && button->Enabled()) {
            // The button's alpha enters the colour here, the groups' alpha below. The fade holds
            // both without the graphic's own alpha, for shadows and outlines: a button at 0.75 in
            // a group at 0.5 gives 0.375.
            color *= button->StateColor();
            fade *= button->StateColor().w;
        }
        color.w *= e.alpha;
        // This skips the whole element, so a label with a fully transparent colour shows no shadow
        // or outline either.
        if (color.w <= 0.0f) continue;
        Painter painter{out, e.matrix, half};
        if (auto* image = dynamic_cast<UiImage*>(e.graphic)) {
            DrawImage(painter, *image, e.rect, e.scale, color);
        } else if (auto* raw = dynamic_cast<RawImage*>(e.graphic)) {
            const UiRect& r = e.rect;
            if (raw->texture && r.size.x > 0.0f && r.size.y > 0.0f) {
                // A render texture has its own AddQuad overload, so this repeats Quad's test for
                // empty rectangles and its corner order, with v = 1 at the bottom.
                const Vector2 corners[4] = {
                    painter.ToScreen(r.min), painter.ToScreen({r.Max().x, r.min.y}),
                    painter.ToScreen(r.Max()), painter.ToScreen({r.min.x, r.Max().y})};
                const Vector2 uvs[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
                out.AddQuad(raw->texture, corners, uvs, color);
            }
        } else if (auto* text = dynamic_cast<Text*>(e.graphic)) {
            // The label's own font wins over the canvas's; with neither, the label is not drawn.
            const std::shared_ptr<Font>& font = text->font ? text->font : e.canvas->defaultFont;
            if (font) {
                DrawLabel(painter, font->Atlas(), *text, e.rect, e.scale, color, fade);
                atlases.push_back(&font->Atlas());
            }
        }
    }

    // The overlay: labels asked for by this pass's drawers, in screen pixels from the top-left.
    labels_.clear();
    // References are collected first and looked up again before each call, so that an OnGUI that
    // adds or destroys components neither disturbs the iteration nor leaves a stale pointer.
    std::vector<Ref<Component>> drawers;
    world_.ForEachComponent([&](Component& c) {
        if (c.IsActiveAndEnabled() && dynamic_cast<IOverlayDrawer*>(&c))
            drawers.push_back(c.SelfRef());
    });
    for (auto& r : drawers)
        if (Component* c = r.Get()) dynamic_cast<IOverlayDrawer*>(c)->OnGUI(*this);
    // Reached when no drawn element supplied a font. The loop does not stop early, so the last
    // canvas in sorted order that has a default font wins.
    if (!overlayFont)
        for (Canvas* canvas : SortedCanvases(world_))
            if (canvas->defaultFont) overlayFont = canvas->defaultFont;
    if (overlayFont) {
        // Overlay rectangles are already in screen pixels, so there is no matrix to apply and no
        // half screen to add.
        const Painter screen{out, Matrix4(1.0f), Vector2(0.0f)};
        for (const OverlayLabel& label : labels_) {
            // Turns the distance from the top into one from the bottom: on a screen 1920 high, y =
            // 20 and height 40 put the lower edge at 1860.
            const float bottom = static_cast<float>(in.screenHeight) - label.rect.y - label.rect.w;
            const UiRect rect{{label.rect.x, bottom}, {label.rect.z, label.rect.w}};
            TextStyle style;
            style.pixelSize = std::max(1, label.fontSize);
            style.alignment = label.alignment;
            DrawText(screen, overlayFont->Atlas(), label.text, rect, style, Vector2(0.0f),
                     label.color);
        }
        atlases.push_back(&overlayFont->Atlas());
    }

    // Glyphs rasterised while the list was built changed an atlas's version part-way; every
    // batch of an atlas draws its final pixels, so they share its final version and merge.
    for (UiBatch& b : out.batches)
        for (const FontAtlas* atlas : atlases)
            if (atlas->Pixels() && b.texture == atlas->Pixels())
                b.textureVersion = atlas->Version();
    // Joins only neighbours whose index ranges touch, which keeps the drawing order: a batch at 0
    // with 6 indices and one at 6 with 12 become one at 0 with 18. The versions had to be evened
    // out first, or batches of one atlas would stay apart.
    std::vector<UiBatch> merged;
    for (const UiBatch& b : out.batches) {
        if (!merged.empty() && merged.back().texture == b.texture &&
            merged.back().textureVersion == b.textureVersion && merged.back().target == b.target &&
            merged.back().firstIndex + merged.back().indexCount == b.firstIndex)
            merged.back().indexCount += b.indexCount;
        else
            merged.push_back(b);
    }
    out.batches = std::move(merged);
}

}  // namespace sr
