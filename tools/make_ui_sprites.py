#!/usr/bin/env python3
"""Writes the interface's sprites to content/textures/ui/*.png.

Shapes are drawn from signed distances with one pixel of soft edge, so every sprite is smooth at
any scale the canvas draws it. Most sprites are white, to be tinted by the image colour; their
transparent pixels stay white too, so filtering never darkens an edge. Only the standard library
is needed and the output is deterministic.

  panel.png      rounded panel with a soft drop shadow      (nine-slice border 56)
  button.png     rounded button with a darker lip below      (nine-slice border 44)
  pill.png       fully rounded bar, for progress bars        (nine-slice border 24)
  circle.png     filled disc                 ring.png        ring for circular fills
  gem.png        the gem icon, in colour     gear.png        settings gear
  vibrate_on.png / vibrate_off.png   the vibration switch's pictures
  pointer.png    the progress pointer (a marker with a point below)
  star.png       a rounded five-pointed star
  glow.png       a soft radial glow, for behind rewards
  finger.png     the drag guide's finger marker
  lock.png       a slate padlock, for locked shop items
  frame.png      a rounded ring around a shop item, tinted to mark the selection (nine-slice 40)
  frame_off.png  the same ring, thin and faint, around the items not selected
  button_on.png / button_off.png   the button in colour: green (available) and grey (not)
  gift.png / gift_open.png   a prize box closed and opened (lid up), in colour
  video.png      a film-camera play mark, for the rewarded-video buttons

Usage: tools/make_ui_sprites.py [output_dir [name ...]]   (default: content/textures/ui in this
repo, every sprite)
"""

import math
import struct
import sys
import zlib
from pathlib import Path


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


class Sprite:
    """RGBA floats, composited with 'over'. Starts transparent white."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[1.0, 1.0, 1.0, 0.0] for _ in range(w * h)]

    def paint(self, coverage, colour):
        """coverage(x, y) -> 0..1 at pixel centres; colour (r, g, b, a) in 0..1."""
        for y in range(self.h):
            for x in range(self.w):
                a = coverage(x + 0.5, y + 0.5) * colour[3]
                if a <= 0.0:
                    continue
                d = self.px[y * self.w + x]
                out_a = a + d[3] * (1.0 - a)
                for i in range(3):
                    # Keep transparent pixels' colour the painted one, so edges filter cleanly.
                    d[i] = (colour[i] * a + d[i] * d[3] * (1.0 - a)) / out_a if out_a > 0 else colour[i]
                d[3] = out_a

    def save(self, path):
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                row += [round(max(0, min(1, v)) * 255) for v in (r, g, b, a)]
            rows.append(row)
        write_png(path, self.w, self.h, rows)


def smooth(d, soft=1.0):
    """Coverage from a signed distance (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d / soft))


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - (hw - r), abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def polygon_distance(px, py, pts):
    """Signed distance to a closed polygon (negative inside)."""
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


WHITE = (1, 1, 1, 1)


def panel():
    s = Sprite(160, 160)
    # Soft shadow under the panel, then the panel.
    s.paint(lambda x, y: 0.35 * smooth(rounded_box(x, y, 80, 86, 68, 68, 44), 12.0), (0, 0, 0, 1))
    s.paint(lambda x, y: smooth(rounded_box(x, y, 80, 78, 68, 68, 44)), WHITE)
    return s


def button(face=WHITE, lip=(0.62, 0.62, 0.66, 1)):
    s = Sprite(128, 128)
    # The lip: a darker copy of the shape showing below the face.
    s.paint(lambda x, y: smooth(rounded_box(x, y, 64, 68, 58, 56, 36)), lip)
    s.paint(lambda x, y: smooth(rounded_box(x, y, 64, 60, 58, 54, 36)), face)
    # A light sheen across the top half.
    s.paint(lambda x, y: 0.18 * smooth(rounded_box(x, y, 64, 34, 50, 20, 20), 6.0), WHITE)
    return s


def pill():
    s = Sprite(96, 48)
    s.paint(lambda x, y: smooth(rounded_box(x, y, 48, 24, 46, 22, 22)), WHITE)
    return s


def disc():
    s = Sprite(128, 128)
    s.paint(lambda x, y: smooth(circle(x, y, 64, 64, 62)), WHITE)
    return s


def ring():
    s = Sprite(128, 128)
    s.paint(lambda x, y: smooth(abs(circle(x, y, 64, 64, 54)) - 9), WHITE)
    return s


