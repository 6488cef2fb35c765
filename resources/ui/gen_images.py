#!/usr/bin/env python3
"""Draws the client's dialog, title-bar, progress, slider and list artwork.

Plain Python (zlib only) so that any machine can regenerate the pictures:
    python3 resources/ui/gen_images.py
writes resources/ui/images/... next to this script. The PNGs are kept in the
repository; run this again after changing a colour or a shape.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")

# One palette for the whole client: dark panels, a lighter title strip, one
# blue accent.
BODY = (43, 45, 50, 255)
TITLE = (30, 31, 35, 255)
BAR = (36, 38, 42, 255)
EDGE = (70, 74, 82, 255)
ACCENT = (47, 125, 225, 255)
ACCENT_LIGHT = (96, 160, 240, 255)
TEXT = (220, 222, 226, 255)
GROOVE = (24, 25, 28, 255)
TRANSPARENT = (0, 0, 0, 0)


class Image:
    def __init__(self, w, h, fill=TRANSPARENT):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgba, cover=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        a = rgba[3] / 255.0 * min(cover, 1.0)
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            self.px[y * self.w + x] = [0, 0, 0, 0]
            return
        for i in range(3):
            d[i] = int(round((rgba[i] * a + d[i] * da * (1 - a)) / oa))
        d[3] = int(round(oa * 255))

    def rect(self, x0, y0, x1, y1, rgba):
        """Fills columns x0..x1-1 and rows y0..y1-1."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(rgba)

    def shape(self, inside, rgba, ss=4, box=None):
        """Anti-aliased fill of every pixel whose samples satisfy inside(x, y).

        rgba may be a function of the row (a vertical gradient); box limits
        the pixels looked at to (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)) + 1)):
            colour = rgba(y) if callable(rgba) else rgba
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)) + 1)):
                n = 0
                for sy in range(ss):
                    for sx in range(ss):
                        if inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss):
                            n += 1
                if n:
                    self.blend(x, y, colour, n / (ss * ss))

    def save(self, rel):
        path = os.path.join(OUT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def lines(segs, width):
    return lambda x, y: any(seg_dist(x, y, *s) <= width / 2.0 for s in segs)


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r
    return inside


def dialog_frame(w, h, title_h, bar_h):
    img = Image(w, h, BODY)
    img.rect(0, 0, w, title_h, TITLE)
    if bar_h:
        img.rect(0, h - bar_h, w, h, BAR)
        img.rect(1, h - bar_h, w - 1, h - bar_h + 1, EDGE)
    img.rect(0, title_h - 1, w, title_h, ACCENT)
    for x in range(w):
        img.px[x] = list(EDGE)
        img.px[(h - 1) * w + x] = list(EDGE)
    for y in range(h):
        img.px[y * w] = list(EDGE)
        img.px[y * w + w - 1] = list(EDGE)
    return img


def title_icons():
    close = lines([(6, 6, 14, 14), (14, 6, 6, 14)], 1.8)
    for name, colour, back in (("close.png", TEXT, None), ("close_hover.png", (255, 255, 255, 255), (200, 50, 50, 255))):
        img = Image(20, 20)
        if back:
            img.shape(round_rect(1, 1, 19, 19, 3), back)
        img.shape(close, colour)
        img.save("title/" + name)
    back = Image(20, 20)
    back.shape(lambda x, y: (7 <= x <= 16 and 4 <= y <= 12) and not (8.5 <= x <= 14.5 and 6.5 <= y <= 10.5), TEXT)
    back.shape(lambda x, y: (4 <= x <= 13 and 8 <= y <= 16) and not (5.5 <= x <= 11.5 and 10.5 <= y <= 14.5), TEXT)
    back.save("title/back.png")


def player_icons():
    cif = Image(30, 20)
    cif.shape(lambda x, y: (9 <= x <= 21 and 5 <= y <= 15) and not (10.5 <= x <= 19.5 and 6.5 <= y <= 13.5), TEXT)
    cif.save("Player/Cif.png")
    four = Image(30, 20)
    four.shape(lambda x, y: (6 <= x <= 24 and 3 <= y <= 17) and not ((7.5 <= x <= 14.3 or 15.7 <= x <= 22.5)
                                                                      and (4.5 <= y <= 9.3 or 10.7 <= y <= 15.5)), TEXT)
    four.save("Player/4cif.png")


def info_icon():
    img = Image(48, 48)
    img.shape(lambda x, y: math.hypot(x - 24, y - 24) <= 21, ACCENT)
    img.shape(lambda x, y: math.hypot(x - 24, y - 14.5) <= 3.2, (255, 255, 255, 255))
    img.shape(round_rect(21.2, 20, 26.8, 36, 1.5), (255, 255, 255, 255))
    img.save("Dialog/Info.png")


def progress_parts():
    h = 12
    left = Image(6, h)
    left.shape(round_rect(0, 0, 12, h, 5), GROOVE)
    left.save("public/ProgressBar/ProgressBarLeft.png")
    mid = Image(4, h, GROOVE)
    mid.save("public/ProgressBar/ProgressBar.png")
    right = Image(6, h)
    right.shape(round_rect(-6, 0, 6, h, 5), GROOVE)
    right.save("public/ProgressBar/ProgressBarRight.png")
    lc = Image(6, h)
    lc.shape(round_rect(0, 0, 12, h, 5), ACCENT)
    lc.save("public/ProgressBar/ProgressBarLeftChunk.png")
    chunk = Image(4, h)
    for y in range(h):
        t = y / (h - 1.0)
        c = tuple(int(ACCENT_LIGHT[i] * (1 - t) + ACCENT[i] * t) for i in range(3)) + (255,)
        chunk.rect(0, y, 4, y + 1, c)
    chunk.save("public/ProgressBar/ProgressBarChunk.png")
    rc = Image(6, h)
    rc.shape(round_rect(-6, 0, 6, h, 5), ACCENT)
    rc.save("public/ProgressBar/ProgressBarRightChunk.png")


def slider_parts():
    Image(8, 4, (70, 74, 82, 255)).save("public/Slider/RightSlider.png")
    Image(8, 4, ACCENT).save("public/Slider/LeftSlider.png")
    knob = Image(13, 10)
    knob.shape(lambda x, y: math.hypot(x - 6.5, y - 5) <= 4.8, (245, 246, 248, 255))
    knob.shape(lambda x, y: math.hypot(x - 6.5, y - 5) <= 2.2, ACCENT)
    knob.save("public/Slider/RadiobtnOff.png")


def list_hover():
    img = Image(16, 16)
    for y in range(16):
        t = y / 15.0
        c = tuple(int((60, 110, 190)[i] * (1 - t) + (40, 86, 160)[i] * t) for i in range(3)) + (255,)
        img.rect(0, y, 16, y + 1, c)
    img.save("ControlPanel/ListView-hover.png")


def import_stream():
    img = Image(64, 48, (20, 20, 22, 255))
    img.shape(round_rect(14, 14, 40, 34, 3), (90, 94, 102, 255))
    img.shape(lambda x, y: x >= 41 and x <= 52 and abs(y - 24) <= (x - 41) * 0.8 + 3, (90, 94, 102, 255))
    img.save("Import/importStream.png")


def loading_gif(path, size=48, frames=12):
    """An animated ring of dots; GIF with a fixed palette, codes sent uncompressed."""
    palette = [(0, 0, 0)] * 256
    base, hi = (70, 74, 82), (96, 160, 240)
    for i in range(16):
        t = i / 15.0
        palette[i + 1] = tuple(int(base[k] * (1 - t) + hi[k] * t) for k in range(3))
    palette[0] = BODY[:3]
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF7, 0, 0))
    for c in palette:
        out += bytes(c)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        pix = [0] * (size * size)
        for d in range(8):
            ang = 2 * math.pi * d / 8
            cx, cy = size / 2 + math.cos(ang) * size * 0.32, size / 2 + math.sin(ang) * size * 0.32
            level = 1 + int(15 * (((d - f * 8 / frames) % 8) / 7.0))
            for y in range(size):
                for x in range(size):
                    if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= size * 0.08:
                        pix[y * size + x] = level
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", 8) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        # LZW with a minimum code size of 8: a clear code before each run of
        # 254 literals keeps every code 9 bits wide.
        codes, bits, nbits = [], 0, 0
        data = bytearray()
        for i, p in enumerate(pix):
            if i % 254 == 0:
                codes.append(256)
            codes.append(p)
        codes.append(257)
        for c in codes:
            bits |= c << nbits
            nbits += 9
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            data.append(bits & 0xFF)
        out += b"\x08"
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out += bytes([len(block)]) + block
        out += b"\x00"
    out += b"\x3B"
    with open(path, "wb") as fh:
        fh.write(out)


def small_controls():
    chevron = lines([(2.5, 3.5, 6, 7), (6, 7, 9.5, 3.5)], 1.6)
    for name, colour in (("arrow.png", TEXT), ("arrow_disable.png", (120, 122, 128, 255))):
        img = Image(12, 10)
        img.shape(chevron, colour)
        img.save("public/ComboBox/" + name)
    box = round_rect(0.5, 0.5, 12.5, 12.5, 2)
    inner = round_rect(1.5, 1.5, 11.5, 11.5, 1.5)
    off = Image(13, 13)
    off.shape(box, EDGE)
    off.shape(inner, (30, 31, 35, 255))
    off.save("public/CheckBox/unchecked.png")
    on = Image(13, 13)
    on.shape(box, ACCENT)
    on.shape(lines([(3, 6.5, 5.5, 9), (5.5, 9, 10, 4)], 1.6), (255, 255, 255, 255))
    on.save("public/CheckBox/checked.png")
    for name, dot in (("unchecked.png", None), ("checked.png", ACCENT_LIGHT)):
        radio = Image(13, 13)
        radio.shape(circ(6.5, 6.5, 6.2), EDGE if dot is None else ACCENT)
        radio.shape(circ(6.5, 6.5, 5.0), (30, 31, 35, 255))
        if dot:
            radio.shape(circ(6.5, 6.5, 2.8), dot)
        radio.save("public/RadioButton/" + name)


def search_parts():
    clear = Image(16, 16)
    clear.shape(lambda x, y: math.hypot(x - 8, y - 8) <= 7, (90, 94, 102, 255))
    clear.shape(lines([(5.5, 5.5, 10.5, 10.5), (10.5, 5.5, 5.5, 10.5)], 1.5), (30, 31, 35, 255))
    clear.save("public/lineEdit/EditClear.png")
    for name, edge in (("SearchEdit.png", EDGE), ("SearchEditHover.png", ACCENT), ("SearchEditDisable.png", (55, 57, 62, 255))):
        img = Image(12, 12, (30, 31, 35, 255))
        img.rect(0, 0, 12, 2, edge)
        img.rect(0, 10, 12, 12, edge)
        img.rect(0, 0, 3, 12, edge)
        img.rect(2, 2, 3, 10, (30, 31, 35, 255))
        img.rect(0, 2, 2, 10, edge)
        img.save("public/lineEdit/" + name)
    for name, back in (("Search.png", (58, 61, 68, 255)), ("SearchHover.png", ACCENT)):
        img = Image(23, 23)
        img.shape(round_rect(0, 0, 23, 23, 2), back)
        img.shape(lambda x, y: 3.2 <= math.hypot(x - 10, y - 10) <= 5, (235, 236, 240, 255))
        img.shape(lines([(13.5, 13.5, 17.5, 17.5)], 2.0), (235, 236, 240, 255))
        img.save("public/lineEdit/" + name)


def volume_parts():
    bg = Image(12, 12, (30, 31, 35, 255))
    bg.rect(0, 0, 12, 1, EDGE)
    bg.rect(0, 11, 12, 12, EDGE)
    bg.rect(0, 0, 1, 12, EDGE)
    bg.rect(11, 0, 12, 12, EDGE)
    bg.save("public/Volume/VolumeBg.png")
    groove = Image(6, 12)
    groove.shape(round_rect(1, 0, 5, 12, 2), (70, 74, 82, 255))
    groove.save("public/Volume/VolumeGroove.png")
    for name, colour in (("VolumeThumb.png", (245, 246, 248, 255)), ("VolumeThumbPress.png", ACCENT_LIGHT)):
        thumb = Image(16, 19)
        thumb.shape(lambda x, y: math.hypot(x - 8, y - 9.5) <= 5.5, colour)
        thumb.save("public/Volume/" + name)


def rank_buttons():
    for name, fill, edge in (("button.png", (34, 36, 40, 255), (82, 86, 95, 255)), ("button_hover.png", ACCENT, ACCENT_LIGHT)):
        img = Image(24, 24)
        img.shape(round_rect(0, 0, 24, 24, 3), edge)
        img.shape(round_rect(1, 1, 23, 23, 2.5), fill)
        img.save("button/" + name)


def photo_browser_parts():
    for side in ("left", "right"):
        for suffix, colour in (("", TEXT), ("_hover", ACCENT_LIGHT)):
            img = Image(27, 42, (36, 38, 42, 255))
            if side == "left":
                arrow = lines([(16, 13, 10, 21), (10, 21, 16, 29)], 2.0)
            else:
                arrow = lines([(11, 13, 17, 21), (17, 21, 11, 29)], 2.0)
            img.shape(arrow, colour)
            img.save("public/PhotoBrowser/Photo-%s-btn%s.png" % (side, suffix))
    Image(4, 43, (24, 25, 28, 255)).save("public/PhotoBrowser/PhotoBrowser_bg_left.png")
    Image(8, 43, (30, 31, 35, 255)).save("public/PhotoBrowser/PhotoBrowser_bg_mid.png")
    Image(4, 43, (24, 25, 28, 255)).save("public/PhotoBrowser/PhotoBrowser_bg_right.png")
    cam = Image(30, 20)
    cam.shape(round_rect(2, 4, 20, 16, 2), (88, 166, 220, 255))
    cam.shape(lambda x, y: x >= 21 and x <= 28 and abs(y - 10) <= (x - 21) * 0.7 + 2, (88, 166, 220, 255))
    cam.save("MainView/Preview/Switchcamera.png")


# ---------------------------------------------------------------------------
# Page glyphs: drawn on a 24-unit design grid and scaled to each use (control
# panel tiles, tab icons, menu icons). A glyph is a list of (predicate, role)
# layers; role "main" is the glyph colour, "accent" the highlight colour.

def circ(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rr_outline(x0, y0, x1, y1, r, w):
    outer = round_rect(x0, y0, x1, y1, r)
    inner = round_rect(x0 + w, y0 + w, x1 - w, y1 - w, max(0.0, r - w))
    return lambda x, y: outer(x, y) and not inner(x, y)


def poly(pts):
    """Even-odd fill of a closed polygon."""
    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def arc(cx, cy, r, w, a0, a1):
    """A stroke of width w along the circle of radius r from angle a0 to a1 (degrees, 0 = right, clockwise)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2.0:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx))
        return a0 <= a <= a1
    return inside


