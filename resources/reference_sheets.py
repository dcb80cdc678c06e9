#!/usr/bin/python3
"""Draws the two reference sheets of page "风震" into generated/.

Run it after changing reference_sheets.json: ./reference_sheets.py (Python 3 with
PIL and the WenQuanYi Micro Hei font). The tables, their notes and the codes they
come from are all in the JSON file; this script only lays them out and rules them.
The output is committed; the build only embeds it.
"""

import json
import re
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
DATA = HERE / "reference_sheets.json"
OUT = HERE / "generated"
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

INK = (0, 0, 0)
HEADER_FILL = (236, 236, 236)
WHITE = (255, 255, 255)

_fonts = {}


def font(px):
    px = max(1, round(px))
    if px not in _fonts:
        _fonts[px] = ImageFont.truetype(CJK_FONT, px)
    return _fonts[px]


def text_width(text, f):
    return f.getlength(text)


def wrap(text, f, width):
    """Breaks a line anywhere between characters, keeping runs of digits and Latin letters whole."""
    lines = []
    for paragraph in text.split("\n"):
        tokens = re.findall(r"[0-9A-Za-z.~～≤><=\-]+|.", paragraph) or [""]
        line = ""
        for token in tokens:
            if line and text_width(line + token, f) > width:
                lines.append(line)
                line = token.lstrip() if token.isspace() else token
            else:
                line += token
        lines.append(line)
    return lines


def check_grid(table):
    """Every position of the grid is covered by exactly one cell."""
    columns = len(table["columns"])
    rows = max(r + rs for r, _, rs, _, _ in table["cells"])
    covered = {}
    for r, c, rs, cs, text in table["cells"]:
        if c + cs > columns:
            sys.exit(f"{table['caption']}: cell {text!r} at ({r}, {c}) runs past the last column")
        for y in range(r, r + rs):
            for x in range(c, c + cs):
                if (y, x) in covered:
                    sys.exit(f"{table['caption']}: ({y}, {x}) covered by {covered[(y, x)]!r} and {text!r}")
                covered[(y, x)] = text
    missing = [(y, x) for y in range(rows) for x in range(columns) if (y, x) not in covered]
    if missing:
        sys.exit(f"{table['caption']}: positions {missing} have no cell")
    return rows


