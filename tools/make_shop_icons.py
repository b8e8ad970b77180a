#!/usr/bin/env python3
"""Renders the shop icons with the game's own renderer and writes them to content/.

Each of the nine characters of the catalogue (content/shop/characters.json) and each of the nine
box-skin presets (content/materials/box_skins/) is set up alone in a small studio scene, drawn by
the desktop game offscreen at twice the icon size on a key colour, and screenshotted. The key
colour becomes transparent, the picture is halved (which smooths its edges) and a soft shadow is
laid under it:

  content/textures/icons/character_<mesh>.png   content/sprites/icons/character_<mesh>.json
  content/textures/icons/box_skin_<n>.png       content/sprites/icons/box_skin_<n>.json

The characters wear the shop preview's two materials in the order the game gives them (the "boy"
and "motorcyclist" bodies take them swapped, as on the track), standing in their idle pose.

Usage: tools/make_shop_icons.py [build_dir]   (default: build/ of this repo; needs build/stackrun)
Only the standard library is needed.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
ICON = 256  # pixels a side
KEY = (255, 0, 255)
PREVIEW_MATERIALS = ["materials/player_0.json", "materials/skin.json"]
SWAPPED = {"boy", "motorcyclist"}


# --- PNG in and out -------------------------------------------------------------------------

def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"{path}: expected 8-bit RGB or RGBA")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    pixels = []
    for line in rows:
        for x in range(w):
            px = line[x * channels:(x + 1) * channels]
            pixels.append(tuple(px) + ((255,) if channels == 3 else ()))
    return w, h, pixels


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(v for p in pixels[y * w:(y + 1) * w] for v in p) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


# --- the studio -------------------------------------------------------------------------------

def studio(subject, camera_position, camera_rotation, fov):
    return {
        "type": "Scene",
        "objects": [
            {"name": "Camera", "position": camera_position, "rotation": camera_rotation,
             "components": [{"type": "Camera", "fieldOfView": fov, "clearFlags": "SolidColor",
                             "backgroundColor": "#ff00ff"}]},
            {"name": "Light", "rotation": [50, -30, 0],
             "components": [{"type": "Light", "intensity": 1.0}]},
            subject,
        ],
    }


def character_scene(mesh_path):
    name = Path(mesh_path).stem
    materials = list(reversed(PREVIEW_MATERIALS)) if name in SWAPPED else PREVIEW_MATERIALS
    subject = {"name": "Figure", "rotation": [0, 155, 0], "components": [
        {"type": "Animator", "entry": "Idle", "states": ["Idle"]},
        {"type": "SkinnedMeshRenderer", "mesh": mesh_path, "materials": materials}]}
    return studio(subject, [0, 0.25, -3.3], [4, 0, 0], 34)


def box_scene(material_path):
    subject = {"name": "Box", "rotation": [0, 35, 0], "components": [
        {"type": "MeshRenderer", "mesh": "meshes/box.json", "materials": [material_path]}]}
    return studio(subject, [0, 1.75, -3.0], [30, 0, 0], 36)


def shoot(stackrun, scene, scratch):
    scene_file = scratch / "studio.json"
    shot = scratch / "shot.png"
    scene_file.write_text(json.dumps(scene))
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([str(stackrun), "--scene", str(scene_file), "--content", str(CONTENT),
                    "--data-dir", str(scratch), "--size", f"{2 * ICON}x{2 * ICON}", "--frames", "2",
                    "--screenshot", str(shot)], check=True, env=env, stdout=subprocess.DEVNULL)
    return read_png(shot)


def cut_out(w, h, pixels):
    """Key colour to transparent, halved with alpha-weighted averaging, a soft shadow below."""
    half = w // 2
    out = []
    for y in range(half):
        for x in range(half):
            r = g = b = a = 0
            for dy in (0, 1):
                for dx in (0, 1):
                    p = pixels[(2 * y + dy) * w + 2 * x + dx]
                    if p[:3] == KEY:
                        continue
                    r, g, b, a = r + p[0], g + p[1], b + p[2], a + 1
            out.append((r // a, g // a, b // a, 255 * a // 4) if a else (255, 255, 255, 0))
    # Shadow: the alpha, blurred and dropped a little, in a dark blue-grey under the picture.
    alpha = [p[3] / 255 for p in out]
    radius, drop = 5, 6
    blurred = alpha
    for axis in (0, 1):
        nxt = [0.0] * len(blurred)
        for y in range(half):
            for x in range(half):
                total = 0.0
                for k in range(-radius, radius + 1):
                    sx, sy = (x + k, y) if axis == 0 else (x, y + k)
                    if 0 <= sx < half and 0 <= sy < half:
                        total += blurred[sy * half + sx]
                nxt[y * half + x] = total / (2 * radius + 1)
        blurred = nxt
    final = []
    for y in range(half):
        for x in range(half):
            p = out[y * half + x]
            sy = y - drop
            sa = 0.32 * blurred[sy * half + x] if sy >= 0 else 0.0
            fa = p[3] / 255
            oa = fa + sa * (1 - fa)
            if oa <= 0:
                final.append((255, 255, 255, 0))
                continue
            shadow = (30, 34, 60)
            rgb = tuple(round((p[i] * fa + shadow[i] * sa * (1 - fa)) / oa) for i in range(3))
            final.append(rgb + (round(oa * 255),))
    return half, half, final


def save_icon(name, picture):
    textures = CONTENT / "textures/icons"
    sprites = CONTENT / "sprites/icons"
    textures.mkdir(parents=True, exist_ok=True)
    sprites.mkdir(parents=True, exist_ok=True)
    w, h, pixels = picture
    write_png(textures / f"{name}.png", w, h, pixels)
    (sprites / f"{name}.json").write_text(
        json.dumps({"type": "Sprite", "texture": f"textures/icons/{name}.png"}) + "\n")
    print(f"wrote textures/icons/{name}.png")


def main():
    build = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build"
    stackrun = build / "stackrun"
    if not stackrun.is_file():
        sys.exit(f"make_shop_icons: {stackrun} not found; build the desktop game first")
    catalogue = json.loads((CONTENT / "shop/characters.json").read_text())
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        for entry in catalogue["Characters"]:
            mesh = entry["CharMesh"]
            picture = cut_out(*shoot(stackrun, character_scene(mesh), scratch))
            save_icon(f"character_{Path(mesh).stem}", picture)
        for n in range(9):
            picture = cut_out(*shoot(stackrun, box_scene(f"materials/box_skins/box_skin_{n}.json"),
                                     scratch))
            save_icon(f"box_skin_{n}", picture)


if __name__ == "__main__":
    main()