def gear(cx, cy, r_in, r_out, teeth, hole):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < hole or d > r_out:
            return False
        t = (math.atan2(y - cy, x - cx) / (2 * math.pi) * teeth) % 1.0
        return d <= (r_out if 0.25 <= t <= 0.75 else r_in)
    return inside


def minus(a, *others):
    return lambda x, y: a(x, y) and not any(o(x, y) for o in others)


def either(*parts):
    return lambda x, y: any(p(x, y) for p in parts)


def camera_body(x0, y0, x1, y1):
    return either(round_rect(x0, y0, x1, y1, 1.5),
                  poly([(x1, (y0 + y1) / 2.0 - 1.2), (x1 + 5.5, y0 - 0.5), (x1 + 5.5, y1 + 0.5), (x1, (y0 + y1) / 2.0 + 1.2)]))


def person(cx, top, scale=1.0):
    head = circ(cx, top + 3.6 * scale, 3.6 * scale)
    body = lambda x, y: y <= top + 15.5 * scale and ((x - cx) / (6.5 * scale)) ** 2 + ((y - (top + 15.5 * scale)) / (6.8 * scale)) ** 2 <= 1.0
    return head, body


def glyph_control_panel():
    return [(round_rect(3, 3, 11, 11, 2), "main"), (round_rect(13, 3, 21, 11, 2), "accent"),
            (round_rect(3, 13, 11, 21, 2), "accent"), (round_rect(13, 13, 21, 21, 2), "main")]