def glow():
    s = Sprite(128, 128)
    s.paint(lambda x, y: max(0.0, 1.0 - math.hypot(x - 64, y - 64) / 64) ** 2, WHITE)
    return s


def gem():
    s = Sprite(128, 128)
    top, girdle, bottom = 18, 48, 114
    outline = [(28, girdle), (46, top), (82, top), (100, girdle), (64, bottom)]
    s.paint(lambda x, y: smooth(polygon_distance(x, y, outline) - 5), (0.06, 0.22, 0.42, 1))
    facets = [
        ([(28, girdle), (46, top), (56, girdle)], (0.55, 0.92, 1.0, 1)),
        ([(46, top), (82, top), (72, girdle), (56, girdle)], (0.78, 0.98, 1.0, 1)),
        ([(82, top), (100, girdle), (72, girdle)], (0.40, 0.82, 1.0, 1)),
        ([(28, girdle), (56, girdle), (64, bottom)], (0.20, 0.62, 0.98, 1)),
        ([(56, girdle), (72, girdle), (64, bottom)], (0.32, 0.74, 1.0, 1)),
        ([(72, girdle), (100, girdle), (64, bottom)], (0.10, 0.48, 0.90, 1)),
    ]
    for pts, colour in facets:
        s.paint(lambda x, y, p=pts: smooth(polygon_distance(x, y, p) - 0.3), colour)
    s.paint(lambda x, y: 0.9 * smooth(circle(x, y, 52, 30, 5), 2.0), WHITE)
    return s


def gear():
    s = Sprite(128, 128)

    def cover(x, y):
        dx, dy = x - 64, y - 64
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        teeth = 8
        # A tooth is a rounded bump on the rim: blend between the root and tip radius.
        t = 0.5 + 0.5 * math.cos(a * teeth)
        rim = 44 + 14 * max(0.0, min(1.0, (t - 0.35) / 0.3))
        body = r - rim
        hole = 18 - r
        return smooth(max(body, hole))

    s.paint(cover, WHITE)
    return s


def vibrate(on):
    s = Sprite(128, 128)
    s.paint(lambda x, y: smooth(abs(rounded_box(x, y, 64, 64, 22, 38, 8)) - 4), WHITE)
    s.paint(lambda x, y: smooth(circle(x, y, 64, 92, 4)), WHITE)
    if on:
        for side in (-1, 1):
            for k, r in enumerate((34, 48)):
                def wave(x, y, side=side, r=r):
                    dx, dy = x - 64, y - 64
                    if dx * side < 0 or abs(dy) > abs(dx) * 1.1:
                        return 0.0
                    return smooth(abs(math.hypot(dx, dy) - r) - 3.5)
                s.paint(wave, WHITE)
    else:
        s.paint(lambda x, y: smooth(polygon_distance(x, y, [(26, 30), (34, 22), (102, 98), (94, 106)]) - 1),
                WHITE)
    return s


def pointer():
    s = Sprite(96, 128)
    s.paint(lambda x, y: smooth(polygon_distance(x, y, [(48, 124), (20, 70), (76, 70)]) - 6), WHITE)
    s.paint(lambda x, y: smooth(circle(x, y, 48, 46, 40)), WHITE)
    return s


def star():
    s = Sprite(128, 128)
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = 58 if k % 2 == 0 else 25
        pts.append((64 + r * math.cos(a), 68 + r * math.sin(a)))
    s.paint(lambda x, y: smooth(polygon_distance(x, y, pts) - 4), WHITE)
    return s


def finger():
    s = Sprite(128, 128)
    s.paint(lambda x, y: 0.35 * smooth(circle(x, y, 64, 64, 60)), WHITE)
    s.paint(lambda x, y: smooth(circle(x, y, 64, 64, 34)), WHITE)
    return s


def lock():
    s = Sprite(128, 128)
    # The shackle: an arch of a ring standing on the body.
    def shackle(x, y):
        if y > 62:
            return 0.0
        d = abs(circle(x, y, 64, 50, 26)) - 7
        if y > 50:  # the straight legs below the arch's centre
            d = min(abs(x - 38), abs(x - 90)) - 7
        return smooth(d)
    # In colour, so it reads on the light item tiles without a tint.
    slate = (0.52, 0.57, 0.74, 1)
    s.paint(shackle, slate)
    s.paint(lambda x, y: smooth(rounded_box(x, y, 64, 84, 38, 30, 10)), slate)
    # The keyhole, cut out.
    def keyhole(x, y):
        return smooth(min(circle(x, y, 64, 78, 7), rounded_box(x, y, 64, 90, 3.5, 10, 2)))
    for i in range(len(s.px)):
        x, y = i % s.w + 0.5, i // s.w + 0.5
        s.px[i][3] *= 1.0 - keyhole(x, y)
    return s