class Sheet:
    def __init__(self, spec):
        self.spec = spec
        self.width, self.height = spec["size"]
        self.margin = spec["margin"]
        self.size = spec["font"]
        self.image = Image.new("RGB", (self.width, self.height), WHITE)
        self.draw = ImageDraw.Draw(self.image)
        # Rules and strokes stay thick enough to survive the sheet being shrunk into its window.
        self.line = spec["line"]
        self.stroke = spec["stroke"]

    def centred_text(self, box, text, f):
        left, top, right, bottom = box
        lines = wrap(text, f, right - left - self.size * 0.5)
        step = round(f.size * 1.3)
        y = (top + bottom) / 2 - step * len(lines) / 2
        for line in lines:
            x = (left + right) / 2 - text_width(line, f) / 2
            self.draw.text((x, y + step / 2), line, font=f, fill=INK, anchor="lm",
                           stroke_width=self.stroke, stroke_fill=INK)
            y += step

    def table_height(self, table):
        return check_grid(table) * table["row_height"]

    def notes_lines(self, notes, width):
        """Each note as (indent, text) lines, continuation lines hanging under the note's own text."""
        f = font(self.size * 0.85)
        lead = text_width("注：", f)
        out = []
        for note in notes:
            marked = note.startswith("注：")
            body = note[2:] if marked else note
            number = re.match(r"\d+\s+", body)
            hang = lead + (text_width(number.group(0), f) if number else 0)
            for k, line in enumerate(wrap(body, f, width - hang)):
                if k == 0:
                    out.append((0, "注：" + line) if marked else (lead, line))
                else:
                    out.append((hang, line))
        return out

    def block_height(self, table, width):
        caption = round(self.size * 1.15 * 1.6)
        source = round(self.size * 0.8 * 1.6)
        notes = len(self.notes_lines(table["notes"], width)) * round(self.size * 0.85 * 1.55)
        return caption + source + self.table_height(table) + round(self.size * 0.5) + notes

    def rows(self):
        """Tables marked "beside" share the previous table's row, splitting its width."""
        rows = []
        for table in self.spec["tables"]:
            if table.get("beside") and rows:
                rows[-1].append(table)
            else:
                rows.append([table])
        gutter = self.margin
        laid_out = []
        for row in rows:
            width = (self.width - 2 * self.margin - gutter * (len(row) - 1)) // len(row)
            spans = [(self.margin + k * (width + gutter), self.margin + k * (width + gutter) + width)
                     for k in range(len(row))]
            height = max(self.block_height(t, width) for t in row)
            laid_out.append((row, spans, height))
        return laid_out

    def render(self):
        title_f = font(self.size * 1.7)
        title_h = round(self.size * 1.7 * 2.2)
        rows = self.rows()
        used = 2 * self.margin + title_h + sum(height for _, _, height in rows)
        if used > self.height:
            sys.exit(f"{self.spec['file']}: content needs {used} px, the sheet is {self.height} high")
        # What is left over goes between the tables and below the last one.
        gap = (self.height - used) // (len(rows) + 1)

        y = self.margin
        self.centred_text((0, y, self.width, y + title_h), self.spec["title"], title_f)
        y += title_h
        for tables, spans, height in rows:
            y += gap
            for table, (left, right) in zip(tables, spans):
                self.block(table, left, right, y)
            y += height
        return used

    def block(self, table, left, right, top):
        cap_f = font(self.size * 1.15)
        src_f = font(self.size * 0.8)
        cap_h = round(self.size * 1.15 * 1.6)
        self.centred_text((left, top, right, top + cap_h), table["caption"], cap_f)
        top += cap_h
        src_h = round(self.size * 0.8 * 1.6)
        source = table["source"]
        self.draw.text((right - text_width(source, src_f), top + src_h / 2), source, font=src_f, fill=INK,
                       anchor="lm", stroke_width=self.stroke, stroke_fill=INK)
        top += src_h

        weights = table["columns"]
        span = right - left
        edges = [left]
        acc = 0.0
        for w in weights:
            acc += w
            edges.append(left + round(span * acc / sum(weights)))
        row_h = table["row_height"]
        rows = check_grid(table)
        cell_f = font(self.size)
        for r, c, rs, cs, text in table["cells"]:
            box = (edges[c], top + r * row_h, edges[c + cs], top + (r + rs) * row_h)
            fill = HEADER_FILL if r < table["header_rows"] else WHITE
            self.draw.rectangle(box, fill=fill, outline=INK, width=self.line)
            if text:
                self.centred_text(box, text, cell_f)
        self.draw.rectangle((left, top, right, top + rows * row_h), outline=INK, width=self.line * 2)
        top += rows * row_h + round(self.size * 0.5)

        note_f = font(self.size * 0.85)
        step = round(self.size * 0.85 * 1.55)
        for indent, line in self.notes_lines(table["notes"], right - left):
            self.draw.text((left + indent, top + step / 2), line, font=note_f, fill=INK, anchor="lm",
                           stroke_width=self.stroke, stroke_fill=INK)
            top += step

    def save(self):
        image = self.image.convert(self.spec["mode"])
        image.save(OUT / self.spec["file"], optimize=True)


def main():
    spec = json.loads(DATA.read_text(encoding="utf-8"))
    for sheet_spec in spec["sheets"]:
        sheet = Sheet(sheet_spec)
        used = sheet.render()
        sheet.save()
        print(f"{sheet_spec['file']}: {sheet.width} x {sheet.height} {sheet_spec['mode']}, {used} px of content")


if __name__ == "__main__":
    main()
