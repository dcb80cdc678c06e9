#!/usr/bin/python3
"""Draws Kelvorin's built-in pictures, icons and key sounds into generated/.

Run it after changing any artwork: ./generate.py (Python 3 with PIL, and the
WenQuanYi Micro Hei and DejaVu fonts). The output is committed; the build only
embeds it. Everything is drawn at SS times its size and scaled down, so edges
come out anti-aliased, and the output is the same bytes on every run.
"""

import math
import random
import struct
import wave
import zlib
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFont

OUT = Path(__file__).resolve().parent / "generated"
SS = 4

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LATIN_NARROW = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"
LATIN_NARROW_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"

WHITE = (255, 255, 255)
INK = (34, 38, 44)
DIM_BLUE = (22, 86, 214)
STEEL_TOP = (214, 224, 234)
STEEL_FRONT = (150, 166, 184)
STEEL_SIDE = (96, 112, 132)
STEEL_EDGE = (44, 54, 68)

_fonts = {}


def font(path, px):
    key = (path, px)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, max(1, round(px)))
    return _fonts[key]


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shade(c, f):
    return tuple(max(0, min(255, round(v * f))) for v in c[:3])


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


class Canvas:
    """An RGBA picture drawn in target pixels at SS times the resolution."""

    def __init__(self, w, h, bg=(0, 0, 0, 0), ss=SS, sx=1.0, sy=1.0):
        self.w, self.h, self.ss = w, h, ss
        self.kx, self.ky = ss * sx, ss * sy
        self.img = Image.new("RGBA", (w * ss, h * ss), bg)
        self.d = ImageDraw.Draw(self.img)

    def p(self, x, y):
        return (x * self.kx, y * self.ky)

    def pts(self, pts):
        return [self.p(x, y) for x, y in pts]

    def box(self, b):
        return [b[0] * self.kx, b[1] * self.ky, b[2] * self.kx, b[3] * self.ky]

    def lw(self, width):
        return max(1, round(width * self.ss))

    def line(self, pts, fill, width=1.0):
        self.d.line(self.pts(pts), fill=fill, width=self.lw(width), joint="curve")

    def closed(self, pts, fill, width=1.0):
        self.line(list(pts) + [pts[0], pts[1]], fill, width)

    def poly(self, pts, fill=None, outline=None, width=1.0):
        if fill is not None:
            self.d.polygon(self.pts(pts), fill=fill)
        if outline is not None:
            self.closed(pts, outline, width)

    def rect(self, b, fill=None, outline=None, width=1.0):
        x0, y0, x1, y1 = b
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, outline, width)

    def rrect(self, b, r, fill=None, outline=None, width=1.0):
        self.d.rounded_rectangle(self.box(b), radius=r * self.ss, fill=fill,
                                 outline=outline, width=self.lw(width) if outline else 0)

    def ellipse(self, b, fill=None, outline=None, width=1.0):
        self.d.ellipse(self.box(b), fill=fill, outline=outline,
                       width=self.lw(width) if outline else 0)

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def arc(self, cx, cy, r, start, end, fill, width=1.0):
        self.d.arc(self.box((cx - r, cy - r, cx + r, cy + r)), start, end,
                   fill=fill, width=self.lw(width))

    def gradient(self, b, top, bottom, radius=0, horizontal=False):
        """Fills b with a linear gradient, clipped to a rounded rectangle."""
        x0, y0, x1, y1 = [round(v) for v in self.box(b)]
        w, h = max(1, x1 - x0), max(1, y1 - y0)
        steps = w if horizontal else h
        strip = Image.new("RGBA", (steps, 1) if horizontal else (1, steps))
        for i in range(steps):
            t = i / max(1, steps - 1)
            c = tuple(round(top[k] + (bottom[k] - top[k]) * t) for k in range(len(top)))
            strip.putpixel((i, 0) if horizontal else (0, i), c if len(c) == 4 else c + (255,))
        fill = strip.resize((w, h))
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius * self.ss, fill=255)
        if len(top) == 4:
            mask = Image.composite(fill.getchannel("A"), Image.new("L", (w, h), 0), mask)
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        layer.paste(fill, (x0, y0), mask)
        self.img.alpha_composite(layer)

    def text(self, x, y, s, px, fill, path=CJK_FONT, anchor="mm", stroke=0.0, stroke_fill=None):
        f = font(path, px * self.ss)
        self.d.text(self.p(x, y), s, font=f, fill=fill, anchor=anchor,
                    stroke_width=round(stroke * self.ss),
                    stroke_fill=stroke_fill if stroke_fill is not None else fill)

    def text_width(self, s, px, path=CJK_FONT):
        f = font(path, px * self.ss)
        b = f.getbbox(s)
        return (b[2] - b[0]) / self.ss

    def fit_text(self, x, y, s, px, fill, path, max_w, anchor="mm"):
        while px > 6 and self.text_width(s, px, path) > max_w:
            px -= 0.5
        self.text(x, y, s, px, fill, path, anchor)

    def label(self, x, y, s, px, fill=DIM_BLUE, path=LATIN_FONT, bg=WHITE):
        """A dimension letter knocked out of the lines behind it."""
        w = self.text_width(s, px, path)
        pad = px * 0.18
        if bg is not None:
            self.rect((x - w / 2 - pad, y - px * 0.45, x + w / 2 + pad, y + px * 0.5), fill=rgba(bg))
        self.text(x, y, s, px, fill, path)

    def arrow_head(self, tip, frm, fill, size):
        ang = math.atan2(tip[1] - frm[1], tip[0] - frm[0])
        a, w = size, size * 0.42
        bx, by = tip[0] - a * math.cos(ang), tip[1] - a * math.sin(ang)
        nx, ny = -math.sin(ang) * w, math.cos(ang) * w
        self.poly([tip, (bx + nx, by + ny), (bx - nx, by - ny)], fill=fill)

    def dim(self, a, b, fill=DIM_BLUE, width=0.6, head=3.0, ends=(True, True)):
        self.line([a, b], fill, width)
        if ends[1]:
            self.arrow_head(b, a, fill, head)
        if ends[0]:
            self.arrow_head(a, b, fill, head)

    def poly_gradient(self, pts, top, bottom, horizontal=False):
        """Fills a polygon with a gradient running over its bounding box."""
        xs = [x for x, _ in pts]
        ys = [y for _, y in pts]
        layer = self.sub()
        layer.gradient((min(xs), min(ys), max(xs) + 0.5, max(ys) + 0.5), top, bottom, horizontal=horizontal)
        self.composite_clipped(layer, lambda d: d.polygon(self.pts(pts), fill=255))

    def sub(self):
        c = Canvas.__new__(Canvas)
        c.w, c.h, c.ss, c.kx, c.ky = self.w, self.h, self.ss, self.kx, self.ky
        c.img = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        c.d = ImageDraw.Draw(c.img)
        return c

    def composite_clipped(self, layer, mask_fn):
        """Lays another canvas over this one, only where mask_fn draws."""
        mask = Image.new("L", self.img.size, 0)
        mask_fn(ImageDraw.Draw(mask))
        img = layer.img.copy()
        img.putalpha(ImageChops.multiply(img.getchannel("A"), mask))
        self.img.alpha_composite(img)

    def hatch(self, mask_fn, spacing, fill, width=0.5, slope=1):
        layer = self.sub()
        w, h = self.img.size
        step = spacing * self.ss
        k = -h
        while k < w + h:
            if slope > 0:
                layer.d.line([(k, h), (k + h, 0)], fill=fill, width=self.lw(width))
            else:
                layer.d.line([(k, 0), (k + h, h)], fill=fill, width=self.lw(width))
            k += step
        self.composite_clipped(layer, mask_fn)

    def paste(self, other, x, y):
        self.img.alpha_composite(other.img, (round(x * self.kx), round(y * self.ky)))

    def finish(self):
        """Scales down with premultiplied alpha so edges keep their colour."""
        small = self.img.convert("RGBa").resize((self.w, self.h), Image.BOX)
        return small.convert("RGBA")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def save_png(img, name, opaque=False):
    """Rows unfiltered, deflated at the top level. For this flat artwork that is no larger than
    PIL's filtered rows, and it decodes three times faster: a row like the one above inflates
    as one long copy, where its filtered form, a run of zeros, inflates byte by byte."""
    if opaque:
        img = img.convert("RGB")
    assert img.mode in ("RGB", "RGBA"), img.mode
    width, height = img.size
    pixels, stride = img.tobytes(), width * len(img.mode)
    rows = b"".join(b"\0" + pixels[y * stride : (y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2 if img.mode == "RGB" else 6, 0, 0, 0)
    (OUT / name).write_bytes(
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + png_chunk(b"IDAT", zlib.compress(rows, 9))
        + png_chunk(b"IEND", b"")
    )


def solid_png(name, w, h, colour):
    save_png(Image.new("RGB", (w, h), colour), name)


# ---------------------------------------------------------------- key faces

GOLD = (214, 150, 22)
PURPLE = (126, 70, 176)
RED = (208, 48, 48)
BLACK = (44, 46, 52)
BLUE = (34, 112, 206)
GREEN = (40, 150, 78)

# (file stem, face label, colour, has its own pressed face)
KEYS = [
    ("h", "H型", GOLD, True), ("l", "L檩", GOLD, True), ("w", "W网", GOLD, True),
    ("back", "退格", PURPLE, True), ("clear", "清除", RED, True),
    ("i", "I楔", GOLD, True), ("7", "7", BLACK, False), ("8", "8", BLACK, False),
    ("9", "9", BLACK, False), ("divide", "÷", BLUE, True),
    ("b", "B板", GOLD, True), ("4", "4", BLACK, False), ("5", "5", BLACK, False),
    ("6", "6", BLACK, False), ("times", "X", BLUE, True),
    ("x", "X箱", GOLD, True), ("1", "1", BLACK, False), ("2", "2", BLACK, False),
    ("3", "3", BLACK, False), ("minus", "-", BLUE, True),
    ("o", "O管", GOLD, True), ("0", "0", BLACK, False), ("point", ".", BLACK, False),
    ("equals", "=", BLACK, False), ("plus", "+", BLUE, True),
    ("d", "D钢", GOLD, True), ("tools", "其它", GREEN, False), ("settings", "设置", GREEN, True),
    ("calculate", "计算", GREEN, True), ("help", "帮助", GREEN, True),
]


def key_body(c, colour, pressed):
    """A rounded key cap; pressed keys sit lower and darker, without the lift shadow."""
    if pressed:
        body = (1.0, 2.0, 54.0, 39.0)
        c.rrect((1.0, 1.5, 54.0, 39.0), 6, fill=rgba(shade(colour, 0.35), 200))
        c.gradient((1.6, 2.6, 53.4, 38.4), rgba(shade(colour, 0.42)), rgba(shade(colour, 0.62)), 5.4)
    else:
        body = (1.0, 1.0, 54.0, 37.5)
        c.rrect((1.2, 2.4, 54.0, 39.4), 6, fill=(0, 0, 0, 90))
        c.rrect(body, 6, fill=rgba(shade(colour, 0.62)))
        c.gradient((1.7, 1.7, 53.3, 36.8), rgba(mix(colour, WHITE, 0.28)), rgba(shade(colour, 0.9)), 5.4)
        c.gradient((4.0, 2.4, 51.0, 14.0), (255, 255, 255, 70), (255, 255, 255, 0), 4.5)
    return body


def key_label(c, label, body, fill):
    cx = (body[0] + body[2]) / 2
    cy = (body[1] + body[3]) / 2
    if label == "-":
        c.rrect((cx - 8, cy - 1.4, cx + 8, cy + 1.4), 1.4, fill=fill)
    elif label == ".":
        c.circle(cx, cy + 5, 2.6, fill=fill)
    elif label == "÷":
        c.rrect((cx - 8, cy - 1.3, cx + 8, cy + 1.3), 1.3, fill=fill)
        c.circle(cx, cy - 5.6, 2.0, fill=fill)
        c.circle(cx, cy + 5.6, 2.0, fill=fill)
    elif label == "+":
        c.rrect((cx - 8, cy - 1.4, cx + 8, cy + 1.4), 1.4, fill=fill)
        c.rrect((cx - 1.4, cy - 8, cx + 1.4, cy + 8), 1.4, fill=fill)
    elif label == "=":
        c.rrect((cx - 8, cy - 4.4, cx + 8, cy - 1.6), 1.4, fill=fill)
        c.rrect((cx - 8, cy + 1.6, cx + 8, cy + 4.4), 1.4, fill=fill)
    elif len(label) == 1:
        c.text(cx, cy + 1.3, label, 21, (0, 0, 0, 70), LATIN_BOLD)
        c.text(cx, cy + 0.5, label, 21, fill, LATIN_BOLD)
    else:
        c.text(cx, cy + 1.1, label, 15.5, (0, 0, 0, 70), CJK_FONT, stroke=0.3)
        c.text(cx, cy + 0.3, label, 15.5, fill, CJK_FONT, stroke=0.3)


def key_face(label, colour, pressed):
    c = Canvas(55, 40)
    body = key_body(c, colour, pressed)
    if label:
        key_label(c, label, body, rgba(WHITE) if not pressed else (236, 236, 236, 255))
    return c.finish()


def make_keys():
    for stem, label, colour, own_pressed in KEYS:
        save_png(key_face(label, colour, False), f"key_{stem}.png")
        if own_pressed:
            save_png(key_face(label, colour, True), f"key_{stem}_down.png")
    save_png(key_face("", GREEN, True), "key_digit_down.png")


# ------------------------------------------------------------------ sounds

RATE = 16000


def write_wav(name, samples):
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.82 * 32767 / peak
    data = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def voice(notes, dur, decay, bright=0.3, click=0.0, glide=0.0, seed=1):
    """Notes are (start s, frequency Hz, level); each rings out and decays."""
    n = int(RATE * dur)
    out = [0.0] * n
    rnd = random.Random(seed)
    for start, freq, level in notes:
        i0 = int(start * RATE)
        phase = 0.0
        for i in range(i0, n):
            t = (i - i0) / RATE
            f = freq * (1.0 + glide * t / dur)
            phase += 2 * math.pi * f / RATE
            env = min(1.0, t / 0.004) * math.exp(-t / decay)
            out[i] += level * env * (math.sin(phase) + bright * math.sin(2 * phase)
                                     + bright * 0.4 * math.sin(3 * phase))
    if click:
        for i in range(min(n, int(0.012 * RATE))):
            out[i] += click * rnd.uniform(-1, 1) * math.exp(-i / (0.003 * RATE))
    # a short fade keeps the last sample from clicking
    tail = int(0.01 * RATE)
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def semis(base, k):
    return base * 2 ** (k / 12)


def make_sounds():
    sounds = {}
    scale = [0, 2, 4, 5, 7, 9, 11, 12, 14, 16]
    for d in range(10):
        f = semis(660, scale[d])
        sounds[str(d)] = voice([(0, f, 1.0)], 0.12, 0.035, bright=0.25, click=0.5, seed=d + 1)
    sounds["point"] = voice([(0, 2093, 0.8)], 0.08, 0.02, bright=0.1, click=0.7, seed=20)
    sounds["equals"] = voice([(0, 784, 0.8), (0.07, 1175, 0.9)], 0.26, 0.07, bright=0.2, seed=21)
    sounds["plus"] = voice([(0, 880, 1.0)], 0.13, 0.05, glide=0.25, click=0.3, seed=22)
    sounds["minus"] = voice([(0, 880, 1.0)], 0.13, 0.05, glide=-0.25, click=0.3, seed=23)
    sounds["times"] = voice([(0, 988, 0.9), (0.04, 1319, 0.6)], 0.15, 0.05, click=0.3, seed=24)
    sounds["divide"] = voice([(0, 1319, 0.8), (0.04, 988, 0.6)], 0.15, 0.05, click=0.3, seed=25)
    sounds["back"] = voice([(0, 740, 1.0)], 0.16, 0.06, bright=0.4, glide=-0.45, click=0.4, seed=26)
    sounds["clear"] = voice([(0, 392, 0.9), (0.05, 294, 0.9)], 0.24, 0.08, bright=0.5, click=0.8, seed=27)
    sections = {"h": (523, 7), "l": (554, 5), "w": (587, 9), "i": (622, 4),
                "b": (659, 12), "x": (698, 8), "o": (740, 3), "d": (784, 10)}
    for n, (stem, (f, step)) in enumerate(sections.items()):
        sounds[stem] = voice([(0, f, 0.9), (0.06, semis(f, step), 0.8)], 0.28, 0.08,
                             bright=0.35, click=0.25, seed=40 + n)
    arps = {"tools": [0, 4, 7], "settings": [0, 5, 9], "calculate": [0, 7, 12], "help": [0, 3, 8]}
    for n, (stem, steps) in enumerate(arps.items()):
        notes = [(0.055 * k, semis(698, s), 0.8) for k, s in enumerate(steps)]
        sounds[stem] = voice(notes, 0.34, 0.09, bright=0.3, click=0.2, seed=60 + n)
    for stem, _, _, _ in KEYS:
        write_wav(f"sound_key_{stem}.wav", sounds[stem])


# ----------------------------------------------------------- CNC key faces

def make_solid_faces():
    solid_png("tile_golden.png", 591, 295, (234, 179, 72))
    solid_png("tile_blue.png", 591, 295, (74, 173, 242))
    solid_png("tile_green.png", 591, 295, (168, 255, 126))
    solid_png("tile_aqua.png", 591, 295, (74, 242, 217))
    solid_png("tile_orange.png", 2362, 1476, (240, 148, 80))
    solid_png("bolt_button_face.png", 442, 38, (74, 173, 242))
    solid_png("family_pressed.png", 128, 128, (249, 251, 252))


# ---------------------------------------------------------------- speaker

def speaker_glyph(c, body):
    outline = rgba(WHITE, 230)
    shape = [(16, 38), (32, 38), (54, 18), (54, 82), (32, 62), (16, 62)]
    c.poly(shape, fill=outline, outline=outline, width=7)
    c.poly(shape, fill=rgba(body))
    c.poly_gradient([(32, 38), (54, 18), (54, 82), (32, 62)], rgba(mix(body, WHITE, 0.35)), rgba(body))


def make_speaker():
    on = Canvas(100, 100)
    speaker_glyph(on, (38, 46, 58))
    for r, w in ((13, 6.5), (25, 6.5), (37, 6.5)):
        on.arc(56, 50, r, -48, 48, rgba(WHITE, 230), w + 4)
        on.arc(56, 50, r, -48, 48, (30, 150, 96, 255), w)
    save_png(on.finish(), "speaker_on.png")

    off = Canvas(100, 100)
    speaker_glyph(off, (112, 118, 128))
    off.line([(10, 90), (90, 10)], rgba(WHITE, 230), 10)
    off.line([(10, 90), (90, 10)], (214, 40, 40, 255), 6)
    save_png(off.finish(), "speaker_off.png")


# ------------------------------------------------------------------ icons

def h_profile(x0, y0, w, h, tf, s):
    xc = x0 + w / 2
    x1, y1 = x0 + w, y0 + h
    return [(x0, y0), (x1, y0), (x1, y0 + tf), (xc + s / 2, y0 + tf), (xc + s / 2, y1 - tf),
            (x1, y1 - tf), (x1, y1), (x0, y1), (x0, y1 - tf), (xc - s / 2, y1 - tf),
            (xc - s / 2, y0 + tf), (x0, y0 + tf)]


def icon_image(n, tray):
    c = Canvas(n, n)
    k = n / 64
    top, bottom = ((34, 168, 170), (10, 92, 104)) if not tray else ((40, 120, 200), (14, 58, 120))
    if tray:
        c.circle(32 * k, 32 * k, 31 * k, fill=rgba(shade(bottom, 0.7)))
        c.gradient((2 * k, 2 * k, 62 * k, 62 * k), rgba(top), rgba(bottom), radius=30 * k)
    else:
        c.rrect((1 * k, 1 * k, 63 * k, 63 * k), 13 * k, fill=rgba(shade(bottom, 0.7)))
        c.gradient((2 * k, 2 * k, 62 * k, 62 * k), rgba(top), rgba(bottom), radius=12 * k)
    small = n <= 16
    w, h = (44, 40) if not small else (48, 44)
    tf, s = (9, 9) if not small else (12, 12)
    prof = [(x * k, y * k) for x, y in h_profile(32 - w / 2, 32 - h / 2, w, h, tf, s)]
    if not small:
        c.poly([(x + 2 * k, y + 2 * k) for x, y in prof], fill=(0, 0, 0, 70))
    c.poly(prof, fill=rgba(WHITE))
    return c.finish()


def write_ico(name, images):
    """ICO with 32-bit BMP entries, the form every Windows version reads."""
    blobs = []
    for img in images:
        w, h = img.size
        rows = []
        for y in range(h - 1, -1, -1):
            row = bytearray()
            for x in range(w):
                r, g, b, a = img.getpixel((x, y))
                row += bytes((b, g, r, a))
            rows.append(bytes(row))
        stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            bits = bytearray(stride)
            for x in range(w):
                if img.getpixel((x, y))[3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, w * h * 4 + len(mask), 0, 0, 0, 0)
        blobs.append(header + b"".join(rows) + bytes(mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for img, blob in zip(images, blobs):
        w, h = img.size
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    (OUT / name).write_bytes(out + b"".join(blobs))


def make_icons():
    write_ico("app.ico", [icon_image(n, False) for n in (16, 32, 48, 64)])
    write_ico("tray.ico", [icon_image(n, True) for n in (16, 32, 48, 64)])


# ------------------------------------------------------------------ themes

# (file, base, light, dark) in menu order: 蓝绿色, 紫红色, 深黑色, 草绿色, 大紫色
THEMES = [
    ("theme_1.png", (20, 128, 134), (84, 186, 188), (6, 56, 64)),
    ("theme_2.png", (158, 30, 84), (214, 90, 138), (70, 10, 36)),
    ("theme_3.png", (40, 42, 48), (96, 100, 110), (10, 10, 14)),
    ("theme_4.png", (82, 150, 42), (146, 204, 92), (30, 70, 14)),
    ("theme_5.png", (98, 50, 160), (156, 110, 214), (40, 18, 80)),
]

# Key places on the skin (its own 392 x 521 frame), five per row.
KEY_ROWS = [
    (201, (26, 95, 166, 236, 305)), (251, (27, 99, 168, 237, 306)),
    (300, (27, 98, 168, 237, 306)), (349, (27, 98, 168, 237, 306)),
    (398, (27, 98, 168, 237, 306)), (447, (27, 98, 168, 237, 306)),
]


def theme_picture(base, light, dark):
    # Drawn in the 392 x 521 frame of the picture box that shows it, stored at 633 x 870.
    c = Canvas(633, 870, ss=3, sx=633 / 392, sy=870 / 521)
    c.gradient((0, 0, 392, 521), rgba(mix(base, light, 0.35)), rgba(shade(base, 0.7)))
    c.hatch(lambda d: d.rectangle([0, 0] + list(c.img.size), fill=255), 5, (255, 255, 255, 10), 0.4)
    # header: white captions above and below the display sit on it
    c.gradient((0, 0, 392, 176), rgba(mix(dark, base, 0.25)), rgba(dark))
    c.line([(0, 176.5), (392, 176.5)], rgba(mix(base, light, 0.6), 200), 1.0)
    c.line([(0, 175.5), (392, 175.5)], rgba(shade(dark, 0.6)), 1.0)
    # the display window is left plain: boxes, sketch and speaker lie on it
    c.rrect((5, 20, 391, 150), 7, fill=rgba(shade(dark, 0.55)))
    c.rrect((6.5, 21.5, 389.5, 148.5), 6, fill=rgba(mix(light, WHITE, 0.82)))
    c.gradient((7, 22, 389, 30), (0, 0, 0, 40), (0, 0, 0, 0), 5)
    # keypad plate with a socket under every key
    c.rrect((13, 189, 379, 497), 11, fill=rgba(shade(dark, 0.8)))
    c.gradient((14, 190, 378, 496), rgba(mix(base, dark, 0.45)), rgba(mix(base, dark, 0.7)), 10)
    c.rrect((14, 190, 378, 496), 10, outline=rgba(mix(base, light, 0.5), 150), width=0.8)
    for y, xs in KEY_ROWS:
        for x in xs:
            c.rrect((x - 3, y - 3, x + 58, y + 44), 8, fill=rgba(shade(mix(dark, base, 0.2), 0.75)))
            c.rrect((x - 3, y - 2, x + 58, y + 44), 8, outline=rgba(mix(base, light, 0.4), 110), width=0.6)
    # side tab for the summary panel's label
    c.rrect((375, 218, 398, 304), 6, fill=rgba(shade(dark, 0.7)))
    c.gradient((376.5, 219.5, 398, 302.5), rgba(mix(light, WHITE, 0.85)), rgba(mix(light, WHITE, 0.6)), 5,
               horizontal=True)
    # footer rule
    c.gradient((0, 505, 392, 521), rgba(shade(base, 0.6)), rgba(dark))
    c.line([(0, 504.5), (392, 504.5)], rgba(mix(base, light, 0.6), 180), 0.8)
    return c.finish()


def make_themes():
    for name, base, light, dark in THEMES:
        save_png(theme_picture(base, light, dark), name, opaque=True)


# ---------------------------------------------------------------- sketches

SECTION_FILL = (224, 230, 238)


def section(c, pts, width=0.9):
    c.poly(pts, fill=rgba(SECTION_FILL), outline=rgba(INK), width=width)


def ext(c, a, b, width=0.4):
    c.line([a, b], rgba(DIM_BLUE), width)


def caption(c, text, y, px):
    c.fit_text(c.w / 2, y, text, px, rgba(INK), LATIN_NARROW_BOLD, c.w - 4)


def sketch_h():
    c = Canvas(68, 114, bg=rgba(WHITE))
    xl, xr, top, bot, tf, s, xc = 16, 56, 13, 83, 5, 5, 36
    section(c, h_profile(xl, top, xr - xl, bot - top, tf, s))
    f = 8
    ext(c, (xl - 1.5, top), (5, top)); ext(c, (xl - 1.5, bot), (5, bot))
    c.dim((8, top), (8, bot), head=2.6); c.label(8, 48, "h", f)
    ext(c, (xl, top - 1.5), (xl, 3)); ext(c, (xr, top - 1.5), (xr, 3))
    c.dim((xl, 6), (xr, 6), head=2.6); c.label(xc, 6, "b1", f)
    ext(c, (xl, bot + 1.5), (xl, 93)); ext(c, (xr, bot + 1.5), (xr, 93))
    c.dim((xl, 90), (xr, 90), head=2.6); c.label(xc, 90, "b2", f)
    c.dim((xc - s / 2 - 8, 50), (xc - s / 2, 50), ends=(False, True), head=2.6)
    c.dim((xc + s / 2 + 8, 50), (xc + s / 2, 50), ends=(False, True), head=2.6)
    c.label(xc + 9, 44, "s", f)
    ext(c, (xr + 1.5, top), (64, top)); ext(c, (xr + 1.5, top + tf), (64, top + tf))
    c.dim((61, top - 6), (61, top), ends=(False, True), head=2.4)
    c.dim((61, top + tf + 6), (61, top + tf), ends=(False, True), head=2.4)
    c.label(62, top + tf + 11, "t1", f)
    ext(c, (xr + 1.5, bot), (64, bot)); ext(c, (xr + 1.5, bot - tf), (64, bot - tf))
    c.dim((61, bot + 6), (61, bot), ends=(False, True), head=2.4)
    c.dim((61, bot - tf - 6), (61, bot - tf), ends=(False, True), head=2.4)
    c.label(62, bot - tf - 11, "t2", f)
    caption(c, "H:hxbxsxtxL", 105, 9.5)
    return c.finish()


def sketch_l():
    c = Canvas(80, 110, bg=rgba(WHITE))
    x0, t, top, bot, xr, e = 26, 3, 14, 84, 58, 16
    section(c, [(xr, top + e), (xr, top), (x0, top), (x0, bot), (xr, bot), (xr, bot - e),
                (xr - t, bot - e), (xr - t, bot - t), (x0 + t, bot - t), (x0 + t, top + t),
                (xr - t, top + t), (xr - t, top + e)])
    f = 8
    ext(c, (x0 - 1.5, top), (12, top)); ext(c, (x0 - 1.5, bot), (12, bot))
    c.dim((15, top), (15, bot), head=2.6); c.label(15, 49, "h", f)
    ext(c, (x0, top - 1.5), (x0, 4)); ext(c, (xr, top - 1.5), (xr, 4))
    c.dim((x0, 7), (xr, 7), head=2.6); c.label(42, 7, "b1", f)
    ext(c, (x0, bot + 1.5), (x0, 94)); ext(c, (xr, bot + 1.5), (xr, 94))
    c.dim((x0, 91), (xr, 91), head=2.6); c.label(42, 91, "b2", f)
    ext(c, (xr + 1.5, top), (69, top)); ext(c, (xr + 1.5, top + e), (69, top + e))
    c.dim((66, top), (66, top + e), head=2.4); c.label(73.5, top + e / 2, "e1", f, bg=None)
    ext(c, (xr + 1.5, bot), (69, bot)); ext(c, (xr + 1.5, bot - e), (69, bot - e))
    c.dim((66, bot - e), (66, bot), head=2.4); c.label(73.5, bot - e / 2, "e2", f, bg=None)
    c.dim((x0 - 7, 49), (x0, 49), ends=(False, True), head=2.4)
    c.dim((x0 + t + 7, 49), (x0 + t, 49), ends=(False, True), head=2.4)
    c.label(x0 + t + 11, 49, "t", f)
    caption(c, "T:hxbxextxL", 102, 9.5)
    return c.finish()


def sketch_b():
    c = Canvas(80, 110, bg=rgba(WHITE))
    x0, x1, y0, y1, dx, dy = 10, 60, 42, 56, 12, -12
    c.poly([(x0, y0), (x1, y0), (x1 + dx, y0 + dy), (x0 + dx, y0 + dy)], fill=rgba((242, 245, 249)),
           outline=rgba(INK), width=0.8)
    c.poly([(x1, y0), (x1 + dx, y0 + dy), (x1 + dx, y1 + dy), (x1, y1)], fill=rgba((206, 214, 226)),
           outline=rgba(INK), width=0.8)
    section(c, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    c.hatch(lambda d: d.rectangle(c.box((x0, y0, x1, y1)), fill=255), 3, rgba(INK), 0.35)
    c.rect((x0, y0, x1, y1), outline=rgba(INK), width=0.9)
    f = 8
    ext(c, (x0 - 1.5, y0), (2, y0)); ext(c, (x0 - 1.5, y1), (2, y1))
    c.dim((5, y0), (5, y1), head=2.4); c.label(5, (y0 + y1) / 2, "b", f)
    ext(c, (x0, y1 + 1.5), (x0, 71)); ext(c, (x1, y1 + 1.5), (x1, 71))
    c.dim((x0, 68), (x1, 68), head=2.6); c.label((x0 + x1) / 2, 68, "h", f)
    caption(c, "B:bxhxL", 100, 10)
    return c.finish()


def sketch_x():
    c = Canvas(80, 110, bg=rgba(WHITE))
    o, i = (16, 16, 64, 80), (20, 20, 60, 76)
    c.rrect(o, 7, fill=rgba(SECTION_FILL), outline=rgba(INK), width=0.9)
    c.rrect(i, 3.5, fill=rgba(WHITE), outline=rgba(INK), width=0.9)
    f = 8
    ext(c, (14.5, 16), (5, 16)); ext(c, (14.5, 80), (5, 80))
    c.dim((8, 16), (8, 80), head=2.6); c.label(8, 48, "h", f)
    ext(c, (16, 14.5), (16, 5)); ext(c, (64, 14.5), (64, 5))
    c.dim((16, 8), (64, 8), head=2.6); c.label(40, 8, "b", f)
    c.dim((53, 48), (60, 48), ends=(False, True), head=2.4)
    c.dim((71, 48), (64, 48), ends=(False, True), head=2.4)
    c.label(74, 42, "t", f, bg=None)
    corner = (64 - 7 + 7 * math.cos(math.radians(45)), 16 + 7 - 7 * math.sin(math.radians(45)))
    c.dim((72, 30), corner, ends=(False, True), head=2.4)
    c.label(75, 31, "r", f, bg=None)
    caption(c, "[]:hxbxt1xt2xL", 100, 9.5)
    return c.finish()


def sketch_o():
    c = Canvas(80, 110, bg=rgba(WHITE))
    cx, cy, R, r = 40, 46, 27, 21
    c.circle(cx, cy, R, fill=rgba(SECTION_FILL), outline=rgba(INK), width=0.9)
    c.circle(cx, cy, r, fill=rgba(WHITE), outline=rgba(INK), width=0.9)
    c.line([(cx - 4, cy), (cx + 4, cy)], rgba(INK, 150), 0.35)
    c.line([(cx, cy - 4), (cx, cy + 4)], rgba(INK, 150), 0.35)
    f = 8
    ext(c, (cx - R, cy + 2), (cx - R, 89)); ext(c, (cx + R, cy + 2), (cx + R, 89))
    c.dim((cx - R, 85), (cx + R, 85), head=2.6); c.label(cx, 85, "d", f)
    c.dim((cx, cy - R - 8), (cx, cy - R), ends=(False, True), head=2.4)
    c.dim((cx, cy - r + 8), (cx, cy - r), ends=(False, True), head=2.4)
    c.label(cx + 6, cy - R - 6, "t", f, bg=None)
    caption(c, "O:dxtxL", 101, 10)
    return c.finish()


def sketch_d():
    c = Canvas(80, 110, bg=rgba(WHITE))
    cx, cy, R = 40, 44, 25
    c.circle(cx, cy, R, fill=rgba(SECTION_FILL))
    c.hatch(lambda d: d.ellipse(c.box((cx - R, cy - R, cx + R, cy + R)), fill=255), 3.2, rgba(INK), 0.35)
    c.circle(cx, cy, R, outline=rgba(INK), width=0.9)
    f = 8
    ext(c, (cx - R, cy + 2), (cx - R, 83)); ext(c, (cx + R, cy + 2), (cx + R, 83))
    c.dim((cx - R, 80), (cx + R, 80), head=2.6); c.label(cx, 80, "d", f)
    caption(c, "D:dxL", 99, 10)
    return c.finish()


def sketch_w():
    c = Canvas(280, 353, bg=rgba(WHITE))
    x0, y0, step, n = 50, 62, 25, 8
    x1, y1 = x0 + step * n, y0 + step * n
    for k in range(n + 1):
        for w, col in ((3.2, INK), (1.3, (170, 180, 194))):
            c.line([(x0 + k * step, y0 - 6), (x0 + k * step, y1 + 6)], rgba(col), w)
    for k in range(n + 1):
        for w, col in ((3.2, INK), (1.3, (170, 180, 194))):
            c.line([(x0 - 6, y0 + k * step), (x1 + 6, y0 + k * step)], rgba(col), w)
    for k in range(n + 1):
        for j in range(n + 1):
            c.circle(x0 + k * step, y0 + j * step, 2.2, fill=rgba(INK))
    f = 15
    ext(c, (x0, y0 - 8), (x0, 28), 0.7); ext(c, (x1, y0 - 8), (x1, 28), 0.7)
    c.dim((x0, 34), (x1, 34), width=1.0, head=7); c.label((x0 + x1) / 2, 34, "L", f)
    ext(c, (x0 - 8, y0), (18, y0), 0.7); ext(c, (x0 - 8, y1), (18, y1), 0.7)
    c.dim((24, y0), (24, y1), width=1.0, head=7); c.label(24, (y0 + y1) / 2, "b", f)
    ext(c, (x0 + 2 * step, y1 + 8), (x0 + 2 * step, y1 + 30), 0.7)
    ext(c, (x0 + 3 * step, y1 + 8), (x0 + 3 * step, y1 + 30), 0.7)
    c.dim((x0 + 2 * step, y1 + 24), (x0 + 3 * step, y1 + 24), width=1.0, head=6)
    c.label(x0 + 2.5 * step, y1 + 40, "n1", f, bg=None)
    ext(c, (x1 + 8, y0 + 3 * step), (x1 + 26, y0 + 3 * step), 0.7)
    ext(c, (x1 + 8, y0 + 4 * step), (x1 + 26, y0 + 4 * step), 0.7)
    c.dim((x1 + 18, y0 + 3 * step), (x1 + 18, y0 + 4 * step), width=1.0, head=6)
    c.label(x1 + 19, y0 + 2.3 * step, "n2", f, bg=None)
    wx, wy = x0 + 5 * step, y0 + 5.5 * step
    c.dim((wx - 14, wy), (wx - 1.6, wy), width=1.0, ends=(False, True), head=5)
    c.dim((wx + 14, wy), (wx + 1.6, wy), width=1.0, ends=(False, True), head=5)
    c.label(wx + 12, wy - 8, "d", f)
    caption(c, "W:Lxbxn1xn2xd", 328, 21)
    return c.finish()


def sketch_i():
    c = Canvas(284, 315, bg=rgba(WHITE))
    xl, xr, top, bot, tf, s = 30, 112, 44, 232, 10, 8
    xc = (xl + xr) / 2
    section(c, h_profile(xl, top, xr - xl, bot - top, tf, s), 1.3)
    f = 14
    ext(c, (xl - 3, top), (8, top), 0.7); ext(c, (xl - 3, bot), (8, bot), 0.7)
    c.dim((14, top), (14, bot), width=1.0, head=6); c.label(14, (top + bot) / 2, "h1", f)
    ext(c, (xl, top - 3), (xl, 20), 0.7); ext(c, (xr, top - 3), (xr, 20), 0.7)
    c.dim((xl, 26), (xr, 26), width=1.0, head=6); c.label(xc, 26, "b1", f)
    ext(c, (xl, bot + 3), (xl, 258), 0.7); ext(c, (xr, bot + 3), (xr, 258), 0.7)
    c.dim((xl, 252), (xr, 252), width=1.0, head=6); c.label(xc, 252, "b2", f)
    c.dim((xc - s / 2 - 16, 138), (xc - s / 2, 138), width=1.0, ends=(False, True), head=6)
    c.dim((xc + s / 2 + 16, 138), (xc + s / 2, 138), width=1.0, ends=(False, True), head=6)
    c.label(xc + 22, 126, "s", f, bg=None)
    for yy, sign, name in ((top, 1, "t1"), (bot, -1, "t2")):
        ext(c, (xr + 3, yy), (126, yy), 0.7); ext(c, (xr + 3, yy + sign * tf), (126, yy + sign * tf), 0.7)
        c.dim((121, yy - sign * 12), (121, yy), width=1.0, ends=(False, True), head=5)
        c.dim((121, yy + sign * (tf + 12)), (121, yy + sign * tf), width=1.0, ends=(False, True), head=5)
        c.label(131, yy + sign * (tf + 20), name, f, bg=None)
    # tapered member in elevation: straight top flange, sloped bottom flange
    ex0, ex1, ey0, ey_l, ey_r = 156, 264, top, bot, 176
    c.poly([(ex0, ey0), (ex1, ey0), (ex1, ey_r), (ex0, ey_l)], fill=rgba(SECTION_FILL),
           outline=rgba(INK), width=1.3)
    c.line([(ex0, ey0 + tf), (ex1, ey0 + tf)], rgba(INK), 1.0)
    c.line([(ex0, ey_l - tf), (ex1, ey_r - tf)], rgba(INK), 1.0)
    ext(c, (ex0 - 3, ey0), (144, ey0), 0.7); ext(c, (ex0 - 3, ey_l), (144, ey_l), 0.7)
    c.dim((148, ey0), (148, ey_l), width=1.0, head=6); c.label(148, (ey0 + ey_l) / 2 + 14, "h1", f)
    ext(c, (ex1 + 3, ey0), (280, ey0), 0.7); ext(c, (ex1 + 3, ey_r), (280, ey_r), 0.7)
    c.dim((274, ey0), (274, ey_r), width=1.0, head=6); c.label(274, (ey0 + ey_r) / 2, "h2", f)
    ext(c, (ex0, ey0 - 3), (ex0, 20), 0.7); ext(c, (ex1, ey0 - 3), (ex1, 20), 0.7)
    c.dim((ex0, 26), (ex1, 26), width=1.0, head=6); c.label((ex0 + ex1) / 2, 26, "L", f)
    caption(c, "HB:h1xh2xbxsxtxL", 290, 20)
    return c.finish()


def make_sketches():
    for name, fn in (("sketch_h.png", sketch_h), ("sketch_l.png", sketch_l), ("sketch_w.png", sketch_w),
                     ("sketch_i.png", sketch_i), ("sketch_b.png", sketch_b), ("sketch_x.png", sketch_x),
                     ("sketch_o.png", sketch_o), ("sketch_d.png", sketch_d)):
        save_png(fn(), name, opaque=True)


def make_welcome():
    c = Canvas(70, 115, bg=rgba(WHITE))
    c.rrect((17, 8, 53, 44), 8, fill=rgba((10, 92, 104)))
    c.gradient((17.5, 8.5, 52.5, 43.5), rgba((34, 168, 170)), rgba((10, 92, 104)), 7.5)
    c.poly(h_profile(24, 15, 22, 22, 5, 5), fill=rgba(WHITE))
    c.text(35, 61, "欢迎", 15, rgba(INK), CJK_FONT, stroke=0.3)
    c.text(35, 80, "使用", 15, rgba(INK), CJK_FONT, stroke=0.3)
    c.line([(14, 93), (56, 93)], rgba((34, 168, 170)), 0.8)
    c.fit_text(35, 103, "Kelvorin", 10, rgba((10, 92, 104)), LATIN_NARROW_BOLD, 62)
    save_png(c.finish(), "welcome.png", opaque=True)


# ----------------------------------------------------------- family pictures

FAMILY_GROUND = (249, 251, 252)


def signed_area(pts):
    return sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
               for i in range(len(pts))) / 2


def extrude(c, prof, d, top=STEEL_TOP, front=STEEL_FRONT, side=STEEL_SIDE, edge=STEEL_EDGE,
            width=0.9, front_fill=None):
    """Draws a prism seen obliquely: the visible side faces, then the front face."""
    sign = 1 if signed_area(prof) > 0 else -1
    faces = []
    for i in range(len(prof)):
        p, q = prof[i], prof[(i + 1) % len(prof)]
        ex, ey = q[0] - p[0], q[1] - p[1]
        length = math.hypot(ex, ey) or 1
        nx, ny = sign * ey / length, -sign * ex / length
        if nx * d[0] + ny * d[1] <= 1e-9:
            continue
        mid = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        lit = max(0.0, -ny) * 0.9 + max(0.0, -nx) * 0.4
        quad = [p, q, (q[0] + d[0], q[1] + d[1]), (p[0] + d[0], p[1] + d[1])]
        faces.append((mid[0] * d[0] + mid[1] * d[1], quad, mix(side, top, min(1.0, lit))))
    for _, quad, colour in sorted(faces, key=lambda f: f[0]):
        c.poly(quad, fill=rgba(colour), outline=rgba(edge), width=width)
    if front_fill is None:
        c.poly_gradient(prof, rgba(mix(front, WHITE, 0.25)), rgba(shade(front, 0.88)))
    else:
        c.poly(prof, fill=rgba(front_fill))
    c.poly(prof, outline=rgba(edge), width=width)


def family_canvas(w=128, h=128):
    c = Canvas(w, h, bg=rgba(FAMILY_GROUND))
    c.rect((0.5, 0.5, w - 0.5, h - 0.5), outline=rgba((214, 222, 230)), width=1.0)
    return c


def shadow(c, pts):
    c.poly([(x + 3, y + 4) for x, y in pts], fill=(40, 50, 70, 28))


D = (28, -20)


def family_prism(prof, d=D):
    c = family_canvas()
    shadow(c, prof)
    extrude(c, prof, d)
    return c.finish()


def family_tube():
    c = family_canvas()
    o = [(24, 46), (84, 46), (84, 106), (24, 106)]
    i = [(31, 53), (77, 53), (77, 99), (31, 99)]
    shadow(c, o)
    extrude(c, o, D)
    inner = c.sub()
    inner.rect((31, 53, 77, 99), fill=rgba((70, 82, 98)))
    inner.poly([(31, 99), (77, 99), (77 + D[0], 99 + D[1]), (31 + D[0], 99 + D[1])], fill=rgba((128, 142, 160)))
    inner.poly([(31, 53), (31, 99), (31 + D[0], 99 + D[1]), (31 + D[0], 53 + D[1])], fill=rgba((100, 114, 132)))
    c.composite_clipped(inner, lambda d: d.polygon(c.pts(i), fill=255))
    c.poly(i, outline=rgba(STEEL_EDGE), width=0.9)
    return c.finish()


def family_pipe():
    c = family_canvas()
    cx, cy, R, r = 50, 78, 30, 23
    ln = math.hypot(*D)
    nx, ny = -D[1] / ln * R, D[0] / ln * R
    c.circle(cx + D[0] + 3, cy + D[1] + 4, R, fill=(40, 50, 70, 28))
    c.circle(cx + D[0], cy + D[1], R, fill=rgba(STEEL_SIDE), outline=rgba(STEEL_EDGE), width=0.9)
    band = [(cx + nx, cy + ny), (cx + D[0] + nx, cy + D[1] + ny), (cx + D[0] - nx, cy + D[1] - ny),
            (cx - nx, cy - ny)]
    c.poly_gradient(band, rgba(STEEL_TOP), rgba(STEEL_SIDE), horizontal=True)
    c.line([band[0], band[1]], rgba(STEEL_EDGE), 0.9)
    c.line([band[2], band[3]], rgba(STEEL_EDGE), 0.9)
    c.circle(cx, cy, R, fill=rgba(STEEL_FRONT), outline=rgba(STEEL_EDGE), width=0.9)
    inner = c.sub()
    inner.circle(cx, cy, r, fill=rgba((70, 82, 98)))
    inner.circle(cx + D[0], cy + D[1], r, fill=rgba(FAMILY_GROUND))
    c.composite_clipped(inner, lambda d: d.ellipse(c.box((cx - r, cy - r, cx + r, cy + r)), fill=255))
    c.circle(cx, cy, r, outline=rgba(STEEL_EDGE), width=0.9)
    return c.finish()


def family_mesh():
    c = family_canvas()
    sheet = (14, 24, 114, 104)
    layer = c.sub()
    for j in range(-1, 7):
        for i in range(-1, 6):
            x = 14 + i * 24 + (12 if j % 2 else 0)
            y = 24 + j * 14
            diamond = [(x, y - 14), (x + 12, y), (x, y + 14), (x - 12, y)]
            layer.closed(diamond, rgba(STEEL_EDGE), 4.6)
    for j in range(-1, 7):
        for i in range(-1, 6):
            x = 14 + i * 24 + (12 if j % 2 else 0)
            y = 24 + j * 14
            diamond = [(x, y - 14), (x + 12, y), (x, y + 14), (x - 12, y)]
            layer.closed(diamond, rgba(STEEL_TOP), 2.4)
    c.rect((sheet[0] + 3, sheet[1] + 4, sheet[2] + 3, sheet[3] + 4), fill=(40, 50, 70, 28))
    c.composite_clipped(layer, lambda d: d.rectangle(c.box(sheet), fill=255))
    c.rect(sheet, outline=rgba(STEEL_EDGE), width=2.4)
    c.rect((sheet[0] + 1.2, sheet[1] + 1.2, sheet[2] - 1.2, sheet[3] - 1.2), outline=rgba(STEEL_FRONT), width=1.0)
    return c.finish()


def hex_nut(c, x0, x1, y0, y1):
    h = y1 - y0
    c.poly_gradient([(x0, y0 + h * 0.25), (x1, y0 + h * 0.25), (x1, y0 + h * 0.75), (x0, y0 + h * 0.75)],
                    rgba(STEEL_TOP), rgba(STEEL_FRONT))
    c.poly_gradient([(x0, y0 + 2), (x1, y0 + 2), (x1, y0 + h * 0.25), (x0, y0 + h * 0.25)],
                    rgba(STEEL_FRONT), rgba(mix(STEEL_FRONT, STEEL_TOP, 0.5)))
    c.poly_gradient([(x0, y0 + h * 0.75), (x1, y0 + h * 0.75), (x1, y1 - 2), (x0, y1 - 2)],
                    rgba(STEEL_FRONT), rgba(STEEL_SIDE))
    c.rrect((x0, y0, x1, y1), 2.5, outline=rgba(STEEL_EDGE), width=0.9)
    c.line([(x0, y0 + h * 0.25), (x1, y0 + h * 0.25)], rgba(STEEL_EDGE), 0.7)
    c.line([(x0, y0 + h * 0.75), (x1, y0 + h * 0.75)], rgba(STEEL_EDGE), 0.7)


def family_bolt():
    c = family_canvas()
    c.rrect((16, 44, 117, 92), 4, fill=(40, 50, 70, 24))
    shank = [(34, 53), (108, 53), (114, 58), (114, 78), (108, 83), (34, 83)]
    c.poly_gradient(shank, rgba(STEEL_FRONT), rgba(STEEL_SIDE))
    c.poly_gradient([(34, 56), (112, 56), (112, 66), (34, 66)], rgba(STEEL_TOP), rgba(STEEL_FRONT))
    for x in range(60, 110, 5):
        c.line([(x, 53.5), (x + 4, 82.5)], rgba(STEEL_EDGE, 200), 0.8)
    c.poly(shank, outline=rgba(STEEL_EDGE), width=0.9)
    hex_nut(c, 12, 34, 36, 100)
    c.rect((70, 40, 74, 96), fill=rgba(STEEL_FRONT), outline=rgba(STEEL_EDGE), width=0.8)
    hex_nut(c, 74, 94, 38, 98)
    return c.finish()


def family_checker():
    c = family_canvas()
    p0, p1, p3 = (10, 88), (84, 88), (40, 42)
    p2 = (p1[0] + p3[0] - p0[0], p1[1] + p3[1] - p0[1])
    t = 8
    c.poly([(x + 3, y + 4) for x, y in (p0, p1, p2, p3)] + [], fill=(40, 50, 70, 28))
    c.poly([p0, p1, (p1[0], p1[1] + t), (p0[0], p0[1] + t)], fill=rgba(STEEL_FRONT), outline=rgba(STEEL_EDGE), width=0.9)
    c.poly([p1, p2, (p2[0], p2[1] + t), (p1[0], p1[1] + t)], fill=rgba(STEEL_SIDE), outline=rgba(STEEL_EDGE), width=0.9)
    c.poly_gradient([p0, p1, p2, p3], rgba(STEEL_TOP), rgba(mix(STEEL_TOP, STEEL_FRONT, 0.6)))
    c.poly([p0, p1, p2, p3], outline=rgba(STEEL_EDGE), width=0.9)

    def at(u, v):
        return (p0[0] + u * (p1[0] - p0[0]) + v * (p3[0] - p0[0]),
                p0[1] + u * (p1[1] - p0[1]) + v * (p3[1] - p0[1]))

    for j in range(6):
        for i in range(6):
            u, v = (i + 0.5) / 6, (j + 0.5) / 6
            du = 0.045 if (i + j) % 2 else -0.045
            a, b = at(u - du, v - 0.05), at(u + du, v + 0.05)
            c.line([(a[0] + 0.6, a[1] + 0.8), (b[0] + 0.6, b[1] + 0.8)], rgba(STEEL_SIDE), 3.2)
            c.line([a, b], rgba(WHITE, 235), 2.0)
    return c.finish()


def family_rebar():
    c = family_canvas(75, 72)
    a, b = (12, 58), (66, 14)
    ang = math.atan2(b[1] - a[1], b[0] - a[0])
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    r = 8
    body = [(a[0] + nx * r, a[1] + ny * r), (b[0] + nx * r, b[1] + ny * r),
            (b[0] - nx * r, b[1] - ny * r), (a[0] - nx * r, a[1] - ny * r)]
    c.poly([(x + 2, y + 3) for x, y in body], fill=(40, 50, 70, 30))
    c.poly(body, fill=rgba(STEEL_FRONT))
    c.poly([(a[0] - nx * r * 0.1, a[1] - ny * r * 0.1), (b[0] - nx * r * 0.1, b[1] - ny * r * 0.1),
            (b[0] - nx * r * 0.7, b[1] - ny * r * 0.7), (a[0] - nx * r * 0.7, a[1] - ny * r * 0.7)],
           fill=rgba(STEEL_TOP))
    c.poly([(a[0] + nx * r * 0.5, a[1] + ny * r * 0.5), (b[0] + nx * r * 0.5, b[1] + ny * r * 0.5),
            (b[0] + nx * r, b[1] + ny * r), (a[0] + nx * r, a[1] + ny * r)], fill=rgba(STEEL_SIDE))
    steps = 9
    for k in range(1, steps):
        t = k / steps
        cx, cy = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        p = (cx + nx * (r + 1.2) - ux * 2.2, cy + ny * (r + 1.2) - uy * 2.2)
        q = (cx - nx * (r + 1.2) + ux * 2.2, cy - ny * (r + 1.2) + uy * 2.2)
        c.line([p, q], rgba(STEEL_EDGE), 1.6)
        c.line([(p[0] - ux * 0.6, p[1] - uy * 0.6), (q[0] - ux * 0.6, q[1] - uy * 0.6)], rgba(STEEL_TOP), 0.6)
    c.line([(a[0] + nx * r, a[1] + ny * r), (b[0] + nx * r, b[1] + ny * r)], rgba(STEEL_EDGE), 0.8)
    c.line([(a[0] - nx * r, a[1] - ny * r), (b[0] - nx * r, b[1] - ny * r)], rgba(STEEL_EDGE), 0.8)
    c.circle(a[0], a[1], r, fill=rgba(mix(STEEL_FRONT, STEEL_TOP, 0.4)), outline=rgba(STEEL_EDGE), width=0.8)
    c.circle(b[0], b[1], r, fill=rgba(STEEL_SIDE), outline=rgba(STEEL_EDGE), width=0.8)
    c.circle(b[0], b[1], r * 0.55, outline=rgba(STEEL_EDGE, 120), width=0.5)
    return c.finish()


RAIL = [(40, 34), (72, 34), (75, 37), (75, 48), (70, 52), (61, 57), (61, 84), (70, 90), (91, 96),
        (91, 104), (21, 104), (21, 96), (42, 90), (51, 84), (51, 57), (42, 52), (37, 48), (37, 37)]


def make_families():
    save_png(family_prism(h_profile(18, 42, 66, 66, 9, 8)), "family_h.png", opaque=True)
    i_beam = [(29, 36), (75, 36), (75, 43), (55.5, 48), (55.5, 100), (75, 105), (75, 112), (29, 112),
              (29, 105), (48.5, 100), (48.5, 48), (29, 43)]
    family_prism(i_beam).convert("RGB").save(OUT / "family_i.bmp", format="BMP")
    save_png(family_prism([(28, 34), (39, 34), (39, 97), (98, 97), (98, 108), (28, 108)]), "family_angle.png", opaque=True)
    save_png(family_prism([(18, 40), (90, 40), (90, 50), (59, 50), (59, 108), (49, 108), (49, 50), (18, 50)]),
             "family_t.png", opaque=True)
    save_png(family_tube(), "family_tube.png", opaque=True)
    save_png(family_prism([(x, y + 4) for x, y in RAIL]), "family_rail.png", opaque=True)
    save_png(family_prism([(30, 38), (84, 38), (84, 46), (40, 49), (40, 97), (84, 100), (84, 108), (30, 108)]),
             "family_channel.png", opaque=True)
    save_png(family_pipe(), "family_pipe.png", opaque=True)
    save_png(family_mesh(), "family_mesh.png", opaque=True)
    save_png(family_bolt(), "family_bolt.png", opaque=True)
    save_png(family_checker(), "family_checker.png", opaque=True)
    save_png(family_rebar(), "family_rebar.png", opaque=True)


# ------------------------------------------------------------ rail drawing

def make_rail():
    c = Canvas(487, 213, bg=rgba(WHITE))
    k, cx, top = 2.3, 132, 26
    prof = [(cx + (x - 56) * k, top + (y - 34) * k) for x, y in RAIL]
    c.poly(prof, fill=rgba((236, 240, 245)))
    c.hatch(lambda d: d.polygon(c.pts(prof), fill=255), 5, rgba(INK, 150), 0.45)
    c.poly(prof, outline=rgba(INK), width=1.3)
    c.line([(cx, top - 8), (cx, top + 70 * k + 6)], rgba(INK, 160), 0.5)
    bot = top + 70 * k
    head_l, head_r = cx - 19 * k, cx + 19 * k
    base_l, base_r = cx - 35 * k, cx + 35 * k
    web_l, web_r = cx - 5 * k, cx + 5 * k
    f = 15
    ext(c, (head_l - 3, top), (22, top), 0.7); ext(c, (base_l - 3, bot), (22, bot), 0.7)
    c.dim((28, top), (28, bot), width=1.0, head=7); c.label(28, (top + bot) / 2, "A", f, path=LATIN_BOLD)
    ext(c, (base_l, bot + 3), (base_l, 210), 0.7); ext(c, (base_r, bot + 3), (base_r, 210), 0.7)
    c.dim((base_l, 202), (base_r, 202), width=1.0, head=7); c.label(cx + 40, 202, "B", f, path=LATIN_BOLD)
    ext(c, (head_l, top - 3), (head_l, 4), 0.7); ext(c, (head_r, top - 3), (head_r, 4), 0.7)
    c.dim((head_l, 11), (head_r, 11), width=1.0, head=7); c.label(cx + 22, 11, "C", f, path=LATIN_BOLD)
    y = top + 36 * k
    c.dim((web_l - 22, y), (web_l, y), width=1.0, ends=(False, True), head=7)
    c.dim((web_r + 22, y), (web_r, y), width=1.0, ends=(False, True), head=7)
    c.label(web_r + 32, y, "D", f, path=LATIN_BOLD, bg=None)
    # the same rail in perspective
    k2, x2, y2, d = 1.25, 300, 112, (150, -86)
    prof2 = [(x2 + (x - 56) * k2, y2 + (y - 34) * k2) for x, y in RAIL]
    extrude(c, prof2, d, top=(250, 251, 253), front=(236, 240, 245), side=(212, 219, 228), edge=INK,
            width=1.1, front_fill=(236, 240, 245))
    c.hatch(lambda dr: dr.polygon(c.pts(prof2), fill=255), 4, rgba(INK, 130), 0.4)
    c.poly(prof2, outline=rgba(INK), width=1.1)
    c.finish().convert("RGB").save(OUT / "rail.jpg", format="JPEG", quality=92, optimize=True)


# ---------------------------------------------------------- quantity tiles

TILE_GROUND = ((82, 52, 34), (52, 31, 19))
TILE_ORANGE = (255, 150, 36)


def icon_ruler(c, col):
    c.rrect((30, 10, 66, 24), 1.5, outline=col, width=1.4)
    for i in range(11):
        x = 33 + i * 3
        c.line([(x, 10), (x, 14.5 if i % 5 else 17.5)], col, 0.9)


def icon_area(c, col):
    c.hatch(lambda d: d.rectangle(c.box((39, 7, 57, 25)), fill=255), 3.4, col, 0.9)
    c.rect((39, 7, 57, 25), outline=col, width=1.5)


def icon_balance(c, col):
    c.line([(48, 7), (48, 25)], col, 1.5)
    c.line([(42, 26), (54, 26)], col, 1.8)
    c.line([(34, 10), (62, 10)], col, 1.5)
    c.circle(48, 7.5, 1.6, fill=col)
    for x in (34, 62):
        c.line([(x, 10), (x - 5, 19)], col, 0.9)
        c.line([(x, 10), (x + 5, 19)], col, 0.9)
        c.arc(x, 18, 5.5, 0, 180, col, 1.5)
        c.line([(x - 5.5, 18.6), (x + 5.5, 18.6)], col, 1.0)


def icon_cube(c, col):
    f = [(38, 12), (52, 12), (52, 26), (38, 26)]
    c.poly(f, outline=col, width=1.4)
    c.line([(38, 12), (44, 6), (58, 6), (52, 12)], col, 1.4)
    c.line([(58, 6), (58, 20), (52, 26)], col, 1.4)


def icon_thermometer(c, col):
    c.rrect((45, 5, 51, 22), 3, outline=col, width=1.4)
    c.circle(48, 23, 4.4, fill=col)
    c.line([(48, 12), (48, 22)], col, 2.0)
    for y in (8, 11, 14, 17):
        c.line([(53, y), (56, y)], col, 0.9)


def icon_clock(c, col):
    c.circle(48, 16, 10, outline=col, width=1.5)
    for a in range(0, 360, 30):
        r0 = 7.6 if a % 90 else 6.6
        c.line([(48 + r0 * math.cos(math.radians(a)), 16 + r0 * math.sin(math.radians(a))),
                (48 + 8.8 * math.cos(math.radians(a)), 16 + 8.8 * math.sin(math.radians(a)))], col, 0.8)
    c.line([(48, 16), (48, 9.5)], col, 1.4)
    c.line([(48, 16), (53, 18.5)], col, 1.4)


def icon_speedometer(c, col):
    c.arc(48, 22, 13, 180, 360, col, 1.6)
    for a in range(180, 361, 30):
        c.line([(48 + 9.5 * math.cos(math.radians(a)), 22 + 9.5 * math.sin(math.radians(a))),
                (48 + 12 * math.cos(math.radians(a)), 22 + 12 * math.sin(math.radians(a)))], col, 0.9)
    c.line([(48, 22), (55, 13)], col, 1.6)
    c.circle(48, 22, 2.2, fill=col)
    c.line([(34.5, 22), (61.5, 22)], col, 1.0)


def icon_pressure(c, col):
    for x in (39, 48, 57):
        c.line([(x, 4), (x, 16)], col, 1.4)
        c.arrow_head((x, 19), (x, 15), col, 4.2)
    c.rect((33, 20, 63, 25), fill=col)


def icon_force(c, col):
    c.rect((49, 8, 63, 24), outline=col, width=1.5)
    for y in (12, 20):
        c.line([(31, y), (44, y)], col, 1.4)
        c.arrow_head((47.5, y), (43, y), col, 4.2)
    c.line([(46, 25.5), (66, 25.5)], col, 1.0)


def icon_energy(c, col):
    c.line([(34, 7), (58, 7)], col, 1.5)
    c.arrow_head((63, 7), (57, 7), col, 5)
    c.rrect((36, 12, 60, 21), 1.5, outline=col, width=1.5)
    c.circle(41, 23.5, 2.8, fill=col)
    c.circle(55, 23.5, 2.8, fill=col)


def icon_power(c, col):
    c.rrect((34, 9, 60, 25), 2.5, outline=col, width=1.5)
    c.rect((60, 13.5, 63, 20.5), fill=col)
    c.poly([(49, 10.5), (42, 18.5), (47, 18.5), (45, 24), (53, 15.5), (48, 15.5), (50.5, 10.5)], fill=col)


def icon_protractor(c, col):
    c.arc(48, 24, 14, 180, 360, col, 1.6)
    c.line([(33, 24), (63, 24)], col, 1.6)
    c.arc(48, 24, 5, 180, 360, col, 1.0)
    for a in range(195, 360, 15):
        c.line([(48 + 11 * math.cos(math.radians(a)), 24 + 11 * math.sin(math.radians(a))),
                (48 + 13.4 * math.cos(math.radians(a)), 24 + 13.4 * math.sin(math.radians(a)))], col, 0.8)
    c.line([(48, 24), (48 + 13 * math.cos(math.radians(300)), 24 + 13 * math.sin(math.radians(300)))], col, 1.2)


def icon_documents(c, col, ground):
    for x, y in ((36, 10), (40, 7), (44, 4)):
        c.rect((x, y, x + 16, y + 20), fill=rgba(ground), outline=col, width=1.3)
    for y in (9, 13, 17, 21):
        c.line([(47, y), (57, y)], col, 0.9)


def icon_fuel(c, col):
    c.rrect((37, 6, 52, 26), 2, outline=col, width=1.5)
    c.rect((40, 9, 49, 15), fill=col)
    c.line([(35, 26), (55, 26)], col, 1.6)
    c.line([(52, 12), (57, 12), (59, 15), (59, 22), (61, 24), (62, 22), (62, 10), (59, 7)], col, 1.3)


def icon_cooking(c, col):
    c.line([(39, 12), (39, 26)], col, 1.6)
    for x in (36.5, 39, 41.5):
        c.line([(x, 5), (x, 10)], col, 1.0)
    c.arc(39, 9, 2.5, 0, 180, col, 1.0)
    c.poly([(48, 5), (50.5, 7), (50.5, 16), (48.5, 16.5)], fill=col)
    c.line([(49, 16), (49, 26)], col, 1.6)
    c.ellipse((55, 5, 61, 13), fill=col)
    c.line([(58, 12), (58, 26)], col, 1.6)


def icon_tshirt(c, col):
    shirt = [(42, 5), (44.5, 7.5), (51.5, 7.5), (54, 5), (62, 9), (59, 15), (56, 13.5), (56, 26), (40, 26),
             (40, 13.5), (37, 15), (34, 9)]
    c.poly(shirt, outline=col, width=1.4)
    c.arc(48, 5.5, 3.6, 10, 170, col, 1.0)


TILES = [
    ("length", "长度", icon_ruler), ("area", "面积", icon_area), ("mass", "重量", icon_balance),
    ("volume", "体积", icon_cube), ("temperature", "温度", icon_thermometer), ("time", "时间", icon_clock),
    ("speed", "速度", icon_speedometer), ("pressure", "压强", icon_pressure), ("force", "力", icon_force),
    ("energy", "能量", icon_energy), ("power", "功率", icon_power), ("angle", "角度", icon_protractor),
    ("data", "数据", icon_documents), ("fuel", "油耗", icon_fuel), ("cooking", "烹饪", icon_cooking),
    ("sizes", "衣帽", icon_tshirt),
]


def tile(word, icon, col):
    c = Canvas(96, 48, bg=rgba(TILE_GROUND[1]))
    c.gradient((0, 0, 96, 48), rgba(TILE_GROUND[0]), rgba(TILE_GROUND[1]))
    c.rect((0.5, 0.5, 95.5, 47.5), outline=(255, 255, 255, 28), width=1.0)
    if icon is icon_documents:
        icon(c, rgba(col), mix(TILE_GROUND[0], TILE_GROUND[1], 0.3))
    else:
        icon(c, rgba(col))
    c.text(48, 38, word, 13, rgba(col), CJK_FONT, stroke=0.25)
    return c.finish()


def make_tiles():
    for stem, word, icon in TILES:
        save_png(tile(word, icon, WHITE), f"tile_{stem}.png", opaque=True)
        save_png(tile(word, icon, TILE_ORANGE), f"tile_{stem}_on.png", opaque=True)


# ------------------------------------------------------ foot measurement

# Rows 1 to 8 of the men's and women's shoe tables: 厘米, 中国, 欧码.
MEN_SHOES = [("24.5", "39", "38.5"), ("25", "40", "39"), ("25.5", "41", "40"), ("26", "42", "40.5"),
             ("26.5", "43", "41"), ("27", "44", "41.5"), ("27.5", "45", "42"), ("28", "46", "43")]
WOMEN_SHOES = [("22.5", "35", "35.5"), ("23", "36", "36"), ("23.5", "37", "36.5"), ("24", "38", "37"),
               ("24.5", "39", "38"), ("25", "40", "39"), ("25.5", "41", "39.5"), ("26", "42", "40")]


def catmull_rom(points, steps=10):
    out = []
    n = len(points)
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        for s in range(steps):
            t = s / steps
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t
                                    + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t * t
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t ** 3) for k in range(2)))
    return out


def make_foot():
    c = Canvas(395, 393, bg=rgba(WHITE))
    c.text(197, 16, "脚长、脚宽的测量方法", 16, rgba(INK), CJK_FONT, stroke=0.35)
    c.rect((52, 32, 196, 228), fill=rgba((246, 248, 250)), outline=rgba((200, 208, 218)), width=0.8)
    foot = catmull_rom([(118, 218), (98, 212), (90, 190), (92, 160), (88, 128), (80, 98), (78, 72),
                        (84, 56), (96, 52), (104, 60), (112, 72), (126, 76), (142, 80), (156, 90),
                        (160, 110), (156, 140), (148, 170), (144, 196), (136, 214)])
    c.poly(foot, fill=rgba((250, 226, 206)), outline=rgba((150, 96, 70)), width=1.4)
    toes = [(92, 42, 10.5), (112, 56, 6), (126, 64, 5.4), (139, 72, 5), (150, 82, 4.4)]
    for x, y, r in toes:
        c.ellipse((x - r * 0.8, y - r, x + r * 0.8, y + r), fill=rgba((250, 226, 206)),
                  outline=rgba((150, 96, 70)), width=1.2)
    toe_top, heel = 31.5, 218.5
    ext(c, (86, toe_top), (62, toe_top), 0.7); ext(c, (112, heel), (62, heel), 0.7)
    c.dim((68, toe_top), (68, heel), width=1.1, head=7)
    c.label(68, 128, "脚长", 14, path=CJK_FONT, bg=(246, 248, 250))
    ball = 104
    c.dim((79.5, ball), (160.5, ball), width=1.1, head=6)
    c.label(178, ball, "脚宽", 14, path=CJK_FONT, bg=None)
    steps = ["测量方法：", "1. 赤脚站在白纸上，", "    身体重心放在脚上；", "2. 用笔贴着脚沿画出", "    脚的轮廓；",
             "3. 脚跟到最长脚趾的", "    距离即为脚长；", "4. 脚掌最宽处的距离", "    即为脚宽；",
             "5. 两只脚都量，按较", "    大的一只选鞋码。"]
    for i, s in enumerate(steps):
        c.text(210, 44 + i * 17, s, 12.5, rgba(INK if i else DIM_BLUE), CJK_FONT, anchor="lm",
               stroke=0.3 if i == 0 else 0)
    y = 246
    for title, rows in (("男鞋", MEN_SHOES), ("女鞋", WOMEN_SHOES)):
        shoe_chart(c, y, title, rows)
        y += 74
    save_png(c.finish(), "foot_measure.png", opaque=True)


def shoe_chart(c, y, title, rows):
    x0, first, col, h = 4, 67, 40, 17
    head = (22, 86, 214)
    c.rect((x0, y, x0 + first, y + h), fill=rgba(head))
    c.text(x0 + first / 2, y + h / 2, f"{title}尺码", 12, rgba(WHITE), CJK_FONT, stroke=0.25)
    c.rect((x0 + first, y, x0 + first + col * 8, y + h), fill=rgba((226, 236, 250)))
    c.text(x0 + first + col * 4, y + h / 2, "脚长(厘米)对应的鞋码", 11.5, rgba(head), CJK_FONT)
    names = ["日本(JP)", "欧洲(EU)", "台湾(TW)"]
    for r, name in enumerate(names):
        ry = y + h * (r + 1)
        c.rect((x0, ry, x0 + first, ry + h), fill=rgba((238, 243, 250)))
        c.text(x0 + first / 2, ry + h / 2, name, 11.5, rgba(INK), CJK_FONT)
        for k, (cm, cn, eu) in enumerate(rows):
            value = (cm, eu, cn)[r]
            c.text(x0 + first + col * (k + 0.5), ry + h / 2, value, 11, rgba(INK), LATIN_NARROW)
    grid = rgba((150, 166, 190))
    for r in range(5):
        c.line([(x0, y + r * h), (x0 + first + col * 8, y + r * h)], grid, 0.6)
    for k in range(9):
        x = x0 + first + col * k
        c.line([(x, y + h if k else y), (x, y + 4 * h)], grid, 0.6)
    c.line([(x0, y), (x0, y + 4 * h)], grid, 0.6)
    c.line([(x0 + first + col * 8, y), (x0 + first + col * 8, y + 4 * h)], grid, 0.6)


def main():
    OUT.mkdir(exist_ok=True)
    make_keys()
    make_sounds()
    make_solid_faces()
    make_speaker()
    make_icons()
    make_themes()
    make_sketches()
    make_welcome()
    make_families()
    make_rail()
    make_tiles()
    make_foot()


if __name__ == "__main__":
    main()