def glyph_main_view():
    panes = [(4.6, 5.6, 11.3, 9.9), (12.7, 5.6, 19.4, 9.9), (4.6, 11.1, 11.3, 15.4), (12.7, 11.1, 19.4, 15.4)]
    return [(rr_outline(2, 3.2, 22, 17.8, 1.8, 1.8), "main"),
            (either(*[round_rect(a, b, c, d, 0.6) for a, b, c, d in panes]), "accent"),
            (lines([(12, 18, 12, 20.5), (7.5, 21, 16.5, 21)], 1.8), "main")]


def glyph_map():
    outline = [(2, 6), (8, 4), (16, 7), (22, 5), (22, 19), (16, 21), (8, 18), (2, 20)]
    segs = [(outline[i][0], outline[i][1], outline[(i + 1) % 8][0], outline[(i + 1) % 8][1]) for i in range(8)]
    pin = minus(either(circ(15, 9.5, 4.3), poly([(11.3, 11.4), (18.7, 11.4), (15, 18)])), circ(15, 9.5, 1.7))
    knock = either(circ(15, 9.5, 5.8), poly([(9.6, 11), (20.4, 11), (15, 20)]))
    return [(minus(lines(segs + [(8, 4, 8, 18), (16, 7, 16, 21)], 1.6), knock), "main"), (pin, "accent")]


