#!/usr/bin/env python3
"""Writes the game's textures to content/textures/*.png.

Everything is drawn procedurally into small RGBA buffers and written as PNG with zlib + struct,
so the script needs nothing beyond the standard library and its output is deterministic.

  theme<N>_ground.png, theme<N>_wall.png, theme<N>_lava.png, theme<N>_sky.png   (N = 0 .. 4)
  box_skin_<0..8>.png    nine box skins, each with its own main colour
  gem.png
  title_card.png, loading.png   the boot scene's name and label
  finish_x<1..10>.png    finish-step faces with their multiplier painted on

Usage: tools/make_textures.py [output_dir]   (default: content/textures in this repo)
"""

import math
import random
import struct
import sys
import zlib
from pathlib import Path


# ------------------------------------------------------------------------------------------
# Canvas and PNG
# ------------------------------------------------------------------------------------------

class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 4 and c[3] < 255:
                a = c[3] / 255.0
                d = self.px[y * self.w + x]
                for i in range(3):
                    d[i] = int(round(d[i] * (1 - a) + c[i] * a))
            else:
                self.px[y * self.w + x] = [c[0], c[1], c[2], 255]

    def get(self, x, y):
        return self.px[(y % self.h) * self.w + (x % self.w)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def frame(self, width, c):
        self.rect(0, 0, self.w, width, c)
        self.rect(0, self.h - width, self.w, self.h, c)
        self.rect(0, 0, width, self.h, c)
        self.rect(self.w - width, 0, self.w, self.h, c)

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)  # filter: none
            for x in range(self.w):
                raw += bytes(self.px[y * self.w + x])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        Path(path).write_bytes(png)


def shade(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3])


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def hexc(s):
    return tuple(int(s[i:i + 2], 16) for i in (1, 3, 5))


# ------------------------------------------------------------------------------------------
# Pixel font: 5x7 glyphs for the multipliers
# ------------------------------------------------------------------------------------------

FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
    # Capitals for the title card.
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    " ": ["00000", "00000", "00000", "00000", "00000", "00000", "00000"],
}


def text_width(text, scale):
    return (len(text) * 6 - 1) * scale


def draw_text(cv, text, x0, y0, scale, c):
    for k, ch in enumerate(text):
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    cv.rect(x0 + (k * 6 + gx) * scale, y0 + gy * scale,
                            x0 + (k * 6 + gx + 1) * scale, y0 + (gy + 1) * scale, c)


# ------------------------------------------------------------------------------------------
# Themes
# ------------------------------------------------------------------------------------------

THEMES = [
    # ground a/b, wall, lava hot/dark, sky top/bottom
    dict(ground=("#8fd16a", "#7bbf58"), wall="#e0654f", lava=("#ffb020", "#d0301a"),
         sky=("#3f8fe8", "#bfe6ff")),
    dict(ground=("#f0d49a", "#e2c283"), wall="#5a7fd6", lava=("#ff8a2a", "#b8200e"),
         sky=("#f07a5a", "#ffe2b0")),
    dict(ground=("#c9d6e8", "#b4c4dc"), wall="#8a5ad6", lava=("#ff5ac8", "#7a1a9a"),
         sky=("#1b1f4a", "#6a6ad0")),
    dict(ground=("#e8a85c", "#d69548"), wall="#4a9a8a", lava=("#ff6a3a", "#a0200e"),
         sky=("#6a3a8a", "#ffb27a")),
    dict(ground=("#9fe0d0", "#86cfbe"), wall="#e05a8a", lava=("#ffd23a", "#e0501a"),
         sky=("#1a8a9a", "#d8fff4")),
]


