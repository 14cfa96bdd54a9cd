"""Unit tests of tools/lessongen.py: escaping, structure and the errors it reports."""

import re
import struct
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import lessongen  # noqa: E402

# smallest valid PNG: 1 x 1 pixel
PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360000002000001e221bc330000000049454e44ae426082"
)


def with_density(png, width, height, per_metre, unit):
    """The PNG above claiming another pixel size and a pHYs chunk before its data."""
    header = png[:16] + struct.pack(">II", width, height) + png[24:29]
    header = header[:29] + struct.pack(">I", zlib.crc32(header[12:29])) + header[33:]
    body = b"pHYs" + struct.pack(">IIB", per_metre, per_metre, unit)
    chunk = struct.pack(">I", 9) + body + struct.pack(">I", zlib.crc32(body))
    return header + chunk + png[33:]


def convert(text, pictures=None):
    with tempfile.TemporaryDirectory() as folder:
        for name, data in (pictures or {}).items():
            (Path(folder) / name).write_bytes(data)
        return lessongen.convert(text, Path(folder))


class Escape(unittest.TestCase):
    def test_characters(self):
        cases = [
            ("abc", "abc"),
            ("{a\\b}", r"\{a\\b\}"),
            ("Яа", r"\'df\'e0"),
            ("«—»", r"\'ab\'97\'bb"),
            ("→", r"\u8594?"),
            ("\ufffd", r"\u-3?"),
            ("a\tb", r"a\tab b"),
        ]
        for text, rtf in cases:
            with self.subTest(text=text):
                self.assertEqual(lessongen.escape(text), rtf)

    def test_outside_16_bits_is_refused(self):
        with self.assertRaises(lessongen.SourceError):
            lessongen.escape("\U0001F600")

    def test_wrapping_only_adds_line_ends(self):
        head, body = r"\pard\plain\f0 ", " ".join([r"\'e0\'e1\'e2"] * 60)
        lines = lessongen.wrap(head, body).split("\r\n")
        self.assertGreater(len(lines), 5)
        self.assertEqual("".join(lines), head + body)
        self.assertTrue(all(line.endswith(" ") for line in lines[:-1]))

    def test_non_breaking_spaces(self):
        cases = [
            ("а — б", r"\'e0\'a0\'97 \'e1"),
            ("65~536", r"65\'a0536"),
            ("Рис.~1", r"\'d0\'e8\'f1.\'a01"),
            ("а~— б", r"\'e0\'a0\'97 \'e1"),
            ("**А** — б", r"{\b \'c0}\'a0\'97 \'e1"),
            ("— а", r"\'97 \'e0"),
            ("а - б", r"\'e0 - \'e1"),
            ("Excel 2003 и Excel 97–2003", r"Excel\'a02003 \'e8 Excel\'a097\'962003"),
            ("Excel для 2003", r"Excel \'e4\'eb\'ff 2003"),
            ("MyExcel 5", "MyExcel 5"),
        ]
        for text, rtf in cases:
            with self.subTest(text=text):
                self.assertEqual(lessongen.inline(text), rtf)

    def test_bold(self):
        self.assertEqual(lessongen.inline("a **b** c"), r"a {\b b} c")
        with self.assertRaises(lessongen.SourceError):
            lessongen.inline("a **b c")