def glyph_event_search():
    return [(ring(10, 10, 5.4, 7.4), "main"), (lines([(15.3, 15.3, 21, 21)], 3.0), "main"),
            (either(round_rect(9.1, 5.8, 10.9, 11.2, 0.8), circ(10, 13.4, 1.1)), "accent")]


def glyph_playback():
    return [(ring(12, 12, 8.2, 10), "main"), (poly([(9.5, 7.3), (17.2, 12), (9.5, 16.7)]), "accent")]


def glyph_camera_import():
    return [(camera_body(2, 3.5, 15, 11.5), "main"),
            (lines([(3, 17.5, 3, 21.5), (3, 21.5, 21, 21.5), (21, 21.5, 21, 17.5)], 1.8), "main"),
            (lines([(12, 13.5, 12, 19), (8.6, 15.8, 12, 19.2), (15.4, 15.8, 12, 19.2)], 2.0), "accent")]


def glyph_log_search():
    knock = circ(16, 15, 6.2)
    doc = minus(either(rr_outline(3, 2, 17, 21, 1.6, 1.8),
                       lines([(6.5, 7, 13.5, 7), (6.5, 10.5, 13.5, 10.5), (6.5, 14, 10, 14)], 1.5)), knock)
    return [(doc, "main"), (either(ring(16, 15, 3.0, 4.7), lines([(19.5, 18.5, 22, 21)], 2.4)), "accent")]