def ground(theme, rng):
    a, b = hexc(theme["ground"][0]), hexc(theme["ground"][1])
    cv = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            c = a if ((x // 32) + (y // 32)) % 2 == 0 else b
            cv.set(x, y, shade(c, 1.0 + rng.uniform(-0.03, 0.03)))
    # A soft groove between tiles.
    for i in range(64):
        for line in (0, 31, 32, 63):
            cv.set(i, line, shade(cv.get(i, line), 0.88))
            cv.set(line, i, shade(cv.get(line, i), 0.88))
    return cv


def wall(theme, rng):
    base = hexc(theme["wall"])
    cv = Canvas(64, 64, shade(base, 0.7) + (255,))
    # Bricks, 16x8 with a half offset on odd rows.
    for row in range(8):
        off = 8 if row % 2 else 0
        for col in range(-1, 5):
            x0 = col * 16 + off
            cv.rect(x0 + 1, row * 8 + 1, x0 + 16, row * 8 + 8,
                    shade(base, 1.0 + rng.uniform(-0.08, 0.08)) + (255,))
            cv.rect(x0 + 1, row * 8 + 1, x0 + 16, row * 8 + 2, shade(base, 1.15) + (255,))
    return cv


def lava(theme, rng):
    hot, dark = hexc(theme["lava"][0]), hexc(theme["lava"][1])
    cv = Canvas(64, 64)
    # Tileable blobs from a sum of sines with whole periods across the texture.
    waves = [(rng.randint(1, 3), rng.randint(1, 3), rng.uniform(0, 6.28)) for _ in range(4)]
    for y in range(64):
        for x in range(64):
            v = sum(math.sin(2 * math.pi * (kx * x + ky * y) / 64 + p) for kx, ky, p in waves)
            t = (math.sin(v * 1.7) + 1) / 2
            cv.set(x, y, lerp(dark, hot, t ** 1.5))
    return cv


def sky(theme, rng):
    top, bottom = hexc(theme["sky"][0]), hexc(theme["sky"][1])
    cv = Canvas(4, 128)
    for y in range(128):
        c = lerp(top, bottom, (y / 127) ** 1.2)
        for x in range(4):
            cv.set(x, y, c)
    return cv


# ------------------------------------------------------------------------------------------
# Box skins
# ------------------------------------------------------------------------------------------

def skin_crate(c, rng):
    cv = Canvas(64, 64, shade(c, 0.95) + (255,))
    for i in range(4):  # planks
        cv.rect(0, i * 16, 64, i * 16 + 1, shade(c, 0.7) + (255,))
        for y in range(i * 16 + 1, i * 16 + 16):
            for x in range(64):
                grain = 0.04 * math.sin(x * 0.5 + i * 3 + math.sin(y * 0.9) * 2)
                cv.set(x, y, shade(c, 0.95 + grain))
    for k in range(64):  # diagonal brace
        cv.rect(k - 2, k, k + 3, k + 1, shade(c, 0.8) + (255,))
    cv.frame(5, shade(c, 0.65) + (255,))
    return cv


def skin_stripes(c, rng):
    cv = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            cv.set(x, y, c if ((x + y) // 8) % 2 == 0 else shade(c, 0.75))
    cv.frame(3, shade(c, 0.55) + (255,))
    return cv


def skin_dots(c, rng):
    cv = Canvas(64, 64, c + (255,))
    for gy in range(4):
        for gx in range(4):
            cv.disc(8 + gx * 16, 8 + gy * 16, 4.5, (255, 255, 255, 230))
    cv.frame(3, shade(c, 0.6) + (255,))
    return cv


def skin_checker(c, rng):
    cv = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            cv.set(x, y, c if ((x // 16) + (y // 16)) % 2 == 0 else lerp(c, (255, 255, 255), 0.6))
    return cv


def skin_gems(c, rng):
    cv = Canvas(64, 64, shade(c, 0.5) + (255,))
    for gy in range(2):
        for gx in range(2):
            draw_diamond(cv, 16 + gx * 32, 16 + gy * 32, 11, c)
    cv.frame(2, shade(c, 0.35) + (255,))
    return cv


def skin_bricks(c, rng):
    cv = Canvas(64, 64, (235, 235, 235, 255))
    for row in range(4):
        off = 8 if row % 2 else 0
        for col in range(-1, 4):
            x0 = col * 16 + off
            cv.rect(x0 + 1, row * 16 + 1, x0 + 16, row * 16 + 16, c + (255,))
    return cv


def skin_waves(c, rng):
    cv = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            v = math.sin((y + 4 * math.sin(x * 2 * math.pi / 32)) * 2 * math.pi / 16)
            cv.set(x, y, c if v > 0 else shade(c, 0.7))
    cv.frame(3, shade(c, 0.5) + (255,))
    return cv


def skin_star(c, rng):
    cv = Canvas(64, 64, c + (255,))
    pts = []
    for k in range(10):
        r = 24 if k % 2 == 0 else 10
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((32 + r * math.cos(a), 33 + r * math.sin(a)))
    for y in range(64):
        for x in range(64):
            if inside(pts, x + 0.5, y + 0.5):
                cv.set(x, y, (255, 250, 220))
    cv.frame(4, shade(c, 0.6) + (255,))
    return cv


def skin_plaid(c, rng):
    cv = Canvas(64, 64, c + (255,))
    for k in (10, 42):
        cv.rect(k, 0, k + 12, 64, (255, 255, 255, 90))
        cv.rect(0, k, 64, k + 12, (255, 255, 255, 90))
    for k in (27, 59):
        cv.rect(k, 0, k + 2, 64, (0, 0, 0, 80))
        cv.rect(0, k, 64, k + 2, (0, 0, 0, 80))
    return cv


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def draw_diamond(cv, cx, cy, r, c):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            d = abs(x - cx) + abs(y - cy)
            if d <= r:
                # Facets: lighter upper-left, darker lower-right, a white glint.
                f = 1.25 if (x - cx) + (y - cy) < 0 else 0.85
                if x < cx and y < cy and d < r * 0.4:
                    f = 1.6
                cv.set(x, y, shade(c, f))


BOX_SKINS = [
    (skin_crate, "#c8883c"),    # wood
    (skin_stripes, "#e23c3c"),  # red
    (skin_dots, "#2f7de1"),     # blue
    (skin_checker, "#2fb45a"),  # green
    (skin_gems, "#9a4fe0"),     # purple
    (skin_bricks, "#f08a24"),   # orange
    (skin_waves, "#1fbfbf"),    # teal
    (skin_star, "#e8c020"),     # yellow
    (skin_plaid, "#e0508e"),    # pink
]


def gem_texture():
    cv = Canvas(64, 64, (0, 0, 0, 0))
    for p in cv.px:
        p[3] = 0
    c = hexc("#34d2ff")
    for y in range(64):
        for x in range(64):
            d = abs(x - 31.5) + abs(y - 31.5) * 0.8
            if d <= 26:
                f = 1.2 if (x - 31.5) + (y - 31.5) < 0 else 0.8
                if abs(x - 31.5) < 8 and abs(y - 31.5) < 10:
                    f = 1.0
                if 18 < x < 26 and 16 < y < 24:
                    f = 1.8
                cv.px[y * 64 + x] = list(shade(c, f)) + [255]
    return cv


# ------------------------------------------------------------------------------------------
# Finish steps
# ------------------------------------------------------------------------------------------

def finish_step(multiplier):
    # The staircase runs through the hues, red at x1 to violet at x10, so steps read at a glance.
    hue = (multiplier - 1) / 9.0 * 0.8
    c = hsv(hue, 0.65, 0.95)
    cv = Canvas(128, 64, c + (255,))
    cv.frame(4, shade(c, 0.7) + (255,))
    text = "x" + str(multiplier)
    scale = 6 if len(text) <= 2 else 5
    x0 = (128 - text_width(text, scale)) // 2
    y0 = (64 - 7 * scale) // 2
    draw_text(cv, text, x0 + 2, y0 + 2, scale, shade(c, 0.5) + (255,))  # drop shadow
    draw_text(cv, text, x0, y0, scale, (255, 255, 255, 255))
    return cv


def flipped(cv):
    # The plane mesh's texture rows run from its near edge to its far one, so a card stood up to
    # face the camera is stored bottom row first.
    cv.px = [cv.px[(cv.h - 1 - y) * cv.w + x] for y in range(cv.h) for x in range(cv.w)]
    return cv


def title_card():
    # The boot scene's card: the name on two lines in white with a deep shadow, on clear pixels.
    cv = Canvas(256, 128, (0, 0, 0, 0))
    for text, y0, scale, c in (("STACK", 10, 8, (255, 210, 60)), ("RUNNER", 74, 7, (255, 255, 255))):
        x0 = (256 - text_width(text, scale)) // 2
        draw_text(cv, text, x0 + 4, y0 + 4, scale, (40, 30, 90, 255))
        draw_text(cv, text, x0, y0, scale, c + (255,))
    return flipped(cv)


def loading_label():
    cv = Canvas(128, 16, (0, 0, 0, 0))
    text = "LOADING"
    x0 = (128 - text_width(text, 2)) // 2
    draw_text(cv, text, x0 + 1, 2, 2, (40, 30, 90, 255))
    draw_text(cv, text, x0, 1, 2, (255, 255, 255, 255))
    return flipped(cv)


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return (int(r * 255), int(g * 255), int(b * 255))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "content" / "textures"
    out.mkdir(parents=True, exist_ok=True)
    made = {}
    for n, theme in enumerate(THEMES):
        for kind, draw in (("ground", ground), ("wall", wall), ("lava", lava), ("sky", sky)):
            made[f"theme{n}_{kind}"] = draw(theme, random.Random(f"{n}{kind}"))
    for i, (draw, colour) in enumerate(BOX_SKINS):
        made[f"box_skin_{i}"] = draw(hexc(colour), random.Random(i))
    made["gem"] = gem_texture()
    made["title_card"] = title_card()
    made["loading"] = loading_label()
    for m in range(1, 11):
        made[f"finish_x{m}"] = finish_step(m)
    total = 0
    for name, cv in made.items():
        path = out / (name + ".png")
        cv.save(path)
        total += path.stat().st_size
    print(f"{len(made)} textures, {total} bytes in {out}")


if __name__ == "__main__":
    main()
