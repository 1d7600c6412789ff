#!/usr/bin/env python3
"""Draws the PLAXELS mark, 394 x 480 with transparency, into resources/logo.png.

Four plaxels in the lane colours inside HUD corner brackets, crossed by a playhead. Every shape
is an axis-aligned rectangle whose edges are anti-aliased by their exact pixel coverage, so the
picture is the same on every machine. Run it again after changing the mark; the PNG is
committed."""

import os
import struct
import zlib

WIDTH, HEIGHT = 394, 480

TEXT = (0xE8, 0xE4, 0xDA)
ACCENT = (0x6F, 0xE3, 0xD6)
LANES = [(0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0x00), (0xFF, 0x33, 0x66)]

# (x, y, width, height, colour, alpha), painted in order.
def shapes():
    result = []
    # Corner brackets around the plane: two bars at each corner.
    left, top, right, bottom, arm, bar = 14.0, 14.0, 380.0, 466.0, 78.0, 10.0
    for x, dx in ((left, 1), (right, -1)):
        for y, dy in ((top, 1), (bottom, -1)):
            hx = x if dx > 0 else x - arm
            vy = y if dy > 0 else y - arm
            result.append((hx, y if dy > 0 else y - bar, arm, bar, TEXT, 0.9))
            result.append((x if dx > 0 else x - bar, vy, bar, arm, TEXT, 0.9))
    # Faint grid rows of the plane.
    for row in range(1, 8):
        result.append((44.0, 14.0 + row * 56.5, 306.0, 2.0, TEXT, 0.16))
    # The plaxels.
    result.append((62.0, 82.0, 132.0, 62.0, LANES[0], 1.0))
    result.append((206.0, 160.0, 118.0, 62.0, LANES[1], 1.0))
    result.append((96.0, 246.0, 158.0, 62.0, LANES[2], 1.0))
    result.append((58.0, 332.0, 96.0, 62.0, LANES[3], 1.0))
    # The playhead.
    result.append((236.0, 52.0, 7.0, 376.0, ACCENT, 1.0))
    return result


def coverage(start, length, pixel):
    return max(0.0, min(start + length, pixel + 1.0) - max(start, pixel))


def render():
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * WIDTH for _ in range(HEIGHT)]  # premultiplied
    for x, y, w, h, colour, alpha in shapes():
        for py in range(int(y), min(HEIGHT, int(y + h) + 1)):
            cy = coverage(y, h, py)
            if cy <= 0.0:
                continue
            row = pixels[py]
            for px in range(int(x), min(WIDTH, int(x + w) + 1)):
                a = alpha * cy * coverage(x, w, px)
                if a <= 0.0:
                    continue
                r, g, b, da = row[px]
                row[px] = (colour[0] / 255.0 * a + r * (1.0 - a), colour[1] / 255.0 * a + g * (1.0 - a),
                           colour[2] / 255.0 * a + b * (1.0 - a), a + da * (1.0 - a))
    return pixels


def png_bytes(pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            if a <= 0.0:
                raw += b"\0\0\0\0"
            else:
                raw += bytes((round(min(1.0, r / a) * 255), round(min(1.0, g / a) * 255),
                              round(min(1.0, b / a) * 255), round(a * 255)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "logo.png")
    with open(target, "wb") as out:
        out.write(png_bytes(render()))


if __name__ == "__main__":
    main()