def glyph_users():
    h1, b1 = person(9, 5.5)
    h2, b2 = person(16.5, 3.5, 0.85)
    back = lambda x, y: (h2(x, y) or b2(x, y))
    front_area = lambda x, y: ((x - 9) ** 2 + (y - 9.1) ** 2 <= 5.0 ** 2) or (
        y <= 21.5 and ((x - 9) / 8.0) ** 2 + ((y - 21) / 8.3) ** 2 <= 1.0)
    return [(minus(back, front_area), "accent"), (either(h1, b1), "main")]


def glyph_dvr():
    return [(rr_outline(2, 7, 22, 17, 2, 1.8), "main"),
            (either(circ(6.2, 12, 1.4), circ(10, 12, 1.4)), "accent"),
            (lines([(14, 10.5, 18.8, 10.5), (14, 13.5, 18.8, 13.5)], 1.4), "main"),
            (lines([(5.5, 19, 7.5, 19), (16.5, 19, 18.5, 19)], 1.6), "main")]


def glyph_nvr():
    layers = []
    for top in (2.5, 9.5, 16.5):
        layers.append((rr_outline(3, top, 21, top + 6, 1.5, 1.6), "main"))
        layers.append((circ(6.6, top + 3, 1.15), "accent"))
        layers.append((lines([(11, top + 3, 17.8, top + 3)], 1.3), "main"))
    return layers


def glyph_stream_server():
    return [(rr_outline(3, 3, 12.5, 21, 1.5, 1.8), "main"),
            (lines([(5.8, 7, 9.7, 7), (5.8, 10, 9.7, 10)], 1.4), "main"),
            (circ(7.75, 17, 1.3), "accent"),
            (either(arc(13.5, 12, 4.2, 1.8, -50, 50), arc(13.5, 12, 8, 1.8, -45, 45)), "accent")]


def glyph_camera_config():
    g = gear(17, 17, 3.6, 5.2, 7, 1.7)
    return [(minus(camera_body(2, 4, 13.5, 12), circ(17, 17, 6.6)), "main"), (g, "accent")]


def glyph_system_option():
    return [(gear(12, 12, 7.2, 10, 8, 3.6), "main"), (circ(12, 12, 1.8), "accent")]


def glyph_alarm():
    def bell(x, y):
        if y < 4.5 or y > 17:
            return False
        if y <= 10:
            return (x - 12) ** 2 + (y - 10.5) ** 2 <= 6.0 ** 2
        return abs(x - 12) <= 6.0 + (y - 10) * 0.32
    return [(either(bell, round_rect(3.6, 16.2, 20.4, 18.4, 1.1), circ(12, 3.8, 1.6)), "main"),
            (circ(12, 20.6, 2.0), "accent")]


# The pages in the order of the view-type table: control-panel item icon,
# item hover icon (or None), tab icon, glyph.
PAGE_ICONS = [
    ("Control-Panel.png", None, "ico_Control-Panel.png", glyph_control_panel),
    ("Main-View.png", "Main-View_hover.png", "ico_Main-View.png", glyph_main_view),
    ("Map-View.png", "Map-View_hover.png", "ico_Map-View.png", glyph_map),
    ("Event-Search.png", "Event-Search_hover.png", "ico_Event-Search.png", glyph_event_search),
    ("PlayBack.png", "PlayBackHover.png", "PlayBackTab.png", glyph_playback),
    ("Stream-Import.png", "Stream-Import_hover.png", "ico_Stream-Import.png", glyph_camera_import),
    ("Local-log-search.png", "Local-log-search_hover.png", "ico_Local-log-search.png", glyph_log_search),
    ("User-Management.png", "User-Management_hover.png", "ico_User-Management.png", glyph_users),
    ("DVR-Management.png", "DVR-Management_hover.png", "ico_DVR-Management.png", glyph_dvr),
    ("NVR-Management.png", "NVR-Management_hover.png", "ico_NVR-Management.png", glyph_nvr),
    ("Streaming-Media-Servers.png", None, "ico_Stream-media-servers.png", glyph_stream_server),
    ("Stream-Config.png", "Stream-Config_hover.png", "ico_Stream-Config.png", glyph_camera_config),
    ("System-Option.png", "System-Option_hover.png", "ico_System-Option.png", glyph_system_option),
    ("AlarmEvent.png", None, "ico_AlarmEvent.png", glyph_alarm),
]

