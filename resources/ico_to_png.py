#!/usr/bin/env python3
"""Writes every image of an ICO file as a PNG into an icon-theme tree.

Usage: ico_to_png.py ICON.ico THEME_DIR NAME
gives THEME_DIR/<n>x<n>/apps/NAME.png for each size the ICO holds, so the
desktop shows the same pictures as the window. Standard library only: the
build machine has no PIL.
"""
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_entry_to_png(blob):
    """A 32-bit DIB entry (colour rows bottom-up, BGRA) as a PNG."""
    size, width, height2, _, bits = struct.unpack_from("<IiiHH", blob)
    if bits != 32:
        raise ValueError("only 32-bit ICO entries are read, not %d-bit" % bits)
    height = height2 // 2  # the AND mask doubles the height
    rows = []
    for y in range(height - 1, -1, -1):
        start = size + y * width * 4
        bgra = blob[start:start + width * 4]
        row = bytearray(len(bgra))
        row[0::4], row[1::4], row[2::4], row[3::4] = bgra[2::4], bgra[1::4], bgra[0::4], bgra[3::4]
        rows.append(bytes(row))
    return width, height, png(width, height, rows)


def main(ico_path, theme_dir, name):
    data = Path(ico_path).read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if reserved != 0 or kind != 1 or count == 0:
        raise ValueError("%s is not an icon file" % ico_path)
    for i in range(count):
        _, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        blob = data[offset:offset + length]
        if blob.startswith(b"\x89PNG"):
            width, height = struct.unpack_from(">II", blob, 16)
            out = blob
        else:
            width, height, out = bmp_entry_to_png(blob)
        folder = Path(theme_dir) / ("%dx%d" % (width, height)) / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / (name + ".png")).write_bytes(out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
