#!/usr/bin/env python3
"""Draws the start-up pictures of the client (plain Python, zlib only):
    python3 resources/ui/splash/gen_splash.py
writes the four Loading_bg_*.png next to this script. The status line is
drawn by the client in the light band at y 235 to 274 and the version text
below it, so those bands stay plain.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 520, 360

TOP = (30, 31, 35)
BOTTOM = (52, 56, 64)
BAND = (232, 233, 236)
ACCENT = (47, 125, 225)
ACCENT_LIGHT = (96, 160, 240)
EDGE = (70, 74, 82)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def picture(accent, lens_x):
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            if 228 <= y < 282:
                c = BAND
            else:
                c = mix(TOP, BOTTOM, y / float(H))
            # The mark: a lens ring with a dot, anti-aliased by distance.
            d = math.hypot(x - lens_x, y - 110)
            ring = 1.0 - min(1.0, abs(d - 52) / 7.0)
            dot = 1.0 - min(1.0, max(0.0, d - 18))
            cover = max(ring, dot)
            if cover > 0 and y < 228:
                c = mix(c, accent if d > 30 else ACCENT_LIGHT, cover)
            # Three bars to the right of the mark.
            for i, length in enumerate((150, 120, 90)):
                by = 78 + i * 30
                if lens_x + 80 <= x < lens_x + 80 + length and by <= y < by + 12:
                    c = mix(c, accent, 0.85 if i == 0 else 0.55)
            if y in (227, 282) or x in (0, W - 1) or y in (0, H - 1):
                c = EDGE
            row += bytes(c)
        rows.append(b"\x00" + bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    variants = {
        "Loading_bg_English.png": (ACCENT, 140),
        "Loading_bg_Chinese.png": (ACCENT, 140),
        "Loading_bg_English_Velmora.png": ((40, 170, 140), 140),
        "Loading_bg_Chinese_Velmora.png": ((40, 170, 140), 140),
    }
    for name, (accent, lens_x) in variants.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(picture(accent, lens_x))


if __name__ == "__main__":
    main()