def ellipse_outline(cx, cy, a, b, w, lower_only=False):
    def inside(x, y):
        if lower_only and y < cy:
            return False
        outer = ((x - cx) / (a + w / 2.0)) ** 2 + ((y - cy) / (b + w / 2.0)) ** 2 <= 1.0
        inner = ((x - cx) / (a - w / 2.0)) ** 2 + ((y - cy) / (b - w / 2.0)) ** 2 <= 1.0
        return outer and not inner
    return inside


def cylinder():
    """A database drum: top rim, sides, a middle band and the bottom."""
    return either(ellipse_outline(10, 5, 7, 2.4, 1.7), ellipse_outline(10, 11.5, 7, 2.4, 1.7, True),
                  ellipse_outline(10, 18, 7, 2.4, 1.7, True), lines([(3, 5, 3, 18), (17, 5, 17, 18)], 1.7))


def glyph_snapshot():
    return [(rr_outline(2, 6.5, 22, 19.5, 2, 1.8), "main"), (poly([(7.5, 7), (9.3, 3.8), (14.7, 3.8), (16.5, 7)]), "main"),
            (ring(12, 13, 2.6, 4.4), "accent"), (circ(18.6, 9.6, 0.9), "main")]


def glyph_video():
    holes = [round_rect(3.6, y, 5.4, y + 1.8, 0.3) for y in (6, 9.5, 13, 16.5)] + \
            [round_rect(18.6, y, 20.4, y + 1.8, 0.3) for y in (6, 9.5, 13, 16.5)]
    return [(minus(round_rect(2, 4, 22, 20, 1.5), round_rect(7, 5.8, 17, 18.2, 0.5), *holes), "main"),
            (poly([(10, 9), (14.6, 12), (10, 15)]), "accent")]


def glyph_log():
    return [(rr_outline(4, 2, 20, 22, 1.6, 1.8), "main"),
            (lines([(7.5, 7, 16.5, 7), (7.5, 11, 16.5, 11), (7.5, 15, 16.5, 15), (7.5, 18.5, 12.5, 18.5)], 1.5), "accent")]


def glyph_exit():
    return [(lines([(13, 3.5, 4, 3.5), (4, 3.5, 4, 20.5), (4, 20.5, 13, 20.5), (13, 3.5, 13, 7), (13, 17, 13, 20.5)], 1.8), "main"),
            (lines([(9, 12, 21, 12), (17, 8, 21, 12), (17, 16, 21, 12)], 2.0), "accent")]


def glyph_lock():
    shackle = either(lambda x, y: y <= 9 and 4.2 <= math.hypot(x - 12, y - 9) <= 6.2,
                     lambda x, y: 9 <= y <= 11 and (5.8 <= x <= 7.8 or 16.2 <= x <= 18.2))
    return [(shackle, "main"), (round_rect(4, 10.5, 20, 21.5, 2), "main"),
            (either(circ(12, 15, 1.8), round_rect(11.1, 15, 12.9, 18.6, 0.4)), "accent")]


def glyph_switch_user():
    head, body = person(9.5, 3.5, 0.9)
    return [(either(head, body), "main"),
            (either(arc(17.5, 13.5, 4.2, 1.7, -150, 20), poly([(19.6, 14.6), (23.3, 13.2), (21.4, 17.6)])), "accent")]


def glyph_import_db():
    return [(cylinder(), "main"), (lines([(19, 9, 19, 19.5), (15.8, 16.5, 19, 19.7), (22.2, 16.5, 19, 19.7)], 1.9), "accent")]


def glyph_export_db():
    return [(cylinder(), "main"), (lines([(19, 10, 19, 20.5), (15.8, 13, 19, 9.8), (22.2, 13, 19, 9.8)], 1.9), "accent")]


def glyph_guide():
    needle = poly([(17, 7), (13.6, 13.6), (7, 17), (10.4, 10.4)])
    return [(ring(12, 12, 8.2, 10), "main"), (needle, "accent"), (circ(12, 12, 1.0), "main")]


def glyph_help():
    hook = either(arc(12, 9.5, 3.6, 2.2, -180, 60), arc(12, 9.5, 3.6, 2.2, 170, 180),
                  lines([(13.8, 12.6, 12, 14.2), (12, 14.2, 12, 15)], 2.2))
    return [(ring(12, 12, 8.6, 10.4), "main"), (either(hook, circ(12, 18, 1.3)), "accent")]


def glyph_about():
    return [(ring(12, 12, 8.6, 10.4), "main"),
            (either(circ(12, 7.6, 1.4), round_rect(11, 10.2, 13, 17.5, 0.5)), "accent")]