class Document(unittest.TestCase):
    def test_output_is_ascii_with_crlf_and_short_lines(self):
        long_text = "Слово " * 200
        source = "= Заголовок\n\n%s\n\n- %s\n\n! p.png | Подпись\n  %s\n" % ((long_text,) * 3)
        rtf = convert(source, {"p.png": PNG})
        self.assertTrue(rtf.startswith(r"{\rtf1\ansi\ansicpg1251"))
        self.assertTrue(rtf.endswith("}\r\n"))
        rtf.encode("ascii")
        self.assertNotIn("\n", rtf.replace("\r\n", ""))
        body = rtf.split(r"\viewkind4\uc1")[1].split("\r\n")
        # at most a paragraph's properties and one word beyond the limit
        self.assertLess(max(len(line) for line in body), lessongen.LINE_LIMIT + 80)

    def test_caption_is_first_paragraph(self):
        rtf = convert("= Первый\n\nТекст\n")
        first = rtf.index(r"\pard")
        end = rtf.index("\\par\r\n", first)
        self.assertTrue(rtf[first:end].endswith(r" \'cf\'e5\'f0\'e2\'fb\'e9"))

    def test_lists_number_their_items_and_restart(self):
        rtf = convert("= T\n\n1. a\n2. b\n  more\n\ntext\n\n1. c\n- d\n- e\n")
        items = [line for line in rtf.split("\r\n") if "{\\listtext" in line]
        labels = [line.split(r"{\listtext\f0 ")[1].split(r"\tab}")[0] for line in items]
        self.assertEqual(labels, ["1.", "2.", "1.", r"\'95", r"\'95"])
        # a new list for each numbered block, so word processors restart at 1
        lists = [re.search(r"\\ls(\d+)", line).group(1) for line in items]
        self.assertEqual(lists, ["2", "2", "3", "1", "1"])
        for ls in ("1", "2", "3"):
            self.assertIn(r"\listid%s\listoverridecount0\ls%s}" % (ls, ls), rtf)
        self.assertIn(r"b more\par", rtf)

    def test_table_rows_and_header(self):
        rtf = convert("= T\n\n| A | B |\n| 1 | 2 |\n| 3 | 4 |\n")
        self.assertEqual(rtf.count(r"\row"), 3)
        self.assertEqual(rtf.count(r"\cell" + "\r\n"), 6)
        self.assertEqual(rtf.count(r"\trhdr"), 1)
        self.assertEqual(rtf.count(r"\cellx%d" % lessongen.TABLE_WIDTH), 3)

    def test_columns_hold_their_longest_word(self):
        rows = [["Вкладка", "Что настраивается"], ["Колонтитулы", "Текст " * 40]]
        edges = lessongen.column_widths(rows)
        self.assertEqual(edges[-1], lessongen.TABLE_WIDTH)
        word = lessongen.CELL_GAP + lessongen.CHAR_WIDTH * len("Колонтитулы")
        self.assertGreaterEqual(edges[0], word)
        self.assertEqual(lessongen.column_widths([["a", "b"], ["c", "d"]]), [3600, 7200])

    def test_picture_keeps_png_bytes_and_size(self):
        rtf = convert("= T\n\n! p.png\n  Точка\n", {"p.png": PNG})
        self.assertIn(r"\pngblip\picw1\pich1\picwgoal15\pichgoal15", rtf)
        start = rtf.index(r"\pichgoal15") + len(r"\pichgoal15")
        hexdata = rtf[start : rtf.index("}", start)]
        self.assertTrue(all(len(line) <= lessongen.HEX_LINE for line in hexdata.split("\r\n")))
        self.assertEqual(bytes.fromhex(hexdata.replace("\r\n", "")), PNG)

    def test_picture_description(self):
        cases = [
            ("one line", "  Окно {Excel}\n", r"\'ce\'ea\'ed\'ee \{Excel\}"),
            ("lines joined", "  Стрелка\n  → вправо\n", r"\'d1\'f2\'f0\'e5\'eb\'ea\'e0 \u8594? \'e2\'ef\'f0\'e0\'e2\'ee"),
            ("non-breaking spaces", "  Рис.~1 — окно\n", r"\'d0\'e8\'f1.\'a01\'a0\'97 \'ee\'ea\'ed\'ee"),
        ]
        for name, lines, alt in cases:
            with self.subTest(name):
                rtf = convert("= T\n\n! p.png | Подпись\n%s\nТекст\n" % lines, {"p.png": PNG})
                # inside the picture, where word processors and the reader look for it
                start = rtf.index(r"{\pict{\*\picprop{\sp{\sn wzDescription}{\sv ")
                end = rtf.index("}}}\r\n" + r"\pngblip", start)
                value = rtf[start:end].split(r"{\sv ", 1)[1]
                self.assertEqual(value.replace("\r\n", ""), alt)
                # the description is not shown as text: caption and paragraph follow as before
                self.assertIn(r"\lang1049 \'cf\'ee\'e4\'ef\'e8\'f1\'fc\par", rtf)
                self.assertIn(r"\lang1049 \'d2\'e5\'ea\'f1\'f2\par", rtf)

    def test_long_description_is_wrapped(self):
        rtf = convert("= T\n\n! p.png\n  %s\n" % ("Слово " * 60), {"p.png": PNG})
        start = rtf.index(r"{\sv ")
        lines = rtf[start : rtf.index("}", start)].split("\r\n")
        self.assertGreater(len(lines), 5)
        self.assertTrue(all(len(line) <= lessongen.LINE_LIMIT for line in lines))

    def test_goal_size_follows_the_density(self):
        cases = [
            ("no density: 96 dpi", PNG, 15, 15),
            ("192 dpi, drawn at twice the size", with_density(PNG, 2, 2, 7559, 1), 15, 15),
            ("192 dpi, wide", with_density(PNG, 960, 524, 7559, 1), 7200, 3930),
            ("96 dpi given", with_density(PNG, 480, 262, 3780, 1), 7200, 3930),
            ("aspect ratio only: 96 dpi", with_density(PNG, 10, 10, 7559, 0), 150, 150),
            ("zero density: 96 dpi", with_density(PNG, 10, 10, 0, 1), 150, 150),
            ("cut off inside pHYs", with_density(PNG, 10, 10, 7559, 1)[:40], 150, 150),
        ]
        for name, png, width, height in cases:
            with self.subTest(name):
                rtf = convert("= T\n\n! p.png\n  Точка\n", {"p.png": png})
                self.assertIn(r"\picwgoal%d\pichgoal%d" % (width, height), rtf)

    def test_faults_are_reported(self):
        cases = {
            "no caption": "Текст\n",
            "two captions": "= A\n\n= B\n",
            "ragged table": "= A\n\n| 1 | 2 |\n| 3 |\n",
            "table wider than the page": "= A\n\n| %s | %s |\n" % ("Ш" * 40, "Щ" * 40),
            "not a png": "= A\n\n! p.png\n  Рисунок\n",
            "picture without a description": "= A\n\n! q.png | Рис. 1\n\nТекст\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                with self.assertRaises(lessongen.SourceError):
                    convert(text, {"p.png": b"GIF89a" + bytes(30), "q.png": PNG})


if __name__ == "__main__":
    unittest.main()
