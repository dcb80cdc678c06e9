"""Reads an X window dump (xwd) of a 24- or 32-bit screen: pixels and PNG.
   xwd.py DUMP PNG                               the dump as a PNG
   xwd.py pngs DUMP...                           each dump as a PNG beside it, its name ending in .png
   xwd.py changed A B LEFT TOP RIGHT BOTTOM      share of the rectangle's pixels that differ in two dumps
   xwd.py steady A B                             exit 0 when two dumps are the same and not all black
   xwd.py lines DUMP                             how many lines of text the dump's left half shows"""
import struct
import sys
import zlib


class Dump:
    def __init__(self, path):
        data = open(path, "rb").read()
        fields = struct.unpack(">25I", data[:100])
        header_size = fields[0]
        self.width, self.height = fields[4], fields[5]
        self.lsb_first = fields[7] == 0
        self.bits_per_pixel = fields[11]
        self.bytes_per_line = fields[12]
        self.masks = fields[14:17]
        ncolors = fields[19]
        start = header_size + ncolors * 12
        self.pixels = data[start:start + self.bytes_per_line * self.height]
        if self.bits_per_pixel not in (24, 32):
            raise ValueError("expected 24 or 32 bits per pixel, got %d" % self.bits_per_pixel)

    def pixel(self, x, y):
        size = self.bits_per_pixel // 8
        offset = y * self.bytes_per_line + x * size
        value = int.from_bytes(self.pixels[offset:offset + size], "little" if self.lsb_first else "big")
        out = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            out.append((value & mask) >> shift)
        return tuple(out)

    def changed_share(self, other, left, top, right, bottom):
        """Share of the pixels in [left, right) x [top, bottom) that differ from other's; rows compared whole first."""
        size = self.bits_per_pixel // 8
        n = 0
        for y in range(top, bottom):
            start = y * self.bytes_per_line + left * size
            a = self.pixels[start:start + (right - left) * size]
            b = other.pixels[start:start + (right - left) * size]
            if a != b:
                n += sum(a[i:i + size] != b[i:i + size] for i in range(0, len(a), size))
        return n / max(1, (right - left) * (bottom - top))

    def lines(self):
        """Lines of text: bands of rows holding a dark pixel and a light one in the dump's left half, its frame's
        edge and a scroll bar left out. A dump all dark has none."""
        bands, in_band = 0, False
        for y in range(2, self.height - 2):
            shades = [sum(self.pixel(x, y)) for x in range(2, self.width // 2)]
            dark = any(s < 3 * 128 for s in shades) and any(s >= 3 * 224 for s in shades)
            bands += dark and not in_band
            in_band = dark
        return bands

    def channel_bytes(self):
        """Where each of red, green and blue lies in a pixel's bytes, when each is a whole byte; else None."""
        size = self.bits_per_pixel // 8
        where = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            if mask >> shift != 0xFF or shift % 8:
                return None
            where.append(shift // 8 if self.lsb_first else size - 1 - shift // 8)
        return where

    def save_png(self, path, box=None):
        left, top, width, height = box or (0, 0, self.width, self.height)
        size = self.bits_per_pixel // 8
        where = self.channel_bytes()
        rows = bytearray()
        for y in range(top, top + height):
            rows.append(0)
            if where:  # by slices of a row: pixel by pixel, a screen took seconds
                start = y * self.bytes_per_line + left * size
                line = self.pixels[start:start + width * size]
                rgb = bytearray(3 * width)
                for i, at in enumerate(where):
                    rgb[i::3] = line[at::size]
                rows.extend(rgb)
            else:
                for x in range(left, left + width):
                    rows.extend(self.pixel(x, y))
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
        open(path, "wb").write(png)


if __name__ == "__main__":
    if sys.argv[1] == "steady":
        a, b = Dump(sys.argv[2]), Dump(sys.argv[3])
        sys.exit(0 if (a.width, a.height, a.pixels) == (b.width, b.height, b.pixels) and any(a.pixels) else 1)
    if sys.argv[1] == "lines":
        print(Dump(sys.argv[2]).lines())
    elif sys.argv[1] == "changed":
        print("%.3f" % Dump(sys.argv[2]).changed_share(Dump(sys.argv[3]), *map(int, sys.argv[4:8])))
    elif sys.argv[1] == "pngs":
        for dump in sys.argv[2:]:
            Dump(dump).save_png(dump[:-len(".xwd")] + ".png" if dump.endswith(".xwd") else dump + ".png")
    else:
        Dump(sys.argv[1]).save_png(sys.argv[2])