def glyph_licenses():
    return [(minus(either(rr_outline(3, 2, 17, 21, 1.6, 1.8),
                          lines([(6.5, 7, 13.5, 7), (6.5, 10.5, 13.5, 10.5)], 1.5)), circ(16.5, 16, 5.8)), "main"),
            (either(ring(16.5, 16, 2.6, 4.4), poly([(14, 19), (13.2, 23), (16.5, 21.4), (19.8, 23), (19, 19)])), "accent")]


# Menu icons that no page provides, looked up by name in the menu folder.
MENU_ICONS = [
    ("SnapShot.png", glyph_snapshot), ("Video.png", glyph_video), ("Log.png", glyph_log), ("Exit.png", glyph_exit),
    ("LockUser.png", glyph_lock), ("SwitchUser.png", glyph_switch_user), ("ImportSql.png", glyph_import_db),
    ("ExportSql.png", glyph_export_db), ("Alarm.png", glyph_alarm), ("Guide.png", glyph_guide),
    ("Help.png", glyph_help), ("About.png", glyph_about), ("OpenSourceSoftwareLicenses.png", glyph_licenses),
]


def menu_icons():
    for name, glyph in MENU_ICONS:
        icon = Image(32, 32)
        draw_glyph(icon, glyph(), 5, 5, 22, {"main": TEXT, "accent": ACCENT_LIGHT})
        icon.save("MenuBar/" + name)


WHITE = (255, 255, 255, 255)
TILE_TOP, TILE_BOTTOM = (64, 68, 77), (48, 51, 58)
TILE_EDGE = (84, 89, 99, 255)


def mix(a, b, t):
    return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(3)) + (255,)


def draw_glyph(img, layers, ox, oy, size, colours):
    k = size / 24.0
    for inside, role in layers:
        pred = (lambda p: lambda x, y: p((x - ox) / k, (y - oy) / k))(inside)
        img.shape(pred, colours[role], box=(ox - 1, oy - 1, ox + size + 1, oy + size + 1))


def control_panel_icon(layers, hover):
    """80 x 70 entry icon: a rounded tile carrying the glyph; the hover state lights the tile in the accent."""
    img = Image(80, 70)
    x0, y0, x1, y1 = 10, 2, 70, 62
    top, bottom = ((82, 150, 236), (38, 108, 205)) if hover else (TILE_TOP, TILE_BOTTOM)
    edge = ACCENT_LIGHT if hover else TILE_EDGE
    img.shape(round_rect(x0, y0, x1, y1, 10), edge, box=(x0, y0, x1, y1))
    grad = lambda y: mix(top, bottom, (y - y0) / float(y1 - y0))
    img.shape(round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 9), grad, box=(x0, y0, x1, y1))
    colours = {"main": WHITE, "accent": WHITE if hover else ACCENT_LIGHT}
    draw_glyph(img, layers, 22, 14, 36, colours)
    return img


def page_icons():
    for item, hover, tab, glyph in PAGE_ICONS:
        layers = glyph()
        control_panel_icon(layers, False).save("ControlPanel/" + item)
        if hover:
            control_panel_icon(layers, True).save("ControlPanel/" + hover)
        icon = Image(32, 32)
        draw_glyph(icon, layers, 5, 5, 22, {"main": TEXT, "accent": ACCENT_LIGHT})
        icon.save("Tab/" + tab)


def title_strip():
    bg = Image(4, 30)
    for y in range(30):
        bg.rect(0, y, 4, y + 1, mix((44, 46, 52), (30, 31, 35), y / 29.0))
    bg.rect(0, 29, 4, 30, (20, 21, 24, 255))
    bg.save("title/title_bg.png")
    eye = Image(34, 30)
    almond = lambda x, y: (x - 17) ** 2 + (y - 8.2) ** 2 <= 11.5 ** 2 and (x - 17) ** 2 + (y - 21.8) ** 2 <= 11.5 ** 2
    eye.shape(almond, lambda y: mix(ACCENT_LIGHT, ACCENT, (y - 9) / 12.0))
    eye.shape(circ(17, 15, 4.4), (30, 31, 35, 255))
    eye.shape(circ(17, 15, 2.6), (140, 190, 245, 255))
    eye.shape(circ(16, 14, 0.9), WHITE)
    eye.save("title/Eye.png")

    def button(name, glyph_pred):
        for suffix, colour, back in (("", TEXT, None), ("_hover", WHITE, (70, 74, 84, 255))):
            img = Image(20, 20)
            if back:
                img.shape(round_rect(1, 1, 19, 19, 3), back)
            img.shape(glyph_pred, colour)
            img.save("title/%s%s.png" % (name, suffix))

    shackle = either(lambda x, y: y <= 8.5 and 2.6 <= math.hypot(x - 10, y - 8.5) <= 4.2,
                     lambda x, y: 8.5 <= y <= 10 and (5.8 <= x <= 7.4 or 12.6 <= x <= 14.2))
    padlock = either(shackle, minus(round_rect(5, 9.5, 15, 16.5, 1.5),
                                    circ(10, 12.3, 1.3), round_rect(9.4, 12.3, 10.6, 14.6, 0.3)))
    button("lock", padlock)
    button("minimize", round_rect(5, 13, 15, 14.8, 0.6))
    # Also the frameless dialogs' maximise icon.
    full = lambda x, y: (4 <= x <= 16 and 5 <= y <= 15) and not (5.5 <= x <= 14.5 and 7.5 <= y <= 13.5)
    button("full-screen", full)


