#!/usr/bin/env python3
"""Turns the course's lesson sources into Rich Text documents.

Usage: lessongen.py SOURCE_DIR OUTPUT_DIR

Every SOURCE_DIR/*.txt becomes OUTPUT_DIR/<same name>.rtf. A source is UTF-8 text
made of blocks separated by blank lines:

    = Caption            the lesson's caption, bold and large
    == Heading           a section heading, bold
    - item               a bulleted item
    1. item              a numbered item (numbers follow the order of the items)
    | a | b |            a table row; the first row of a table is its header
    ! pictures/x.png | Caption text
      What the picture shows and what to notice in it.
                         a picture from SOURCE_DIR, centred, with an optional caption;
                         its size on the page follows the density the PNG gives (96 dpi
                         unless it says otherwise), so a 192 dpi picture is shown at half
                         its pixel size and stays crisp on a 200 % screen. The indented
                         lines below it, required, describe it for those who cannot see
                         it: screen readers read them in place of the picture
    plain text           a paragraph; consecutive lines join into one

A line starting with two spaces continues the previous list item or picture description.
Inside any text **words** are set in bold and a tilde stands for a non-breaking space
(65~536, Рис.~1); the space before a dash and the one between Excel and its version number
are made non-breaking without one. Web addresses stay plain text: the reader detects them.
"""

import math
import re
import struct
import sys
from pathlib import Path

BODY_SIZE = 24  # half-points: 12 pt
TABLE_SIZE = 22
HEADING_SIZE = 28
CAPTION_SIZE = 32
TABLE_WIDTH = 7200  # twips: 480 pixels, as wide as the pictures, so it fits the lesson view too
CHAR_WIDTH = 120  # twips a table letter takes at most, bold included
CELL_GAP = 216  # twips of a cell's inner margins, twice \trgaph
LINE_LIMIT = 100
HEX_LINE = 128

HEADER = (
    r"{\rtf1\ansi\ansicpg1251\deff0\deflang1049"
    r"{\fonttbl{\f0\froman\fprq2\fcharset204 Times New Roman;}"
    r"{\f1\fswiss\fprq2\fcharset204 Arial;}}"
    "\r\n"
    "%s"
    r"{\info{\title %s}}"
    "\r\n"
    r"\paperw11906\paperh16838\margl1701\margr850\margt1134\margb1134"
    r"\viewkind4\uc1"
    "\r\n"
)


class SourceError(Exception):
    pass


def escape(text):
    """RTF text: ASCII as is, Cyrillic as cp1251 bytes, the rest as \\uN with '?'."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif 32 <= code < 127:
            out.append(ch)
        elif ch == "\t":
            out.append(r"\tab ")
        else:
            try:
                byte = ch.encode("cp1251")
            except UnicodeEncodeError:
                if code > 0xFFFF:
                    raise SourceError("character outside the 16-bit range: U+%X" % code)
                # \uN takes a signed 16-bit number
                out.append(r"\u%d?" % (code - 0x10000 if code > 0x7FFF else code))
            else:
                out.append(r"\'%02x" % byte[0])
    return "".join(out)


NBSP = "\u00a0"


VERSION = re.compile(r"\bExcel (?=\d)")


def typography(text):
    """Non-breaking spaces: the marked ones, the one that keeps a dash off a line's start and
    the one that keeps a version number with its program's name."""
    text = VERSION.sub("Excel" + NBSP, text.replace("~", NBSP))
    return text.replace(" \u2014", NBSP + "\u2014")


def inline(text):
    """Escaped text with **bold** spans."""
    parts = typography(text).split("**")
    if len(parts) % 2 == 0:
        raise SourceError("unbalanced ** in: " + text)
    out = []
    for i, part in enumerate(parts):
        if i % 2:
            out.append(r"{\b " + escape(part) + "}")
        else:
            out.append(escape(part))
    return "".join(out)


def wrap(head, body):
    """Breaks a long line after spaces of the body; readers ignore bare line ends."""
    rtf, keep = head + body, len(head)
    lines = []
    while len(rtf) > LINE_LIMIT:
        cut = rtf.rfind(" ", keep, LINE_LIMIT)
        if cut < keep:
            cut = rtf.find(" ", keep)
        keep = 1
        if cut < 0:
            break
        lines.append(rtf[: cut + 1])
        rtf = rtf[cut + 1 :]
    lines.append(rtf)
    return "\r\n".join(lines)


def paragraph(props, body, font=0, size=BODY_SIZE):
    head = r"\pard\plain%s\f%d\fs%d\lang1049 " % (props, font, size)
    return wrap(head, body + r"\par") + "\r\n"