def frame(width=5, alpha=1.0):
    s = Sprite(128, 128)
    s.paint(lambda x, y: alpha * smooth(abs(rounded_box(x, y, 64, 64, 58, 58, 36)) - width), WHITE)
    return s


def gift(opened):
    s = Sprite(160, 160)
    red, dark, ribbon, ribbon_dark = (0.93, 0.24, 0.33, 1), (0.70, 0.13, 0.24, 1), (1.0, 0.84, 0.25, 1), (0.86, 0.62, 0.10, 1)
    s.paint(lambda x, y: 0.3 * smooth(rounded_box(x, y, 80, 146, 60, 8, 8), 8.0), (0, 0, 0, 1))
    # The box, its shaded lower half and the upright ribbon.
    s.paint(lambda x, y: smooth(rounded_box(x, y, 80, 110, 54, 36, 8)), red)
    s.paint(lambda x, y: smooth(rounded_box(x, y, 80, 128, 54, 18, 8)), dark)
    s.paint(lambda x, y: smooth(rounded_box(x, y, 80, 110, 10, 36, 2)), ribbon_dark)
    lid_y = 40 if opened else 68
    tilt = -0.22 if opened else 0.0

    def lid(x, y, hw, hh, colour_box):
        # Rotated about the lid's centre when open.
        cx, cy = 80, lid_y
        dx, dy = x - cx, y - cy
        rx = dx * math.cos(tilt) - dy * math.sin(tilt)
        ry = dx * math.sin(tilt) + dy * math.cos(tilt)
        return smooth(rounded_box(rx, ry, 0, 0, hw, hh, 6))

    s.paint(lambda x, y: lid(x, y, 62, 13, None), (1.0, 0.36, 0.42, 1))
    s.paint(lambda x, y: lid(x, y, 10, 13, None), ribbon)
    # The bow on the lid: two loops.
    bow_y = lid_y - 20
    bx = 80 + (-6 if opened else 0)
    for side in (-1, 1):
        s.paint(lambda x, y, side=side: smooth(abs(circle(x, y, bx + side * 17, bow_y, 12)) - 5), ribbon)
    s.paint(lambda x, y: smooth(circle(x, y, bx, bow_y + 4, 7)), ribbon_dark)
    if opened:
        s.paint(lambda x, y: 0.8 * smooth(rounded_box(x, y, 80, 76, 50, 4, 3), 2.0), (0.45, 0.05, 0.14, 1))
    return s


def video():
    s = Sprite(128, 128)
    s.paint(lambda x, y: smooth(rounded_box(x, y, 52, 64, 40, 30, 10)), WHITE)
    s.paint(lambda x, y: smooth(polygon_distance(x, y, [(96, 64), (120, 44), (120, 84)]) - 3), WHITE)
    # A play mark cut out of the camera's body.
    def play(x, y):
        return smooth(polygon_distance(x, y, [(42, 50), (42, 78), (64, 64)]) - 1)
    for i in range(len(s.px)):
        x, y = i % s.w + 0.5, i // s.w + 0.5
        s.px[i][3] *= 1.0 - play(x, y)
    return s


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "content/textures/ui"
    out.mkdir(parents=True, exist_ok=True)
    sprites = {
        "panel": panel(), "button": button(), "pill": pill(), "circle": disc(), "ring": ring(),
        "glow": glow(), "gem": gem(), "gear": gear(), "vibrate_on": vibrate(True),
        "vibrate_off": vibrate(False), "pointer": pointer(), "star": star(), "finger": finger(),
        "lock": lock(), "frame": frame(), "frame_off": frame(1.5, 0.35), "gift": gift(False),
        "gift_open": gift(True),
        "button_on": button((0.24, 0.80, 0.38, 1), (0.13, 0.55, 0.24, 1)),
        "button_off": button((0.70, 0.72, 0.78, 1), (0.50, 0.52, 0.58, 1)),
        "video": video(),
    }
    only = sys.argv[2:]  # names to write, when only some changed
    if only:
        sprites = {k: v for k, v in sprites.items() if k in only}
    for name, sprite in sprites.items():
        sprite.save(out / f"{name}.png")
        print(f"wrote {out / name}.png")


if __name__ == "__main__":
    main()