def tab_parts():
    strip = Image(8, 42, (22, 23, 26, 255))
    # The bottom row joins the selected tab to the page below it.
    strip.rect(0, 41, 8, 42, BODY)
    strip.save("Tab/tab_bg.png")
    select = Image(8, 39, BODY)
    select.rect(0, 0, 8, 3, ACCENT)
    select.rect(0, 3, 8, 4, (70, 120, 190, 255))
    select.save("Tab/TabSelect.png")
    unselect = Image(8, 39)
    for y in range(39):
        unselect.rect(0, y, 8, y + 1, mix((44, 46, 52), (34, 36, 40), y / 38.0))
    unselect.rect(0, 0, 8, 1, (60, 63, 70, 255))
    unselect.save("Tab/TabUnselect.png")
    # The status frame beside the tabs: 15-pixel border slices around a
    # stretched middle.
    status = Image(36, 36)
    status.shape(round_rect(0.5, 0.5, 35.5, 35.5, 6), EDGE)
    status.shape(round_rect(1.5, 1.5, 34.5, 34.5, 5), lambda y: mix((40, 42, 47), (28, 29, 33), y / 35.0))
    status.save("Tab/StatusBk.png")
    detail = Image(13, 13)
    detail.shape(lines([(3, 5, 6.5, 8.5), (6.5, 8.5, 10, 5)], 1.8), TEXT)
    detail.save("Tab/DetailBtn.png")
    cross = lines([(7, 7, 13, 13), (13, 7, 7, 13)], 1.6)
    close = Image(20, 20)
    close.shape(cross, (190, 193, 200, 255))
    close.save("Tab/TabClose.png")
    hover = Image(20, 20)
    hover.shape(circ(10, 10, 7.5), (200, 50, 50, 255))
    hover.shape(cross, WHITE)
    hover.save("Tab/TabCloseHover.png")


def splash():
    """Start-up picture: the logo on the dark panel above a light band where
    the splash writes its status line (rows 235 to 273, dark red) and the
    version text (rows 274 to 355, black)."""
    w, h, band = 480, 360, 226
    img = Image(w, h)
    for y in range(band):
        img.rect(0, y, w, y + 1, mix((48, 51, 57), (28, 29, 33), y / float(band - 1)))
    img.rect(0, band - 3, w, band, ACCENT)
    for y in range(band, h):
        img.rect(0, y, w, y + 1, mix((240, 241, 244), (222, 224, 229), (y - band) / float(h - band - 1)))
    cx, cy, k = w / 2.0, 105.0, 5.0
    almond = lambda x, y: (x - cx) ** 2 + (y - (cy - 6.8 * k)) ** 2 <= (11.5 * k) ** 2 and \
        (x - cx) ** 2 + (y - (cy + 6.8 * k)) ** 2 <= (11.5 * k) ** 2
    box = (cx - 60, cy - 30, cx + 60, cy + 30)
    img.shape(almond, lambda y: mix(ACCENT_LIGHT, ACCENT, (y - (cy - 24)) / 48.0), ss=3, box=box)
    img.shape(circ(cx, cy, 4.4 * k), (30, 31, 35, 255), ss=3, box=box)
    img.shape(circ(cx, cy, 2.6 * k), (140, 190, 245, 255), ss=3, box=box)
    img.shape(circ(cx - k, cy - k, 0.9 * k), WHITE, ss=3, box=box)
    # The picture carries no text, so every language and brand shares it
    # (Corvane.qrc gives it the other three names).
    img.save("Loading_bg_English.png")


def main():
    dialog_frame(160, 160, 34, 48).save("Dialog/dialog_bg.png")
    dialog_frame(80, 80, 34, 0).save("Dialog/dialog_bg2.png")
    title_icons()
    title_strip()
    tab_parts()
    page_icons()
    menu_icons()
    splash()
    player_icons()
    info_icon()
    progress_parts()
    slider_parts()
    list_hover()
    import_stream()
    small_controls()
    search_parts()
    volume_parts()
    rank_buttons()
    photo_browser_parts()
    loading_gif(os.path.join(OUT, "Loading.gif"))


if __name__ == "__main__":
    main()