def png_size(data, name):
    """Pixel width and height, and the twips one pixel takes: 15 (96 dpi) unless the
    picture's pHYs chunk gives another density."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SourceError("not a PNG picture: " + name)
    width, height = struct.unpack(">II", data[16:24])
    pixel = 15.0
    offset = 8
    while offset + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[offset : offset + 8])
        if kind == b"IDAT":
            break
        if kind == b"pHYs" and length == 9 and offset + 17 <= len(data):
            per_metre, _, unit = struct.unpack(">IIB", data[offset + 8 : offset + 17])
            # densities are whole dots per inch, stored rounded to pixels per metre
            dpi = round(per_metre * 0.0254)
            if unit == 1 and dpi:
                pixel = 1440 / dpi
        offset += 12 + length
    return width, height, pixel


def picture(source_dir, reference, description):
    name, _, caption = (s.strip() for s in reference.partition("|"))
    description = description.strip()
    if not description:
        raise SourceError("a picture needs a description: " + name)
    path = source_dir / name
    data = path.read_bytes()
    width, height, pixel = png_size(data, name)
    hexdata = data.hex()
    rows = [hexdata[i : i + HEX_LINE] for i in range(0, len(hexdata), HEX_LINE)]
    # the alternative text of an inline picture, where Word keeps it
    alt = wrap(r"{\*\picprop{\sp{\sn wzDescription}{\sv ", escape(typography(description)))
    # the goal size is the shown size; a picture drawn at 2x density keeps its place
    out = (
        r"\pard\plain\qc\sb120\sa60\keepn\f0\fs%d " % BODY_SIZE
        + r"{\pict"
        + alt
        + "}}}\r\n"
        + r"\pngblip\picw%d\pich%d" % (width, height)
        + r"\picwgoal%d\pichgoal%d" % (round(width * pixel), round(height * pixel))
        + "\r\n"
        + "\r\n".join(rows)
        + "}\\par\r\n"
    )
    if caption:
        out += paragraph(r"\qc\sa240\i", inline(caption))
    return out


def column_widths(rows):
    """Right edges of the columns: the width is shared by the square root of the longest text
    of each column, so short labels are not squeezed, and no column is narrower than its
    longest word, so words are never broken."""
    count = len(rows[0])
    longest = [math.sqrt(max(1, max(len(row[i]) for row in rows))) for i in range(count)]
    least = [
        CELL_GAP + CHAR_WIDTH * max(len(word) for row in rows for word in row[i].split() or [""])
        for i in range(count)
    ]
    if sum(least) > TABLE_WIDTH:
        raise SourceError("table too wide for the page: " + " | ".join(rows[0]))
    widths = {}
    while len(widths) < count:
        free = TABLE_WIDTH - sum(widths.values())
        rest = [i for i in range(count) if i not in widths]
        weight = sum(longest[i] for i in rest)
        narrow = [i for i in rest if free * longest[i] / weight < least[i]]
        if not narrow:
            widths.update((i, free * longest[i] / weight) for i in rest)
        widths.update((i, least[i]) for i in narrow)
    edges, edge = [], 0.0
    for i in range(count):
        edge += widths[i]
        edges.append(round(edge))
    edges[-1] = TABLE_WIDTH
    return edges


def table(rows):
    count = len(rows[0])
    if any(len(row) != count for row in rows):
        raise SourceError("table rows differ in length: " + " | ".join(rows[0]))
    border = r"\brdrs\brdrw10"
    borders = r"\clbrdrt%s\clbrdrl%s\clbrdrb%s\clbrdrr%s" % (border, border, border, border)
    cell_def = "".join("\r\n" + borders + r"\cellx%d" % edge for edge in column_widths(rows))
    cell_head = r"\pard\plain\intbl\sa40%s\f0\fs" + str(TABLE_SIZE) + r"\lang1049 "
    out = []
    for index, row in enumerate(rows):
        bold = r"\b" if index == 0 else ""
        line = r"\trowd\trgaph108\trleft0" + (r"\trhdr" if index == 0 else "") + cell_def + "\r\n"
        cells = "".join(wrap(cell_head % bold, inline(cell) + r"\cell") + "\r\n" for cell in row)
        out.append(line + cells + r"\row" + "\r\n")
    out.append(r"\pard\plain\sa120\f0\fs%d\par" % BODY_SIZE + "\r\n")
    return "".join(out)


BULLET_LIST = 1  # every bulleted block shares list 1; each numbered block has its own
BULLET = r"\'95"  # the bullet in code page 1251


def list_table(numbered_blocks):
    """List definitions: one bulleted, then one numbered per block so numbering restarts."""
    level = r"{\listlevel\levelnfc%d\leveljc0\levelstartat1\levelfollow0%s\fi-360\li720}"
    bullet = level % (23, r"{\leveltext\'01%s;}{\levelnumbers;}" % BULLET)
    number = level % (0, r"{\leveltext\'02\'00.;}{\levelnumbers\'01;}")
    lists = [r"{\list\listtemplateid1\listsimple%s\listid%d}" % (bullet, BULLET_LIST)]
    lists += [
        r"{\list\listtemplateid%d\listsimple%s\listid%d}" % (i, number, i)
        for i in range(BULLET_LIST + 1, BULLET_LIST + 1 + numbered_blocks)
    ]
    overrides = [
        r"{\listoverride\listid%d\listoverridecount0\ls%d}" % (i, i)
        for i in range(BULLET_LIST, BULLET_LIST + 1 + numbered_blocks)
    ]
    return (
        r"{\*\listtable" + "\r\n" + "\r\n".join(lists) + "}\r\n"
        r"{\*\listoverridetable" + "\r\n" + "\r\n".join(overrides) + "}\r\n"
    )


def list_items(list_id, labels, texts):
    """A list block; its last item keeps the space of an ordinary paragraph below it."""
    out = []
    for index, (label, text) in enumerate(zip(labels, texts)):
        after = 120 if index == len(texts) - 1 else 60
        props = r"\fi-360\li720\sa%d\tx720\ls%d\ilvl0" % (after, list_id)
        props += r"{\listtext\f0 %s\tab}" % label
        out.append(paragraph(props, inline(text)))
    return out


NUMBERED = re.compile(r"^\d+\.\s+")


def blocks(lines):
    """Groups source lines into blocks: (kind, payload)."""
    current = None
    for raw in lines:
        line = raw.rstrip()
        if not line:
            if current:
                yield current
            current = None
            continue
        if line.startswith("  ") and current and current[0] in ("bullet", "numbered", "picture"):
            current[1][-1] += " " + line.strip()
            continue
        if line.startswith("= ") or line.startswith("== "):
            if current:
                yield current
            current = None
            kind = {"=": "caption", "==": "heading"}[line.split(" ", 1)[0]]
            yield (kind, line.split(" ", 1)[1].strip())
            continue
        if line.startswith("! "):
            if current:
                yield current
            # the reference, then the description its indented lines make
            current = ("picture", [line[2:].strip(), ""])
            continue
        if line.startswith("- "):
            kind, text = "bullet", line[2:].strip()
        elif NUMBERED.match(line):
            kind, text = "numbered", NUMBERED.sub("", line)
        elif line.startswith("|"):
            kind, text = "table", [c.strip() for c in line.strip("|").split("|")]
        else:
            kind, text = "text", line.strip()
        if current and current[0] == kind:
            if kind == "text":
                current[1][-1] += " " + text
            else:
                current[1].append(text)
        else:
            if current:
                yield current
            current = (kind, [text])
    if current:
        yield current


def convert(source, source_dir):
    found = list(blocks(source.splitlines()))
    if not found or found[0][0] != "caption":
        raise SourceError("a lesson begins with its caption")
    if any(kind == "caption" for kind, _ in found[1:]):
        raise SourceError("a lesson has one caption")
    title = found[0][1]
    parts = []
    numbered = 0
    for kind, payload in found:
        if kind == "caption":
            parts.append(paragraph(r"\sa240\keepn\b", inline(payload), 1, CAPTION_SIZE))
        elif kind == "heading":
            parts.append(paragraph(r"\sb240\sa120\keepn\b", inline(payload), 1, HEADING_SIZE))
        elif kind == "picture":
            parts.append(picture(source_dir, *payload))
        elif kind == "table":
            parts.append(table(payload))
        elif kind == "bullet":
            parts.extend(list_items(BULLET_LIST, [BULLET] * len(payload), payload))
        elif kind == "numbered":
            numbered += 1
            labels = ["%d." % n for n in range(1, len(payload) + 1)]
            parts.extend(list_items(BULLET_LIST + numbered, labels, payload))
        else:
            parts.extend(paragraph(r"\sa120\qj", inline(text)) for text in payload)
    return HEADER % (list_table(numbered), escape(title)) + "".join(parts) + "}\r\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source_dir, output_dir = Path(argv[1]), Path(argv[2])
    sources = sorted(source_dir.glob("*.txt"))
    if not sources:
        sys.stderr.write("no lesson sources in %s\n" % source_dir)
        return 1
    output_dir.mkdir(parents=True, exist_ok=True)
    for path in sources:
        try:
            rtf = convert(path.read_text(encoding="utf-8"), source_dir)
        except (SourceError, OSError) as error:
            sys.stderr.write("%s: %s\n" % (path, error))
            return 1
        (output_dir / (path.stem + ".rtf")).write_bytes(rtf.encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
