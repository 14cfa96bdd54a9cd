#include "common/Fixtures.h"
#include "rtf/DocumentBuilder.h"
#include "rtf/Formats.h"
#include "rtf/RtfReader.h"
#include "rtf/TextReader.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <memory>

namespace {

std::unique_ptr<QTextDocument> load(const QByteArray &bytes)
{
    auto doc = std::make_unique<QTextDocument>();
    rtf::read(*doc, bytes);
    return doc;
}

// The document's characters as stored, one paragraph (or table cell) per line.
QString rawText(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

QString describe(const QTextCharFormat &f)
{
    QStringList parts;
    if (f.fontWeight() >= QFont::Bold)
        parts << "bold";
    if (f.fontItalic())
        parts << "italic";
    if (f.fontUnderline())
        parts << "underline";
    if (f.fontStrikeOut())
        parts << "strike";
    if (f.fontCapitalization() == QFont::AllUppercase)
        parts << "caps";
    if (f.fontCapitalization() == QFont::SmallCaps)
        parts << "smallcaps";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << "super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << "sub";
    if (f.hasProperty(QTextFormat::FontPointSize))
        parts << QString::number(f.fontPointSize()) + "pt";
    if (!f.fontFamilies().toStringList().isEmpty())
        parts << f.fontFamilies().toStringList().join(u',');
    if (f.fontStyleHint() == QFont::Serif)
        parts << "serif";
    if (f.hasProperty(QTextFormat::FontStyleHint) && f.fontStyleHint() == QFont::SansSerif)
        parts << "sans";
    if (f.fontStyleHint() == QFont::TypeWriter)
        parts << "mono";
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        parts << "fg" + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts << "bg" + f.background().color().name();
    if (f.isAnchor())
        parts << "href=" + f.anchorHref();
    return parts.join(u' ');
}

// The format of the first character of the first occurrence of word.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &word)
{
    const QTextCursor found = doc.find(word);
    if (found.isNull())
        return QTextCharFormat();
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QString describe(const QTextBlockFormat &f)
{
    QStringList parts;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    parts << (a == Qt::AlignHCenter   ? "center"
              : a == Qt::AlignRight   ? "right"
              : a == Qt::AlignJustify ? "justify"
                                      : "left");
    const auto add = [&](const char *name, qreal value) {
        if (value != 0)
            parts << QString("%1=%2").arg(name).arg(value);
    };
    add("left", f.leftMargin());
    add("right", f.rightMargin());
    add("indent", f.textIndent());
    add("top", f.topMargin());
    add("bottom", f.bottomMargin());
    if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        parts << QString("line=%1%").arg(f.lineHeight());
    else if (f.lineHeightType() == QTextBlockFormat::MinimumHeight)
        parts << QString("line>=%1").arg(f.lineHeight());
    else if (f.lineHeightType() == QTextBlockFormat::FixedHeight)
        parts << QString("line=%1").arg(f.lineHeight());
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        parts << "page";
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts << "bg" + f.background().color().name();
    return parts.join(u' ');
}

struct Image
{
    QString name;
    qreal width;
    qreal height;
};

std::vector<Image> images(const QTextDocument &doc)
{
    std::vector<Image> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat image = f.toImageFormat();
                found.push_back({image.name(), image.width(), image.height()});
            }
        }
    }
    return found;
}

QTextTable *firstTable(const QTextDocument &doc)
{
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// A cell as the layout sees it: its spans, its drawn borders, padding, and whether its lines
// never break.
QString describeCell(const QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    QStringList parts{QString("%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan())};
    static const char *const styles[] = {"none",   "dotted",  "dashed",    "solid",
                                         "double", "dotdash", "dotdotdash"};
    const struct
    {
        const char *name;
        qreal width;
        QTextFrameFormat::BorderStyle style;
        QBrush brush;
    } sides[] = {
        {"top", f.topBorder(), f.topBorderStyle(), f.topBorderBrush()},
        {"left", f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush()},
        {"bottom", f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush()},
        {"right", f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush()},
    };
    for (const auto &side : sides) {
        if (side.width <= 0 || side.style == QTextFrameFormat::BorderStyle_None)
            continue;
        parts << QString("%1 %2 %3 %4")
                     .arg(side.name)
                     .arg(side.width)
                     .arg(side.style < 7 ? styles[side.style] : "other")
                     .arg(side.brush.color().name());
    }
    parts << QString("pad %1 %2 %3 %4")
                 .arg(f.topPadding())
                 .arg(f.leftPadding())
                 .arg(f.bottomPadding())
                 .arg(f.rightPadding());
    if (cell.firstCursorPosition().blockFormat().nonBreakableLines())
        parts << "one line";
    return parts.join("; ");
}

// Empty lines of the given height the layout leaves between two things.
int linesBetween(const QRectF &above, const QRectF &below, qreal line)
{
    return qRound((below.top() - above.bottom()) / line);
}

QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return fixture::png(image);
}

// Little-endian fields, as Windows writes pictures.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, qint64 v)
{
    put16(out, int(v & 0xFFFF));
    put16(out, int((v >> 16) & 0xFFFF));
}

// A 2 by 1 pixel, 24-bit device-independent bitmap: a BITMAPINFOHEADER and one padded row.
QByteArray dibBytes()
{
    QByteArray dib;
    for (qint64 v : {40, 2, 1})
        put32(dib, v);
    put16(dib, 1);
    put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        put32(dib, 0);
    dib.append("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    return dib;
}

// A Windows metafile drawing one rectangle in a 100 by 100 window.
QByteArray wmfBytes()
{
    QByteArray records;
    const auto record = [&records](int function, std::initializer_list<int> params) {
        put32(records, 3 + qint64(params.size()));
        put16(records, function);
        for (int p : params)
            put16(records, p);
    };
    record(0x020B, {0, 0});           // SetWindowOrg
    record(0x020C, {100, 100});       // SetWindowExt
    record(0x041B, {90, 90, 10, 10}); // Rectangle
    record(0x0000, {});               // end of file
    QByteArray wmf;
    put16(wmf, 1);
    put16(wmf, 9);
    put16(wmf, 0x0300);
    put32(wmf, (18 + records.size()) / 2);
    put16(wmf, 0);
    put32(wmf, 7);
    put16(wmf, 0);
    return wmf + records;
}

// An enhanced metafile with its header and end record only, 1 by 1 cm.
QByteArray emfBytes()
{
    QByteArray emf;
    put32(emf, 1);
    put32(emf, 88);
    for (qint64 v : {0, 0, 37, 37}) // bounds, device units
        put32(emf, v);
    for (qint64 v : {0, 0, 1000, 1000}) // frame, 0.01 mm
        put32(emf, v);
    put32(emf, 0x464D4520);
    put32(emf, 0x10000);
    put32(emf, 88 + 20);
    put32(emf, 2);
    put16(emf, 1);
    put16(emf, 0);
    for (qint64 v : {0, 0, 0, 1024, 768, 320, 240})
        put32(emf, v);
    for (qint64 v : {14, 20, 0, 16, 20})
        put32(emf, v);
    return emf;
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void characterFormats_data();
    void characterFormats();
    void paragraphs_data();
    void paragraphs();
    void paragraphBorders_data();
    void paragraphBorders();
    void links_data();
    void links();
    void linkLooksLikeALink();
    void bookmarksNameTheirText();
    void simpleTable();
    void mergedAndMissingCells();
    void tableCells_data();
    void tableCells();
    void rowDescribedAfterItsCells();
    void emptyParagraphTakesItsMarkSize_data();
    void emptyParagraphTakesItsMarkSize();
    void emptyParagraphsBesideTables_data();
    void emptyParagraphsBesideTables();
    void nestedTables_data();
    void nestedTables();
    void textAfterTable();
    void pictures_data();
    void pictures();
    void pictureDecodedWhenDrawn();
    void pictureLineSpacing_data();
    void pictureLineSpacing();
    void pictureKinds_data();
    void pictureKinds();
    void listLabels_data();
    void listLabels();
    void listLabelFormats_data();
    void listLabelFormats();
    void tabStops_data();
    void tabStops();
    void tabPositions_data();
    void tabPositions();
    void labelTabReachesTheIndent_data();
    void labelTabReachesTheIndent();
    void nothingLeftOfTheView_data();
    void nothingLeftOfTheView();
    void plainText_data();
    void plainText();
    void replacesContent();
    void loadFile();
    void loadFileFailures_data();
    void loadFileFailures();
    void hugeParagraphsGoOn_data();
    void hugeParagraphsGoOn();
    void hostileInput_data();
    void hostileInput();
    void manyAddressesAmongFieldLinks();
    void aStoppedReadingEndsAtTheNextParagraph();
    void paragraphsPastTheCapAreLeftOut_data();
    void paragraphsPastTheCapAreLeftOut();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cp1251 document")
        << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})") << "Привет";
    QTest::newRow("cp1252 by default")
        << QByteArray(R"({\rtf1\ansi caf\'e9 \'93q\'94})") << "café “q”";
    QTest::newRow("cp1250 document")
        << QByteArray(R"({\rtf1\ansi\ansicpg1250 \'9a\'e8\'b9})") << "ščą";
    QTest::newRow("charset per font")
        << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;})"
                      R"({\f2\fcharset238 Arial CE;}}\f0\'e9 \f1\'e9 \f2\'b9 {\f1\'e9}\'e9})")
        << "é й ą йé";
    QTest::newRow("default font charset")
        << QByteArray(R"({\rtf1\ansi\deff1{\fonttbl{\f0 A;}{\f1\fcharset204 B;}}\'e9})") << "й";
    QTest::newRow("symbol font") << QByteArray(
                                        R"({\rtf1{\fonttbl{\f0\fcharset2 Symbol;}}\f0 a\'b3b})")
                                 << "α≥β";
    QTest::newRow("symbol font as unicode")
        << QByteArray(R"({\rtf1{\fonttbl{\f3\fcharset2 Symbol;}}\f3\u61623?})") << "•";
    QTest::newRow("text a report generator put with a nested row")
        << QByteArray(R"({\rtf1 a{\*\nesttableprops\trowd\cellx1000 Total \u1055?\'31}b})")
        << "aTotal П1b";
    QTest::newRow("text box after its anchor paragraph, its drawing left out")
        << QByteArray(R"({\rtf1 F{\shp{\*\shpinst{\sp{\sn fLine}{\sv 0}}{\shptxt \pard box\par}})"
                      R"({\shprslt{\*\do\dobxcolumn{\dptxbxtext box}}}}oot\par next})")
        << "Foot\nbox\nnext";
    QTest::newRow("text boxes keep their order; the last paragraph needs no mark")
        << QByteArray(R"({\rtf1 a{\shp{\*\shpinst{\shptxt 1\par 2}}}b{\shp{\*\shpinst{\shptxt 3}}})"
                      R"(\par c})")
        << "ab\n1\n2\n3\nc";
    QTest::newRow("text box in a cell stays in its cell")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx2000\intbl a{\shp{\*\shpinst{\shptxt)"
                      R"( \pard b\par}}}c\cell d\cell\row\pard e})")
        << "\nac\nb\nd\ne";
    QTest::newRow("table in a text box read as its cells' paragraphs")
        << QByteArray(R"({\rtf1 a{\shp{\*\shpinst{\shptxt\trowd\cellx900\intbl b\cell\row}}})"
                      R"(\par c})")
        << "a\nb\nc";
    QTest::newRow("text box in the document's last paragraph")
        << QByteArray(R"({\rtf1 a{\shp{\*\shpinst{\shptxt b}}}})") << "a\nb";
    QTest::newRow("unicode uc1") << QByteArray(R"({\rtf1 \u1055?\u1088?x})") << "Прx";
    QTest::newRow("unicode uc0") << QByteArray(R"({\rtf1\uc0\u1055\u1088 x})") << "Прx";
    QTest::newRow("unicode uc2") << QByteArray(R"({\rtf1\uc2\u1055??x})") << "Пx";
    QTest::newRow("skipped hex counts one") << QByteArray(R"({\rtf1\uc1\u1055\'cfx})") << "Пx";
    QTest::newRow("uc kept per group")
        << QByteArray(R"({\rtf1{\uc2\u1055\'cf\'cf}\u1088?})") << "Пр";
    QTest::newRow("negative unicode, surrogate pair")
        << QByteArray(R"({\rtf1\u-10179?\u-8704?})") << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("special characters")
        << QByteArray(R"({\rtf1 a\tab b\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote)"
                      R"(\~\-\_\{\}\\})")
        << QString("a\tb—–•‘’“”\u00A0\u00AD\u2011{}\\");
    QTest::newRow("line break") << QByteArray(R"({\rtf1 a\line b})") << QString("a\u2028b");
    QTest::newRow("header not shown")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;})"
                      R"({\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator W;}x})")
        << "x";
    QTest::newRow("star in the middle of a group")
        << QByteArray(R"({\rtf1 a{\loch\f0 \*\cs7 b}c{\*\cs8 gone}d})") << "abcd";
    QTest::newRow("mac document") << QByteArray(R"({\rtf1\mac caf\'8e \'d2q\'d3})") << "café “q”";
    QTest::newRow("mac cyrillic code page")
        << QByteArray(R"({\rtf1\ansi\ansicpg10007 \'8f\'f0\'e8})") << "При";
    QTest::newRow("mac cyrillic font")
        << QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 A;}{\f1\fcharset89 B;}}\f1\'8f\f0\'8f})")
        << "П\u008F";
    QTest::newRow("mac roman font in a windows document")
        << QByteArray(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset77 M;}}\f0\'d5})") << "’";
    QTest::newRow("word for mac: ansi fonts in the mac code page")
        << QByteArray(R"({\rtf1\ansi\ansicpg10000{\fonttbl{\f0\fcharset0 Times;}}\f0\'d2x\'d3})")
        << "“x”";
    QTest::newRow("mac central european")
        << QByteArray(R"({\rtf1\ansi\ansicpg10029 \'88\'9f})") << "ą\u00FC";
    QTest::newRow("field shows its stored result as saved")
        << QByteArray(
               R"({\rtf1{\field{\*\fldinst AUTHOR \\* Upper \\* MERGEFORMAT}{\fldrslt Ann Lee}})"
               R"( {\field{\*\fldinst TITLE \\* Caps}{\fldrslt the end}}})")
        << "Ann Lee the end";
    QTest::newRow("unknown word and destination")
        << QByteArray(R"({\rtf1 a\foo b{\*\bar hidden}c})") << "abc";
    QTest::newRow("binary data in text") << QByteArray("{\\rtf1 a\\bin3 x}yb}") << "ab";
    QTest::newRow("unicode alternative")
        << QByteArray(R"({\rtf1{\fonttbl{\upr{\f0 Ansi;}{\*\ud{\f0 Uni\u1049?;}}}})"
                      R"({\upr{ansi}{\*\ud{\u1046?}}}{\ud not}\f0 x})")
        << "Жnotx";
    QTest::newRow("hidden text") << QByteArray(R"({\rtf1 a{\v hidden}b})") << "ab";
    QTest::newRow("list labels")
        << QByteArray(R"({\rtf1{\*\pn\pnlvlblt{\pntxtb X}}{\pntext 1.\tab}one\par)"
                      R"({\listtext\'95\tab}two})")
        << "1.\tone\n•\ttwo";
    QTest::newRow("other field shows result")
        << QByteArray(R"({\rtf1 p.{\field{\*\fldinst PAGE}{\fldrslt 3}}})") << "p.3";
    // Word draws a SYMBOL field's character when its stored result is empty; the symbol
    // fonts' bytes, in a field or in text, are shown as the Unicode characters they draw.
    const QByteArray symbols =
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fnil\fcharset2 Wingdings;}{\f2\fcharset2 Webdings;}})"
        R"(a{\field{\*\fldinst SYMBOL 74 \\f "Wingdings" \\s 12}{\fldrslt }}b)"
        R"({\field{\*\fldinst SYMBOL 183 \\f "Symbol"}{\fldrslt }}c)"
        R"({\field{\*\fldinst SYMBOL 0x263A \\u}{\fldrslt}}d)"
        R"({\field{\*\fldinst SYMBOL 74 \\f "Wingdings"}{\fldrslt{\f1 J}}}e)"
        R"({\f1 \u61692 ?\'6c}{\f2 a})";
    QTest::newRow("symbol fields and symbol fonts") << symbols + "}" << u"a☺b•c☺d☺e✓●✔"_qs;
    QTest::newRow("footnote shows its mark only")
        << QByteArray(R"({\rtf1 a{\super\chftn}{\footnote\pard{\super\chftn} note}b})") << "a1b";
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 a\\par b\\par\\par c\\par}") << "a\nb\n\nc";
    QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << "a\nb";
    QTest::newRow("line breaks in source ignored") << QByteArray("{\\rtf1 a\r\nb}") << "ab";
    QTest::newRow("nothing after the document") << QByteArray("{\\rtf1 a}b") << "a";
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(rawText(*load(rtf)), expected);
}

void TestRtfReader::characterFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    const QByteArray nested = R"({\rtf1 {\b {\i one}two}three})";
    QTest::newRow("inner group") << nested << "one"
                                 << "bold italic 12pt";
    QTest::newRow("group restored") << nested << "two"
                                    << "bold 12pt";
    QTest::newRow("outer restored") << nested << "three"
                                    << "12pt";
    const QByteArray toggles =
        R"({\rtf1\ul under\ulnone none \ul\b0 u2\ul0 off \strike s\strike0  \super sup\nosupersub )"
        R"(\sub sub\plain plain})";
    QTest::newRow("underline") << toggles << "under"
                               << "underline 12pt";
    QTest::newRow("ulnone") << toggles << "none"
                            << "12pt";
    QTest::newRow("ul0") << toggles << "off"
                         << "12pt";
    QTest::newRow("strike") << toggles << "s"
                            << "strike 12pt";
    QTest::newRow("superscript") << toggles << "sup"
                                 << "super 12pt";
    QTest::newRow("subscript") << toggles << "sub"
                               << "sub 12pt";
    QTest::newRow("plain") << toggles << "plain"
                           << "12pt";
    const QByteArray caps = R"({\rtf1\caps up\caps0  low \scaps sc})";
    QTest::newRow("all caps") << caps << "up"
                              << "caps 12pt";
    QTest::newRow("caps off") << caps << "low"
                              << "12pt";
    QTest::newRow("small caps") << caps << "sc"
                                << "smallcaps 12pt";
    const QByteArray bothCaps = R"({\rtf1\caps\scaps both \scaps0 stillcaps \caps0 none})";
    QTest::newRow("all caps win over small caps") << bothCaps << "both"
                                                  << "caps 12pt";
    QTest::newRow("small caps off leaves all caps") << bothCaps << "stillcaps"
                                                    << "caps 12pt";
    QTest::newRow("both off") << bothCaps << "none"
                              << "12pt";
    const QByteArray assoc =
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset128 MS Mincho;}{\f2 Times New Roman:frac=1&lnum;})"
        R"({\f3 Nonexistent Face{\*\falt Liberation Serif};}})"
        R"({\loch\af1\hich\af1\dbch\af1\loch\f0 latin }{\dbch\f1\'82\'a0 kana }{\f2 frac }{\f3 alt }})";
    QTest::newRow("Latin text in the Latin font, East Asian after it")
        << assoc << "latin"
        << "12pt Arial,MS Mincho sans";
    QTest::newRow("East Asian bytes in the East Asian font's code page")
        << assoc << u"\u3042"_qs << "12pt Arial,MS Mincho sans";
    QTest::newRow("font name without Word's feature suffix") << assoc << "frac"
                                                             << "12pt Times New Roman serif";
    QTest::newRow("alternative family after the font's own")
        << assoc << "alt"
        << "12pt Nonexistent Face,Liberation Serif";
    const QByteArray fonts = R"({\rtf1\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1 Arial;})"
                             R"({\f2\fcharset2 Symbol;}}deflt \f0\fs30 big \f2 x\plain back})";
    QTest::newRow("default font") << fonts << "deflt"
                                  << "12pt Arial sans";
    QTest::newRow("font and size") << fonts << "big"
                                   << "15pt Times New Roman serif";
    QTest::newRow("symbol font drawn in the document's face") << fonts << "ξ"
                                                              << "15pt Arial sans";
    QTest::newRow("plain returns to default font") << fonts << "back"
                                                   << "12pt Arial sans";
    // A missing face is stood in for by one of its kind: the table's, its PANOSE's (Calibri
    // Light), or its well-known name's where the table says \fnil, as WordPad writes.
    const QByteArray kinds =
        R"({\rtf1{\fonttbl{\f0\froman\fcharset238 Times New Roman CE;})"
        R"({\f1\fnil{\*\panose 020f0302020204030204}Calibri Light;}{\f2\fnil\fcharset204 Calibri;})"
        R"({\f3\fnil{\*\panose 02070309020205020404}Typewriter;}{\f4\fswiss Cambria;}})"
        R"(\f0 ce \f1 light \f2 body \f3 mono \f4 swiss})";
    QTest::newRow("a face named for its script is its base face") << kinds << "ce"
                                                                  << "12pt Times New Roman serif";
    QTest::newRow("sans by PANOSE") << kinds << "light"
                                    << "12pt Calibri Light sans";
    QTest::newRow("sans by name") << kinds << "body"
                                  << "12pt Calibri sans";
    QTest::newRow("monospaced by PANOSE") << kinds << "mono"
                                          << "12pt Typewriter mono";
    QTest::newRow("the table's kind before the name's") << kinds << "swiss"
                                                        << "12pt Cambria sans";
    // A paragraph takes its style's face and size, and those of the style it is based on, as
    // LibreOffice leaves them to the styles; the words after the style's name change them.
    // What else a style says is written in the paragraph where it holds.
    const QByteArray styles =
        R"({\rtf1{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}})"
        R"({\stylesheet{\s0\fs20\sa100 Normal;}{\*\cs10\fs40 Default Paragraph Font;})"
        R"({\s15\sbasedon0\b\f1 Heading;}{\s16\sbasedon15\i Sub;}{\s17\sbasedon17\fs30 Loop;}})"
        R"(\pard\plain\s16 sub\par\pard\plain\s0 normal\par\pard\plain\s15\b0 unbold\par)"
        R"(\pard\plain\s17 loop\par\pard\plain\s99 undefined})";
    QTest::newRow("style based on styles") << styles << "sub"
                                           << "10pt Arial sans";
    QTest::newRow("style 0") << styles << "normal"
                             << "10pt Times New Roman serif";
    QTest::newRow("words after the style's name") << styles << "unbold"
                                                  << "10pt Arial sans";
    QTest::newRow("style based on itself") << styles << "loop"
                                           << "15pt Times New Roman serif";
    QTest::newRow("undefined style") << styles << "undefined"
                                     << "12pt Times New Roman serif";
    // Word's document defaults: what the text starts with and \plain returns to.
    const QByteArray defaults =
        R"({\rtf1{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}}{\*\defchp \f1\fs22})"
        R"(first \b\fs30 big\plain  again})";
    QTest::newRow("document defaults") << defaults << "first"
                                       << "11pt Arial sans";
    QTest::newRow("plain returns to the defaults") << defaults << "again"
                                                   << "11pt Arial sans";
    const QByteArray colours =
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\cf1 red \cf2\highlight1 hl\cf0\highlight0 auto \cb2 cb \cf9 bad})";
    QTest::newRow("foreground") << colours << "red"
                                << "12pt fg#ff0000";
    QTest::newRow("highlight") << colours << "hl"
                               << "12pt fg#0000ff bg#ff0000";
    QTest::newRow("automatic colour") << colours << "auto"
                                      << "12pt";
    QTest::newRow("cb background") << colours << "cb"
                                   << "12pt bg#0000ff";
    QTest::newRow("colour out of table") << colours << "bad"
                                         << "12pt bg#0000ff";
}

void TestRtfReader::characterFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    const auto doc = load(rtf);
    QVERIFY2(!doc->find(word).isNull(), qPrintable(rawText(*doc)));
    QCOMPARE(describe(formatOf(*doc, word)), expected);
}

void TestRtfReader::paragraphs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("alignment") << QByteArray(R"({\rtf1\qc a\par\pard\qr b\par\qj c\par\pard d})")
                               << QStringList{"center", "right", "justify", "left"};
    QTest::newRow("indents in pixels") << QByteArray(R"({\rtf1\li720\ri360\fi-360 a\par})")
                                       << QStringList{"left left=48 right=24 indent=-24"};
    QTest::newRow("space before and after")
        << QByteArray(R"({\rtf1\sb240\sa120 a})") << QStringList{"left top=16 bottom=8"};
    QTest::newRow("line spacing")
        << QByteArray(R"({\rtf1\sl360\slmult1 a\par\sl300\slmult0 b\par\sl-300 c\par\pard d})")
        << QStringList{"left line=150%", "left line>=20", "left line=20", "left"};
    QTest::newRow("format is the one at the paragraph mark")
        << QByteArray(R"({\rtf1 a\qc\par b})") << QStringList{"center", "center"};
    QTest::newRow("group keeps paragraph format")
        << QByteArray(R"({\rtf1{\qc a\par}b})") << QStringList{"center", "left"};
    QTest::newRow("no space between paragraphs of one style that ask for none")
        << QByteArray(R"({\rtf1\s1\contextualspace\sb240\sa240 a\par b\par)"
                      R"(\pard\s2\sb240\sa240 c\par\pard\s2\contextualspace\sb240\sa240 d\par})")
        << QStringList{"left top=16", "left bottom=16", "left top=16 bottom=16", "left bottom=16"};
    QTest::newRow("shading")
        << QByteArray(R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
                      R"(\cbpat1 background\par\pard\shading2500 grey\par)"
                      R"(\pard\cbpat1\cfpat2\shading5000 mixed\par\pard plain\par})")
        << QStringList{"left bg#ff0000", "left bg#bfbfbf", "left bg#800080", "left"};
    QTest::newRow("page break") << QByteArray(R"({\rtf1 a\page b})")
                                << QStringList{"left", "left page"};
    // Level 0 indents by 720 and hangs by 360, level 1 by 1440; level 2 gives only \li.
    const QByteArray lists =
        R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc23\fi-360\li720{\leveltext\'01-;}})"
        R"({\listlevel\levelnfc23\li1440\fi-360{\leveltext\'01-;}})"
        R"({\listlevel\levelnfc23\li2160{\leveltext\'01-;}}\listid1}})"
        R"({\*\listoverridetable{\listoverride\listid1\ls1}})";
    QTest::newRow("list level's indents where the paragraph gives none")
        << lists + R"(\pard\ls1 a\par\pard\ilvl1\ls1 b\par\ls1\ilvl0 c\par\pard\ls1\ilvl2 d\par)"
                   R"(\pard e})"
        << QStringList{"left left=48 indent=-24", "left left=96 indent=-24",
                       "left left=48 indent=-24", "left left=144", "left"};
    // Word writes \li alone where the first line is not indented.
    QTest::newRow("list paragraph's own indents, both, where it gives either")
        << lists + R"(\pard\li360\ls1 a\par\pard\ls1\fi0 b\par\pard\ls1\ilvl1\fi-180 c\par)"
                   R"(\pard\ls1\li360 d})"
        << QStringList{"left left=24", "left", "left left=12 indent=-12", "left left=24"};
    QTest::newRow("no indents from an undefined list level or list")
        << lists + R"(\pard\ls1\ilvl5 a\par\pard\ls9 b})" << QStringList{"left", "left"};
}

void TestRtfReader::paragraphs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    const auto doc = load(rtf);
    QStringList formats;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        formats << describe(b.blockFormat());
    QCOMPARE(formats, expected);
}

void TestRtfReader::paragraphBorders_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected");

    const QByteArray colours = R"({\colortbl;\red255\green0\blue0;})";
    QTest::newRow("rule below, room for it and its space")
        << QByteArray(R"({\rtf1\sa120\brdrb\brdrs\brdrw30\brsp60 a\par})")
        << QStringList{"top=0 bottom=14 B:solid/2/#000000/+4"};
    QTest::newRow("box of a style and colour on every side")
        << QByteArray(R"({\rtf1)" + colours + R"(\box\brdrdb\brdrw15\brdrcf1 a\par})")
        << QStringList{"top=3 bottom=3 T:double/3/#ff0000/+0 L:double/3/#ff0000/+0 "
                       "B:double/3/#ff0000/+0 R:double/3/#ff0000/+0"};
    QTest::newRow("each side described alone")
        << QByteArray(R"({\rtf1\brdrt\brdrdot\brdrw45\brdrl\brdrdash\brsp150 a\par})")
        << QStringList{"top=3 bottom=0 T:dotted/3/#000000/+0 L:dashed/1/#000000/+10"};
    QTest::newRow("paragraphs with the same borders share one box")
        << QByteArray(R"({\rtf1\box\brdrs\brdrw30 a\par b\par c\par\pard d\par})")
        << QStringList{"top=2 bottom=0 T:solid/2/#000000/+0 L:solid/2/#000000/+0 "
                       "B:solid/2/#000000/+0 R:solid/2/#000000/+0",
                       "top=0 bottom=0 T:solid/2/#000000/+0 L:solid/2/#000000/+0 "
                       "B:solid/2/#000000/+0 R:solid/2/#000000/+0",
                       "top=0 bottom=2 T:solid/2/#000000/+0 L:solid/2/#000000/+0 "
                       "B:solid/2/#000000/+0 R:solid/2/#000000/+0",
                       "top=2 bottom=0"};
    QTest::newRow("words that mean no border draw none")
        << QByteArray(R"({\rtf1\brdrt\brdrnone a\par\pard\brdrb\brdrnil b\par})")
        << QStringList{"top=0 bottom=0", "top=0 bottom=0"};
    QTest::newRow("a style word without a side changes nothing")
        << QByteArray(R"({\rtf1\brdrs\brdrw30 a\par})") << QStringList{"top=0 bottom=0"};
    QTest::newRow("cell border words leave the paragraph's borders alone")
        << QByteArray(R"({\rtf1\brdrb\brdrs a\par\trowd\clbrdrb\brdrdb\brdrw60\cellx1000)"
                      R"(\intbl b\cell\row})")
        << QStringList{"top=0 bottom=1 B:solid/1/#000000/+0", "top=0 bottom=1 B:solid/1/#000000/+0",
                       "top=0 bottom=0"};
    QTest::newRow("text box framed as its line is drawn, unless it has none")
        << QByteArray(R"({\rtf1 a{\shp{\*\shpinst{\shptxt b\par c\par}}})"
                      R"({\shp{\*\shpinst{\sp{\sn fLine}{\sv 0}}{\shptxt d\par}}}\par})")
        << QStringList{"top=0 bottom=0",
                       "top=5.8 bottom=0 T:solid/1/#000000/+4.8 L:solid/1/#000000/+4.8 "
                       "B:solid/1/#000000/+4.8 R:solid/1/#000000/+4.8",
                       "top=0 bottom=5.8 T:solid/1/#000000/+4.8 L:solid/1/#000000/+4.8 "
                       "B:solid/1/#000000/+4.8 R:solid/1/#000000/+4.8",
                       "top=5.8 bottom=0"};
    QTest::newRow("room under a rule adds to the space above the next paragraph")
        << QByteArray(R"({\rtf1\brdrb\brdrs\brdrw30\brsp60 a\par\pard\sb120 b\par})")
        << QStringList{"top=0 bottom=6 B:solid/2/#000000/+4", "top=14 bottom=0"};
}

// Each side's border as the view draws it: style, width and space in pixels, colour.
void TestRtfReader::paragraphBorders()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    const auto doc = load(rtf);
    static const QHash<int, QString> styles{{QTextFrameFormat::BorderStyle_Solid, "solid"},
                                            {QTextFrameFormat::BorderStyle_Double, "double"},
                                            {QTextFrameFormat::BorderStyle_Dotted, "dotted"},
                                            {QTextFrameFormat::BorderStyle_Dashed, "dashed"}};
    QStringList found;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QStringList parts{QString("top=%1").arg(f.topMargin()),
                          QString("bottom=%1").arg(f.bottomMargin())};
        for (int side = rtf::Top; side <= rtf::Right; ++side)
            if (f.hasProperty(rtf::kBorderStyle + side))
                parts << QString("%1:%2/%3/%4/+%5")
                             .arg(QString("TLBR")[side])
                             .arg(styles.value(f.intProperty(rtf::kBorderStyle + side), "?"))
                             .arg(f.doubleProperty(rtf::kBorderWidth + side))
                             .arg(f.brushProperty(rtf::kBorderBrush + side).color().name())
                             .arg(f.doubleProperty(rtf::kBorderSpace + side));
        found << parts.join(u' ');
    }
    QCOMPARE(found, expected);
}

void TestRtfReader::links_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("href");

    QTest::newRow("quoted")
        << QByteArray(
               R"({\rtf1 a {\field{\*\fldinst HYPERLINK "http://a.ru/x"}{\fldrslt Site}} b})")
        << "Site"
        << "http://a.ru/x";
    QTest::newRow("unquoted")
        << QByteArray(
               R"({\rtf1{\field{\*\fldinst{ HYPERLINK http://a.ru/ }}{\fldrslt{\ul Site}}}})")
        << "Site"
        << "http://a.ru/";
    QTest::newRow("switches")
        << QByteArray(
               R"({\rtf1{\field{\*\fldinst HYPERLINK \\o "tip" "http://a.ru" \\t "_blank"}{\fldrslt Site}}})")
        << "Site"
        << "http://a.ru";
    QTest::newRow("bookmark")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "part2"}{\fldrslt Part}}})")
        << "Part"
        << "#part2";
    QTest::newRow("file and bookmark")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "3.rtf" \\l "a"}{\fldrslt Part}}})")
        << "Part"
        << "3.rtf#a";
    QTest::newRow("escaped backslashes")
        << QByteArray(
               R"({\rtf1{\field{\*\fldinst HYPERLINK "C:\\\\dir\\\\f.txt"}{\fldrslt File}}})")
        << "File"
        << "C:\\dir\\f.txt";
    QTest::newRow("instruction split into groups")
        << QByteArray(R"({\rtf1{\field{\*\fldinst {HYPER}{LINK "http://a.ru"}}{\fldrslt Site}}})")
        << "Site"
        << "http://a.ru";
    QTest::newRow("cyrillic instruction")
        << QByteArray(
               R"({\rtf1\ansicpg1251{\field{\*\fldinst HYPERLINK "http://\'ef.\'f0\'f4"}{\fldrslt \'ff}}})")
        << "я"
        << "http://п.рф";
    QTest::newRow("field keeps its target over an address in its text")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "http://b.ru"}{\fldrslt www.a.ru}}})")
        << "www.a.ru"
        << "http://b.ru";
    QTest::newRow("detected in text")
        << QByteArray(R"({\rtf1 see www.example.ru.})") << "www.example.ru"
        << "www.example.ru";
    QTest::newRow("detected across runs")
        << QByteArray(R"({\rtf1 see http://a.{\b ru}/x, ok})") << "http://a.ru/x"
        << "http://a.ru/x";
}

void TestRtfReader::links()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QString, href);
    const auto doc = load(rtf);
    const QTextCursor found = doc->find(text);
    QVERIFY2(!found.isNull(), qPrintable(rawText(*doc)));
    for (int pos = found.selectionStart() + 1; pos <= found.selectionEnd(); ++pos) {
        QTextCursor c(doc.get());
        c.setPosition(pos);
        QVERIFY(c.charFormat().isAnchor());
        QCOMPARE(c.charFormat().anchorHref(), href);
    }
    if (found.selectionEnd() + 1 < doc->characterCount()) {
        QTextCursor after(doc.get());
        after.setPosition(found.selectionEnd() + 1);
        QVERIFY(!after.charFormat().isAnchor());
    }
}

void TestRtfReader::linkLooksLikeALink()
{
    const auto doc = load(R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf1 a )"
                          R"({\field{\*\fldinst HYPERLINK "x"}{\fldrslt Field}} www.b.ru})");
    QCOMPARE(describe(formatOf(*doc, "Field")), "underline 12pt fg#0000ff href=x");
    QCOMPARE(describe(formatOf(*doc, "www")), "underline 12pt fg#0000ff href=www.b.ru");
    QCOMPARE(describe(formatOf(*doc, "a")), "12pt fg#ff0000");
}

void TestRtfReader::bookmarksNameTheirText()
{
    const auto doc = load(R"({\rtf1 Intro {\*\bkmkstart part2}{\*\bkmkend part2}{\b Part} two)"
                          R"( www.a.ru{\*\bkmkstart end}})");
    const QTextCharFormat part = formatOf(*doc, "Part");
    QVERIFY(part.isAnchor());
    QCOMPARE(part.anchorNames(), QStringList{"part2"});
    QVERIFY(part.anchorHref().isEmpty());
    QVERIFY(formatOf(*doc, "two").anchorNames().isEmpty());
    QVERIFY(formatOf(*doc, "Intro").anchorNames().isEmpty());
    QCOMPARE(formatOf(*doc, "www").anchorHref(), "www.a.ru");
    QCOMPARE(rawText(*doc), "Intro Part two www.a.ru");
}

void TestRtfReader::simpleTable()
{
    const auto doc =
        load(R"({\rtf1{\colortbl;\red255\green255\blue0;})"
             R"(before\par\trowd\trqc\clbrdrb\brdrs\clcbpat1\clvertalc\cellx1440\cellx4320)"
             R"(\pard\intbl A\cell B1\par B2\cell\row)"
             R"(\trowd\cellx1440\cellx4320\intbl C\cell D\cell\row\pard after})");
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(cellText(table, 0, 0), "A");
    QCOMPARE(cellText(table, 0, 1), "B1\nB2");
    QCOMPARE(cellText(table, 1, 0), "C");
    QCOMPARE(cellText(table, 1, 1), "D");
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0].rawValue(), 96.0);
    QCOMPARE(widths[1].rawValue(), 192.0);
    QCOMPARE(table->format().border(), 0.0);
    QCOMPARE(describeCell(table, 0, 0), "1x1; bottom 1 solid #000000; pad 0 7.2 0 7.2");
    QCOMPARE(table->format().alignment(), Qt::AlignHCenter);
    const QTextTableCellFormat shaded = table->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(shaded.background().color(), QColor(255, 255, 0));
    QCOMPARE(shaded.verticalAlignment(), QTextCharFormat::AlignMiddle);
    QVERIFY(!table->cellAt(0, 1).format().hasProperty(QTextFormat::BackgroundBrush));
    QCOMPARE(rawText(*doc), "before\nA\nB1\nB2\nC\nD\nafter");
}

void TestRtfReader::mergedAndMissingCells()
{
    const auto doc =
        load(R"({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\clvmgf\cellx3000)"
             R"(\intbl wide\cell\cell top\cell\row)"
             R"(\trowd\cellx1000\cellx2000\clvmrg\cellx3000\intbl a\cell b\cell\cell\row)"
             R"(\trowd\cellx1000\cellx2000\cellx3000\intbl short\cell\row)"
             R"(\trowd\cellx1000\intbl x\cell y\cell z\cell w\cell\row})");
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->columns(), 4);
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(cellText(table, 0, 0), "wide");
    QCOMPARE(table->cellAt(0, 2).rowSpan(), 2);
    QCOMPARE(cellText(table, 0, 2), "top");
    QCOMPARE(cellText(table, 1, 1), "b");
    QCOMPARE(cellText(table, 2, 0), "short");
    QCOMPARE(cellText(table, 2, 1), QString());
    QCOMPARE(cellText(table, 3, 3), "w");
}

void TestRtfReader::tableCells_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QPoint>("cell"); // column, row
    QTest::addColumn<QString>("described");
    QTest::addColumn<int>("columns");

    const QByteArray colours = R"({\colortbl;\red255\green0\blue0;})";
    const QString plain = " pad 0 7.2 0 7.2";
    QTest::newRow("title over four columns")
        << QByteArray(R"({\rtf1\trowd\cellx4000\intbl Title\cell\row)"
                      R"(\trowd\cellx1000\cellx2000\cellx3000\cellx4000)"
                      R"(\intbl a\cell b\cell c\cell d\cell\row})")
        << QPoint(0, 0) << "1x4;" + plain << 4;
    QTest::newRow("a later row cuts a column in two")
        << QByteArray(R"({\rtf1\trowd\cellx2000\cellx4000\intbl a\cell b\cell\row)"
                      R"(\trowd\cellx1000\cellx2000\cellx4000\intbl c\cell d\cell e\cell\row})")
        << QPoint(0, 0) << "1x2;" + plain << 3;
    // Word takes the description that ends the row, not the row before's.
    QTest::newRow("a row described after its cells")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx3000\intbl a\cell b\cell\row)"
                      R"(\intbl c\cell d\cell\trowd\cellx2000\cellx3000\row)"
                      R"(\intbl e\cell f\cell\row})")
        << QPoint(0, 1) << "1x2;" + plain << 3;
    QTest::newRow("a row not described takes the one before")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx3000\intbl a\cell b\cell\row)"
                      R"(\intbl c\cell d\cell\row})")
        << QPoint(1, 1) << "1x1;" + plain << 2;
    QTest::newRow("edges a few twips apart stay apart")
        << QByteArray(R"({\rtf1\trowd\cellx2000\cellx4000\intbl a\cell b\cell\row)"
                      R"(\trowd\cellx2006\cellx4000\intbl c\cell d\cell\row})")
        << QPoint(1, 1) << "1x2;" + plain << 3;
    QTest::newRow("merged down, then cut")
        << QByteArray(R"({\rtf1\trowd\clvmgf\cellx2000\cellx4000\intbl a\cell b\cell\row)"
                      R"(\trowd\clvmrg\cellx2000\cellx4000\intbl\cell c\cell\row)"
                      R"(\trowd\cellx1000\cellx2000\cellx4000\intbl d\cell e\cell f\cell\row})")
        << QPoint(0, 0) << "2x2;" + plain << 3;
    QTest::newRow("merged across")
        << QByteArray(R"({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000)"
                      R"(\intbl wide\cell\cell x\cell\row})")
        << QPoint(0, 0) << "1x2;" + plain << 3;
    QTest::newRow("a border per side")
        << QByteArray(R"({\rtf1)" + colours +
                      R"(\trowd\clbrdrt\brdrs\brdrw30\brdrcf1\clbrdrl\brdrdb\brdrw15)"
                      R"(\clbrdrb\brdrdot\brdrw15\clbrdrr\brdrdash\brdrw45\cellx2000)"
                      R"(\intbl a\cell\row})")
        << QPoint(0, 0)
        << "1x1; top 2 solid #ff0000; left 3 double #000000; bottom 1 dotted #000000; "
           "right 3 dashed #000000;" +
               plain
        << 1;
    QTest::newRow("no border, said three ways")
        << QByteArray(R"({\rtf1\trowd\clbrdrt\brdrnone\clbrdrl\brdrnil\brdrw10)"
                      R"(\clbrdrb\brdrtbl\clbrdrr\cellx2000\intbl a\cell\row})")
        << QPoint(0, 0) << "1x1;" + plain << 1;
    QTest::newRow("the row's borders where the cell has none")
        << QByteArray(R"({\rtf1\trowd\trbrdrt\brdrs\brdrw15\trbrdrl\brdrs\brdrw15)"
                      R"(\trbrdrv\brdrdash\brdrw15\clbrdrt\brdrnone\cellx1000\cellx2000)"
                      R"(\intbl a\cell b\cell\row})")
        << QPoint(1, 0) << "1x1; top 1 solid #000000; left 1 dashed #000000;" + plain << 2;
    QTest::newRow("cell padding, sides as Word writes them")
        << QByteArray(R"({\rtf1\trowd\trgaph108\clpadt60\clpadft3\clpadl30\clpadfl3)"
                      R"(\clpadb15\clpadfb3\clpadr300\cellx2000\intbl a\cell\row})")
        << QPoint(0, 0) << QString("1x1; pad 2 4 1 7.2") << 1;
    QTest::newRow("row padding under the cell's")
        << QByteArray(R"({\rtf1\trowd\trgaph108\trpaddt45\trpaddft3\trpaddl0\trpaddfl3)"
                      R"(\trpaddb90\cellx2000\intbl a\cell\row})")
        << QPoint(0, 0) << QString("1x1; pad 3 0 0 7.2") << 1;
    QTest::newRow("space after the cell's last paragraph")
        << QByteArray(R"({\rtf1\trowd\cellx2000\intbl\sa150 a\par b\cell\row})") << QPoint(0, 0)
        << QString("1x1; pad 0 7.2 10 7.2") << 1;
    // Qt has no row height: the room a taller row leaves goes to its cells' padding, where
    // the cell's alignment puts it (a 12 pt line taken as 19.2 pixels).
    QTest::newRow("row at least this high")
        << QByteArray(R"({\rtf1\trowd\trrh720\cellx2000\intbl a\cell\row})") << QPoint(0, 0)
        << QString("1x1; pad 0 7.2 28.8 7.2") << 1;
    QTest::newRow("row exactly this high, text at the bottom")
        << QByteArray(R"({\rtf1\trowd\trrh-720\clvertalb\cellx2000\intbl a\cell\row})")
        << QPoint(0, 0) << QString("1x1; pad 28.8 7.2 0 7.2") << 1;
    QTest::newRow("row lower than its text")
        << QByteArray(R"({\rtf1\trowd\trrh100\cellx2000\intbl a\cell\row})") << QPoint(0, 0)
        << "1x1;" + plain << 1;
    QTest::newRow("text turned in its cell")
        << QByteArray(R"({\rtf1\trowd\cltxbtlr\cellx400\cellx2000)"
                      R"(\intbl Turned\par text\cell b\cell\row})")
        << QPoint(0, 0) << "1x1;" + plain + "; one line" << 2;
}

void TestRtfReader::tableCells()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QPoint, cell);
    QFETCH(QString, described);
    QFETCH(int, columns);
    const auto doc = load(rtf);
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    QCOMPARE(describeCell(table, cell.y(), cell.x()), described);
    QCOMPARE(table->columns(), columns);
    QCOMPARE(table->format().border(), 0.0);
}

void TestRtfReader::rowDescribedAfterItsCells()
{
    const auto doc = load(R"({\rtf1\pard\intbl a\cell b\cell\trowd\cellx1500\cellx4500\row})");
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0].rawValue(), 100.0);
    QCOMPARE(widths[1].rawValue(), 200.0);
}

void TestRtfReader::emptyParagraphTakesItsMarkSize_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("in the text") << QByteArray(R"({\rtf1 a\par{\fs18\par}b})");
    QTest::newRow("empty cell") << QByteArray(
        R"({\rtf1 a\par\trowd\cellx1000\cellx2000\intbl b\cell{\fs18\cell}\row})");
    QTest::newRow("first cell of a row")
        << QByteArray(R"({\rtf1 x\par\trowd\cellx1000\intbl a\cell\row\intbl{\fs18\cell}\row})");
}

// Word makes an empty paragraph as tall as its mark's text: rows of empty cells are no taller
// than their neighbours.
void TestRtfReader::emptyParagraphTakesItsMarkSize()
{
    QFETCH(QByteArray, rtf);
    const auto doc = load(rtf);
    QTextBlock empty = doc->begin();
    while (empty.isValid() && !empty.text().isEmpty())
        empty = empty.next();
    QVERIFY(empty.isValid());
    QCOMPARE(empty.charFormat().fontPointSize(), 9.0);
}

void TestRtfReader::emptyParagraphsBesideTables_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("before"); // empty lines between "Caption" and the table
    QTest::addColumn<int>("after");  // and between the table and "After"

    const QByteArray table = R"(\trowd\cellx3000\intbl a\cell\row\pard )";
    QTest::newRow("none") << QByteArray(R"({\rtf1 Caption\par)" + table + "After}") << 0 << 0;
    QTest::newRow("one before") << QByteArray(R"({\rtf1 Caption\par\par)" + table + "After}") << 1
                                << 0;
    QTest::newRow("one after") << QByteArray(R"({\rtf1 Caption\par)" + table + R"(\par After})")
                               << 0 << 1;
    QTest::newRow("two on each side")
        << QByteArray(R"({\rtf1 Caption\par\par\par)" + table + R"(\par\par After})") << 2 << 2;
}

// Qt lays out no empty paragraph that touches a table; those the text has must still show.
void TestRtfReader::emptyParagraphsBesideTables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, before);
    QFETCH(int, after);
    const auto doc = load(rtf);
    doc->setTextWidth(600);
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QRectF caption = layout->blockBoundingRect(doc->find("Caption").block());
    const QRectF tableRect = layout->frameBoundingRect(table);
    const QRectF below = layout->blockBoundingRect(doc->find("After").block());
    QCOMPARE(linesBetween(caption, tableRect, caption.height()), before);
    QCOMPARE(linesBetween(tableRect, below, caption.height()), after);
}

void TestRtfReader::nestedTables_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("outer");     // the outer table's first cell
    QTest::addColumn<QStringList>("inner"); // the first nested table's first row
    QTest::addColumn<int>("depth");         // tables in tables, the outer one counted

    QTest::newRow("as Word writes it")
        << QByteArray(R"({\rtf1\trowd\cellx5000\pard\intbl outer\par)"
                      R"(\pard\intbl\itap2 a\nestcell b\nestcell)"
                      R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par})"
                      R"(\pard\intbl last\cell\row})")
        << "outer\uFDD0a\uFDD0b\uFDD1last" << QStringList{"a", "b"} << 2;
    QTest::newRow("two nested rows")
        << QByteArray(R"({\rtf1\trowd\cellx5000\pard\intbl\itap2 a\nestcell)"
                      R"({\*\nesttableprops\trowd\cellx1000\nestrow})"
                      R"(b\nestcell{\*\nesttableprops\trowd\cellx1000\nestrow})"
                      R"(\pard\intbl\itap1 x\cell\row})")
        << "\uFDD0a\uFDD0b\uFDD1x" << QStringList{"a"} << 2;
    QTest::newRow("three deep") << QByteArray(R"({\rtf1\pard\intbl\itap3 deep\nestcell)"
                                              R"({\*\nesttableprops\trowd\cellx900\nestrow})"
                                              R"(\pard\intbl\itap2 mid\nestcell)"
                                              R"({\*\nesttableprops\trowd\cellx1800\nestrow})"
                                              R"(\pard\intbl\itap1 top\cell\trowd\cellx3000\row})")
                                << "\uFDD0\uFDD0deep\uFDD1mid\uFDD1top"
                                << QStringList{"\uFDD0deep\uFDD1mid"} << 3;
}

void TestRtfReader::nestedTables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, outer);
    QFETCH(QStringList, inner);
    QFETCH(int, depth);
    const auto doc = load(rtf);
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    QCOMPARE(table->rows(), 1);
    QCOMPARE(table->columns(), 1);
    QCOMPARE(cellText(table, 0, 0), outer);

    QList<QTextTable *> nested;
    for (QTextFrame *frame = table; frame;) {
        QTextFrame *child = nullptr;
        for (QTextFrame *f : frame->childFrames()) {
            if (qobject_cast<QTextTable *>(f)) {
                child = f;
                break;
            }
        }
        if (child)
            nested << static_cast<QTextTable *>(child);
        frame = child;
    }
    QCOMPARE(nested.size() + 1, depth);
    QStringList row;
    for (int c = 0; c < nested.front()->columns(); ++c)
        row << cellText(nested.front(), 0, c);
    QCOMPARE(row, inner);
}

void TestRtfReader::textAfterTable()
{
    const auto doc = load(R"({\rtf1\trowd\cellx1000\intbl a\cell\row\pard b\par c})");
    QTextTable *table = firstTable(*doc);
    QVERIFY(table);
    QCOMPARE(cellText(table, 0, 0), "a");
    QTextCursor c = doc->find("b");
    QVERIFY(!c.currentTable());
    QCOMPARE(rawText(*doc).section(u'\n', -2), "b\nc");
}

void TestRtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qreal>>("sizes");

    const QByteArray png = pngBytes().toHex();
    QTest::newRow("png hex, goal size") << QByteArray(R"({\rtf1 a{\pict\pngblip\picw4\pich3)"
                                                      R"(\picwgoal1500\pichgoal750 )" +
                                                      png + "}b}")
                                        << "a\uFFFCb" << QList<qreal>{100, 50};
    QTest::newRow("png, pixel size scaled")
        << QByteArray(R"({\rtf1{\pict\pngblip\picw40\pich30\picscalex50\picscaley200 )" + png +
                      "}}")
        << "\uFFFC" << QList<qreal>{20, 60};
    QTest::newRow("jpeg binary") << QByteArray(
                                        "{\\rtf1{\\pict\\jpegblip\\picwgoal300\\pichgoal150\\bin4 "
                                        "\xFF\xD8\xFF}}x}")
                                 << "\uFFFCx" << QList<qreal>{20, 10};
    QTest::newRow("shape picture preferred")
        << QByteArray(R"({\rtf1{\*\shppict{\pict\pngblip\picwgoal150\pichgoal150 )" + png +
                      R"(}}{\nonshppict{\pict\wmetafile8 0102}}})")
        << "\uFFFC" << QList<qreal>{10, 10};
    QTest::newRow("metafiles kept at their goal size")
        << QByteArray(R"({\rtf1 a{\pict\wmetafile8\picwgoal300\pichgoal150 0102}b)"
                      R"({\pict\emfblip\picw1000\pich500 01}c})")
        << "a\uFFFCb\uFFFCc" << QList<qreal>{20, 10, 1000 * 96 / 2540.0, 500 * 96 / 2540.0};
    QTest::newRow("unknown kind left out")
        << QByteArray(R"({\rtf1 a{\pict\pmmetafile8\picwgoal300\pichgoal150 0102}b})") << "ab"
        << QList<qreal>{};
    QTest::newRow("mac picture at its goal size")
        << QByteArray(R"({\rtf1 a{\pict\macpict\picwgoal300\pichgoal150 0102}b})") << "a\uFFFCb"
        << QList<qreal>{20, 10};
    QTest::newRow("picture scaled from its goal size")
        << QByteArray(R"({\rtf1{\pict\pngblip\picscalex75\picscaley75\picw400\pich300)"
                      R"(\picwgoal6000\pichgoal4500 )" +
                      png + "}}")
        << "\uFFFC" << QList<qreal>{300, 225};
    // LibreOffice's 1,280 pixel picture set to 5 cm: 14 % is too coarse, the frame is exact.
    const QByteArray framed = R"(\picscalex14\picscaley14\picw1280\pich720\picwgoal19200)"
                              R"(\pichgoal10800 )" +
                              png + "}}}}}";
    QTest::newRow("picture frame at its shape's size")
        << QByteArray(R"({\rtf1{\shp{\*\shpinst\shpleft3402\shptop0\shpright6237\shpbottom1594)"
                      R"({\sp{\sn pib}{\sv {\pict\pngblip)" +
                      framed + "}")
        << "\uFFFC" << QList<qreal>{189, 1594 / 15.0};
    QTest::newRow("picture frame turned by a quarter")
        << QByteArray(R"({\rtf1{\shp{\*\shpinst\shpleft0\shptop0\shpright1500\shpbottom3000)"
                      R"({\sp{\sn rotation}{\sv 5898240}}{\sp{\sn pib}{\sv {\pict\pngblip)" +
                      framed + "}")
        << "\uFFFC" << QList<qreal>{200, 100};
    QTest::newRow("picture with no data")
        << QByteArray(R"({\rtf1 a{\pict\pngblip}b})") << "ab" << QList<qreal>{};
}

void TestRtfReader::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QList<qreal>, sizes);
    const auto doc = load(rtf);
    QCOMPARE(rawText(*doc), text);
    QList<qreal> found;
    for (const Image &image : images(*doc))
        found << image.width << image.height;
    QCOMPARE(found, sizes);
}

void TestRtfReader::pictureLineSpacing_data()
{
    QTest::addColumn<QByteArray>("paragraph");
    QTest::addColumn<qreal>("above"); // pixels above the picture's line
    QTest::addColumn<bool>("proportional");

    const QByteArray picture =
        R"({\pict\pngblip\picwgoal1500\pichgoal1500 )" + pngBytes().toHex() + "}";
    QTest::newRow("picture alone, 1.5 lines") << R"(\sl360\slmult1 )" + picture << 50.0 << false;
    QTest::newRow("picture alone, double") << R"(\sb60\sl480\slmult1 )" + picture << 104.0 << false;
    QTest::newRow("picture beside text") << R"(\sl360\slmult1 a)" + picture << 0.0 << true;
    QTest::newRow("single spacing") << picture << 0.0 << false;
}

// Word spaces a picture's line by its multiple too, above the picture: its caption stays
// under it.
void TestRtfReader::pictureLineSpacing()
{
    QFETCH(QByteArray, paragraph);
    QFETCH(qreal, above);
    QFETCH(bool, proportional);
    const auto doc = load(R"({\rtf1 )" + paragraph + R"(\par\pard Caption})");
    const QTextBlockFormat format = doc->begin().blockFormat();
    QCOMPARE(format.topMargin(), above);
    QCOMPARE(format.lineHeightType() == QTextBlockFormat::ProportionalHeight, proportional);
}

void TestRtfReader::pictureDecodedWhenDrawn()
{
    const QByteArray png = pngBytes();
    const auto doc = load(R"({\rtf1{\pict\pngblip )" + png.toHex().insert(10, "\r\n ") + "}}");
    const std::vector<Image> found = images(*doc);
    QCOMPARE(found.size(), size_t(1));
    const QUrl url(found[0].name);
    const QVariant resource = doc->resource(QTextDocument::ImageResource, url);
    QCOMPARE(resource.userType(), QMetaType::QImage);
    QCOMPARE(resource.value<QImage>().size(), QSize(4, 3));
    QVERIFY(!doc->resource(QTextDocument::ImageResource, QUrl("rtfimg:99")).isValid());
}

void TestRtfReader::pictureKinds_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("size");   // the image format's, in pixels
    QTest::addColumn<QSize>("decoded"); // the image drawn
    QTest::addColumn<QString>("alt");

    const QByteArray png = pngBytes().toHex();
    QTest::newRow("dib at its own resolution")
        << QByteArray(R"({\rtf1{\pict\dibitmap0\picw2\pich1\picwgoal30\pichgoal15 )" +
                      dibBytes().toHex() + "}}")
        << "\uFFFC" << QSizeF(2, 1) << QSize(2, 1) << QString();
    QTest::newRow("device-dependent bitmap")
        << QByteArray(R"({\rtf1{\pict\wbitmap0\picw8\pich2\wbmbitspixel1\wbmplanes1)"
                      R"(\wbmwidthbytes2 ff000f00}})")
        << "\uFFFC" << QSizeF(8, 2) << QSize(8, 2) << QString();
    QTest::newRow("wmf drawn at twice its size")
        << QByteArray(R"({\rtf1{\pict\wmetafile8\picw2646\pich2646\picwgoal1500\pichgoal750 )" +
                      wmfBytes().toHex() + "}}")
        << "\uFFFC" << QSizeF(100, 50) << QSize(200, 100) << QString();
    QTest::newRow("emf scaled")
        << QByteArray(R"({\rtf1{\pict\emfblip\picwgoal300\pichgoal300\picscalex50\picscaley200 )" +
                      emfBytes().toHex() + "}}")
        << "\uFFFC" << QSizeF(10, 40) << QSize(20, 80) << QString();
    QTest::newRow("png stored larger than shown")
        << QByteArray(R"({\rtf1{\pict\pngblip\picw4\pich3\picwgoal30\pichgoal23 )" + png + "}}")
        << "\uFFFC" << QSizeF(2, 23 / 15.0) << QSize(4, 3) << QString();
    QTest::newRow("description in picture properties")
        << QByteArray(R"({\rtf1{\pict{\*\picprop{\sp{\sn wzDescription}{\sv Red \u1082?\'e2}}})"
                      R"(\pngblip\picwgoal60\pichgoal45 )" +
                      png + "}}")
        << "\uFFFC" << QSizeF(4, 3) << QSize(4, 3) << QString("Red кâ");
    QTest::newRow("picture frame at its anchor, its fallback left out")
        << QByteArray(R"({\rtf1 a{\shp{\*\shpinst\shpleft0{\sp{\sn shapeType}{\sv 75}})"
                      R"({\sp{\sn pib}{\sv {\pict\pngblip\picwgoal60\pichgoal45 )" +
                      png +
                      R"(}}}{\sp{\sn wzDescription}{\sv Chart}}{\shptxt box}})"
                      R"({\shprslt{\pict\pngblip )" +
                      png + R"(}}}b})")
        << "a\uFFFCb" << QSizeF(4, 3) << QSize(4, 3) << QString("Chart");
    QTest::newRow("shape without a picture shows its result")
        << QByteArray(R"({\rtf1{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 1}}}{\shprslt r}}})") << "r"
        << QSizeF() << QSize() << QString();
    QTest::newRow("object shows its result")
        << QByteArray(R"({\rtf1{\object\objemb{\*\objclass Paint}{\*\objdata 0102}{\result)"
                      R"({\pict\pngblip\picwgoal60\pichgoal45 )" +
                      png + "}}}}")
        << "\uFFFC" << QSizeF(4, 3) << QSize(4, 3) << QString();
    QTest::newRow("nonshppict when shppict gives nothing")
        << QByteArray(R"({\rtf1{\*\shppict{\pict\pngblip}}{\nonshppict{\pict\wmetafile8)"
                      R"(\picwgoal150\pichgoal150 )" +
                      wmfBytes().toHex() + "}}}")
        << "\uFFFC" << QSizeF(10, 10) << QSize(20, 20) << QString();
    QTest::newRow("hidden picture") << QByteArray(R"({\rtf1{\v{\pict\pngblip )" + png + "}}x}")
                                    << "x" << QSizeF() << QSize() << QString();
}

void TestRtfReader::pictureKinds()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QSizeF, size);
    QFETCH(QSize, decoded);
    QFETCH(QString, alt);
    const auto doc = load(rtf);
    QCOMPARE(rawText(*doc), text);
    const std::vector<Image> found = images(*doc);
    QCOMPARE(found.size(), size.isValid() ? size_t(1) : size_t(0));
    if (found.empty())
        return;
    QCOMPARE(QSizeF(found[0].width, found[0].height), size);
    const QImage image =
        doc->resource(QTextDocument::ImageResource, QUrl(found[0].name)).value<QImage>();
    QCOMPARE(image.size(), decoded);
    QTextCursor c(doc.get());
    c.setPosition(rawText(*doc).indexOf(QChar::ObjectReplacementCharacter) + 1);
    QCOMPARE(c.charFormat().stringProperty(QTextFormat::ImageAltText), alt);
}

void TestRtfReader::listLabels_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Lists 10 (1. then 1.a) then i-), 20 (a bullet in Symbol), 30 (roman from III, space
    // after), 40 (a number style left to \listtext), 50 (an outline with no number and nothing
    // after it, as LibreOffice puts headings in); \ls4 restarts list 10 at 5.
    const QByteArray tables =
        R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}})"
        R"({\*\listtable{\list{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}})"
        R"({\listlevel\levelnfc4\levelstartat1{\leveltext\'04\'00.\'01);}})"
        R"({\listlevel\levelnfc2\levelstartat1{\leveltext\'02\'02-;}}\listid10})"
        R"({\list{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}\f1}\listid20})"
        R"({\list{\listlevel\levelnfc1\levelstartat3\levelfollow1{\leveltext\'02\'00.;}})"
        R"(\listid30}{\list{\listlevel\levelnfc35{\leveltext\'01\'00;}}\listid40})"
        R"({\list{\listlevel\levelnfc255\levelfollow2{\leveltext \'01\'00;}}\listid50})"
        R"({\list{\listlevel\levelnfc1\leveljc2\levelstartat4{\leveltext\'02\'00.;}}\listid60})"
        R"({\list{\listlevel\levelnfc1\leveljc2\fi-360\li1080{\leveltext\'02\'00.;}}\listid70}})"
        R"({\*\listoverridetable{\listoverride\listid10\listoverridecount0\ls1})"
        R"({\listoverride\listid20\listoverridecount0\ls2})"
        R"({\listoverride\listid30\listoverridecount0\ls3})"
        R"({\listoverride\listid10\listoverridecount1{\lfolevel\listoverridestartat)"
        R"(\levelstartat5}\ls4}{\listoverride\listid40\listoverridecount0\ls5})"
        R"({\listoverride\listid50\listoverridecount0\ls6})"
        R"({\listoverride\listid60\listoverridecount0\ls7})"
        R"({\listoverride\listid70\listoverridecount0\ls8}})";
    QTest::newRow("levels and restarts")
        << tables + R"(\pard\ls1 a\par\pard\ls1\ilvl1 b\par\pard\ls1\ilvl1 c\par)"
                    R"(\pard\ls1\ilvl2 d\par\pard\ls1 e\par\pard\ls1\ilvl1 f})"
        << "1.\ta\n1.a)\tb\n1.b)\tc\ni-\td\n2.\te\n2.a)\tf";
    QTest::newRow("bullet of the table, not the written fallback")
        << tables + R"({\listtext -\tab}\pard\ls2 x\par{\listtext -\tab}\pard\ls2 y})"
        << "●\tx\n●\ty";
    QTest::newRow("start and follow") << tables + R"(\pard\ls3 a\par\pard\ls3 b})"
                                      << "III. a\nIV. b";
    QTest::newRow("override restarts at its own number")
        << tables + R"(\pard\ls1 a\par\pard\ls4 b\par\pard\ls4 c})"
        << "1.\ta\n5.\tb\n6.\tc";
    QTest::newRow("unknown number style keeps the written label")
        << tables + R"({\listtext\'d2\tab}\pard\ls5 a})"
        << "Ò\ta";
    QTest::newRow("empty list paragraph is counted")
        << tables + R"(\pard\ls1 a\par\pard\ls1\par\pard\ls1 c})"
        << "1.\ta\n2.\t\n3.\tc";
    QTest::newRow("list in a table cell")
        << tables + R"(\trowd\cellx2000\pard\intbl\ls1 a\cell\row})"
        << "\n1.\ta\n";
    QTest::newRow("undefined list has no label") << tables + R"(\pard\ls9 a\par\pard\ls2\ilvl7 b})"
                                                 << "a\nb";
    QTest::newRow("items ended by a backslash and a line end, as TextEdit writes")
        << tables + "\\pard\\ls2{\\listtext\t\\u8226 \t}a\\par{\\listtext\t\\u8226 \t}b\\par"
                    "{\\listtext\t\\u8226 \t}c\\\n{\\listtext\t\\u8226 \t}d\\par}"
        << "●\ta\n●\tb\n●\tc\n●\td";
    QTest::newRow("TextEdit's labels as written")
        << "{\\rtf1\\cocoartf2639" + tables.mid(6) +
               "\\pard\\tx220\\tx720\\li720\\fi-720\\ls2{\\listtext\t\\uc0\\u8226 \t}a\\\n}"
        << "\t•\ta";
    QTest::newRow("outline heading with no number: no tab, whatever was drawn")
        << tables + R"(\pard\ls6{\listtext\pard\plain \tab}Heading\par\pard Body})"
        << "Heading\nBody";
    QTest::newRow("right-aligned number reached by a tab")
        << tables + R"(\pard\li1080\fi-360\ls7 a\par\pard\ls7 b})"
        << "\tIV.\ta\nV.\tb";
    QTest::newRow("right-aligned number at the level's own indents")
        << tables + R"(\pard\ls8 a\par\pard\ls8\li0\fi0 b})"
        << "\tI.\ta\nII.\tb";
    QTest::newRow("no list table: labels as written")
        << QByteArray(R"({\rtf1{\listtext 7.\tab}\pard\ls1 a})") << "7.\ta";
}

void TestRtfReader::listLabels()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(rawText(*load(rtf)), expected);
    QCOMPARE(rtf::readText(rtf), expected);
}

void TestRtfReader::listLabelFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected"); // the label's format

    // List 1's level gives its labels 10 pt bold red; list 2's level gives none.
    const QByteArray tables =
        R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
        R"({\*\listtable{\list{\listlevel\levelnfc1{\leveltext\'02\'00.;}\b\fs20\cf1}\listid1})"
        R"({\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}}\listid2}})"
        R"({\*\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid2\ls2}})";
    QTest::newRow("the level's size, weight and colour") << tables + R"(\pard\ls1\fs36 Heading})"
                                                         << "bold 10pt Arial sans fg#ff0000";
    QTest::newRow("the paragraph's size where the level gives none")
        << tables + R"(\pard\ls2\fs36 Heading})"
        << "18pt Arial sans";
    QTest::newRow("not raised with a superscript first run") << tables + R"(\pard\ls2{\super 1}st})"
                                                             << "12pt Arial sans";
    QTest::newRow("no underline or link from the first run")
        << tables + R"(\pard\ls2{\field{\*\fldinst HYPERLINK "http://a.ru"}{\fldrslt\ul link}}})"
        << "12pt Arial sans";
}

void TestRtfReader::listLabelFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const auto doc = load(rtf);
    QTextCursor label(doc.get());
    label.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QCOMPARE(describe(label.charFormat()), expected);
}

void TestRtfReader::tabStops_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qreal>("distance");
    QTest::newRow("half an inch by default") << QByteArray("{\\rtf1 a\\tab b}") << 48.0;
    QTest::newRow("deftab") << QByteArray("{\\rtf1\\deftab360 a\\tab b}") << 24.0;
    QTest::newRow("plain text") << QByteArray("a\tb") << 48.0;
}

void TestRtfReader::tabStops()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qreal, distance);
    QTextDocument doc;
    rtf::read(doc, "{\\rtf1\\deftab1440 x}");
    rtf::read(doc, bytes);
    QCOMPARE(doc.defaultTextOption().tabStopDistance(), distance);
}

void TestRtfReader::tabPositions_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("tabs"); // the first three, from where the first line starts

    QTest::newRow("none needed") << QByteArray("{\\rtf1 a}") << QStringList{};
    QTest::newRow("hanging indent stops at the indent")
        << QByteArray("{\\rtf1\\fi-360\\li720 1.\\tab a}") << QStringList{"24", "72", "120"};
    QTest::newRow("explicit stops and kinds")
        << QByteArray("{\\rtf1\\li360\\tx1440\\tqr\\tx2880\\tqc\\tx3000\\tqdec\\tx3600 a}")
        << QStringList{"72", "168 right", "176 center"};
    QTest::newRow("stops before the line start dropped")
        << QByteArray("{\\rtf1\\li1440\\tx720\\tx2160 a}") << QStringList{"48", "96", "144"};
    QTest::newRow("default stops follow deftab")
        << QByteArray("{\\rtf1\\deftab1440\\li360 a}") << QStringList{"72", "168", "264"};
    QTest::newRow("leaders on their stops only")
        << QByteArray("{\\rtf1\\tldot\\tqr\\tx2880\\tx3600\\tlhyph\\tx4320 a}")
        << QStringList{"192 right leader .", "240", "288 leader -"};
    // Word's right-aligned number ends at the first line's start: the line starts at the
    // indent's edge and a right tab stop stands there.
    QTest::newRow("label ending at the first line's start")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc1\\leveljc2"
                      "{\\leveltext\\'02\\'00.;}}}}{\\*\\listoverridetable{\\listoverride\\listid1"
                      "\\ls1}}\\li1080\\fi-360\\ls1 a}")
        << QStringList{"48 right", "72", "96"};
    QTest::newRow("every leader") << QByteArray(
                                         "{\\rtf1\\tlul\\tx720\\tlth\\tx1440\\tleq\\tx2160 a}")
                                  << QStringList{"48 leader _", "96 leader \u2501", "144 leader ="};
}

void TestRtfReader::tabPositions()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, tabs);
    const auto doc = load(rtf);
    QStringList found;
    for (const QTextOption::Tab &tab : doc->begin().blockFormat().tabPositions()) {
        QString text = QString::number(tab.position);
        if (tab.type == QTextOption::RightTab)
            text += " right";
        else if (tab.type == QTextOption::CenterTab)
            text += " center";
        else if (tab.type == QTextOption::DelimiterTab)
            text += " at " + QString(tab.delimiter);
        const QString leaders = doc->begin().blockFormat().stringProperty(rtf::kTabLeaders);
        if (found.size() < leaders.size() && leaders[found.size()] != u' ')
            text += QStringLiteral(" leader ") + leaders[found.size()];
        if (found.size() < 3)
            found << text;
    }
    QCOMPARE(found, tabs);
}

void TestRtfReader::labelTabReachesTheIndent_data()
{
    QTest::addColumn<QByteArray>("paragraph");
    QTest::addColumn<qreal>("textStart"); // pixels from the margin

    QTest::newRow("narrow hang") << QByteArray(R"(\fi-180\li720\tx720)") << 48.0;
    QTest::newRow("stop between the label and the indent")
        << QByteArray(R"(\fi-360\li1080\tx900)") << 60.0;
    QTest::newRow("stop under the label") << QByteArray(R"(\fi-360\li720\tx400)") << 48.0;
}

// Word's bullet in Symbol is narrow: the text after it starts at the first stop past the
// bullet's start and no further.
void TestRtfReader::labelTabReachesTheIndent()
{
    QFETCH(QByteArray, paragraph);
    QFETCH(qreal, textStart);
    const auto doc =
        load(R"({\rtf1\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fcharset2 Symbol;}})"
             R"({\*\listtable{\list{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}\f1}\listid1}})"
             R"({\*\listoverridetable{\listoverride\listid1\ls1}}\pard)" +
             paragraph + R"(\ls1 text})");
    doc->setDocumentMargin(0);
    doc->setTextWidth(600);
    const QTextBlock block = doc->begin();
    QCOMPARE(block.text(), u"\u25CF\ttext"_qs);
    const qreal x = doc->documentLayout()->blockBoundingRect(block).left() +
                    block.layout()->lineAt(0).cursorToX(2);
    QCOMPARE(x, textStart);
}

void TestRtfReader::nothingLeftOfTheView_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("firstTab"); // from where the first line starts, if it has tabs

    QTest::newRow("numbered heading hanging left of the margin")
        << QByteArray("{\\rtf1\\fi-567\\li0 1.\\tab \\u1060?unctions and more words}") << "";
    QTest::newRow("hanging less than the indent")
        << QByteArray("{\\rtf1\\fi-720\\li360 1.\\tab item}") << "";
    QTest::newRow("negative left indent") << QByteArray("{\\rtf1\\li-500 text}") << "";
    QTest::newRow("negative indent, first line further in")
        << QByteArray("{\\rtf1\\li-300\\fi600 text}") << "";
    QTest::newRow("tab stop keeps its place")
        << QByteArray("{\\rtf1\\fi-567\\li0\\tx567 1.\\tab heading}") << "37.8";
    QTest::newRow("in a table cell")
        << QByteArray("{\\rtf1\\trowd\\cellx3000\\intbl\\fi-567 1. cell\\cell\\row}") << "";
}

void TestRtfReader::nothingLeftOfTheView()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, firstTab);
    const auto doc = load(rtf);
    doc->setTextWidth(300);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const qreal left = layout->blockBoundingRect(b).left();
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            QVERIFY2(left + line.x() >= 0, qPrintable(QString::number(left + line.x())));
        }
    }
    const QList<QTextOption::Tab> tabs = doc->begin().blockFormat().tabPositions();
    if (!firstTab.isEmpty())
        QCOMPARE(QString::number(tabs.value(0).position), firstTab);
}

void TestRtfReader::plainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("link");

    QTest::newRow("utf-8") << QByteArray("Привет, www.mail.ru!\nдва") << "Привет, www.mail.ru!\nдва"
                           << "www.mail.ru";
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFok") << "ok" << QString();
    QTest::newRow("cp1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 http://x.ru")
                            << "Привет http://x.ru"
                            << "http://x.ru";
    QTest::newRow("not quite rtf") << QByteArray("{\\rt x}") << "{\\rt x}" << QString();
    QTest::newRow("empty") << QByteArray() << QString() << QString();
}

void TestRtfReader::plainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(QString, link);
    const auto doc = load(bytes);
    QCOMPARE(rawText(*doc), expected);
    if (!link.isEmpty())
        QCOMPARE(formatOf(*doc, link).anchorHref(), link);
}

void TestRtfReader::replacesContent()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont("Times New Roman", 12));
    rtf::read(doc, "{\\rtf1 first{\\pict\\pngblip " + pngBytes().toHex() + "}}");
    rtf::read(doc, "{\\rtf1 second}");
    QCOMPARE(rawText(doc), "second");
    QVERIFY(images(doc).empty());
    QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl("rtfimg:1")).isNull());
    QCOMPARE(doc.defaultFont().family(), "Times New Roman");
    QVERIFY(!doc.isUndoAvailable());
}

void TestRtfReader::loadFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("lesson.rtf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({\rtf1\ansi\ansicpg1251 \'d3\'f0\'ee\'ea})");
    file.close();
    QTextDocument doc;
    rtf::loadFile(doc, file.fileName());
    QCOMPARE(rawText(doc), "Урок");
}

void TestRtfReader::loadFileFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.rtf";
    QTest::newRow("directory") << ".";
}

void TestRtfReader::loadFileFailures()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QTextDocument doc;
    QVERIFY_THROWS_EXCEPTION(rtf::ReadError, rtf::loadFile(doc, dir.filePath(name)));
}

// Paragraphs no document has, which Qt would take minutes to lay out, continue in new ones.
void TestRtfReader::hugeParagraphsGoOn_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blocks");

    QTest::newRow("a real paragraph stays whole")
        << "{\\rtf1\\qc " + QByteArray("{\\b a}b").repeated(1000) + "}"
        << QString("ab").repeated(1000) << 1;
    QTest::newRow("too many runs")
        << "{\\rtf1\\qc " + QByteArray("{\\b a}b").repeated(2500) + "\\par}"
        << QString("ab").repeated(2500) << 3;
    QTest::newRow("one endless word")
        << "{\\rtf1\\qc " + QByteArray(50000, 'x') + "}" << QString(50000, u'x') << 3;
}

void TestRtfReader::hugeParagraphsGoOn()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(int, blocks);
    const auto doc = load(rtf);
    QCOMPARE(doc->blockCount(), blocks);
    QCOMPARE(rawText(*doc).remove(u'\n'), text);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        QCOMPARE(b.blockFormat().alignment(), Qt::AlignHCenter);
}

void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected"); // a part of the text that must survive

    QTest::newRow("100000 open braces") << "{\\rtf1 start" + QByteArray(100000, '{') + "deep"
                                        << "startdeep";
    QTest::newRow("deep then closed")
        << "{\\rtf1 " + QByteArray(5000, '{') + "\\b x" + QByteArray(5000, '}') + "after}"
        << "xafter";
    QTest::newRow("truncated") << QByteArray("{\\rtf1 {\\b abc\\'e") << "abc";
    QTest::newRow("ends with backslash") << QByteArray("{\\rtf1 abc\\") << "abc";
    QTest::newRow("unbalanced closes") << QByteArray("{\\rtf1 a}}}}b") << "a";
    QTest::newRow("huge numbers")
        << QByteArray("{\\rtf1\\fs99999999999999999999\\li-99999999999\\u99999999999?\\uc99999 "
                      "\\cf2147483647\\f-5 ok\\sl-2147483648 \\cellx-99999999999}")
        << "ok";
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb\\'4}") << "azzb";
    QTest::newRow("bin past the end") << QByteArray("{\\rtf1 ok\\bin999999999 abc") << "ok";
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    QTest::newRow("bin in picture past the end")
        << QByteArray("{\\rtf1 ok{\\pict\\pngblip\\bin99999 \x89PNG") << "ok";
    QTest::newRow("huge itap") << QByteArray("{\\rtf1\\itap2147483647 a\\nestcell\\cell\\row}")
                               << "a";
    QTest::newRow("text box of endless paragraphs")
        << "{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt " + QByteArray("p\\par ").repeated(40000) +
               "end}}}z\\par}"
        << "end";
    QTest::newRow("cells beyond any row definition")
        << "{\\rtf1\\intbl " + QByteArray("x\\cell ").repeated(500) + "\\row}"
        << "x";
    QTest::newRow("many cellx") << "{\\rtf1\\trowd" + QByteArray("\\cellx1").repeated(5000) +
                                       "\\intbl y\\cell\\row}"
                                << "y";
    QTest::newRow("rows over wide definition")
        << "{\\rtf1\\trowd" + QByteArray("\\cellx100").repeated(63) +
               QByteArray("\\intbl z\\row").repeated(20000) + "}"
        << "z";
    QTest::newRow("merges out of order")
        << QByteArray(
               "{\\rtf1\\trowd\\clvmrg\\clmrg\\cellx1\\clmgf\\clvmgf\\cellx2\\clmrg\\cellx3"
               "\\intbl a\\cell\\cell\\cell\\row\\trowd\\clmgf\\cellx1\\clvmrg\\clmrg\\cellx2"
               "\\intbl b\\cell\\cell\\row}")
        << "a";
    QTest::newRow("many fields")
        << "{\\rtf1" + QByteArray("{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt ").repeated(200) +
               "in" + QByteArray("}}").repeated(200) + "}"
        << "in";
    QTest::newRow("field result without field")
        << QByteArray("{\\rtf1{\\fldrslt r}{\\fldinst i}}") << "r";
    static const char controls[] = "{\\rtf1 a\0b\x01\\'00\\u0?c}";
    QTest::newRow("nul and control bytes") << QByteArray(controls, sizeof controls - 1) << "abc";
    QTest::newRow("level text naming every level")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'ff"
                      "\\'08\\'07\\'00\\'09\\'ff}}\\listid1}}{\\*\\listoverridetable"
                      "{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl99 ok}")
        << "ok";
    QTest::newRow("shape property without a shape")
        << QByteArray("{\\rtf1{\\*\\shpinst{\\sp{\\sn pib}{\\sv{\\pict\\pngblip 00}}}}ok}") << "ok";
    QTest::newRow("shapes nested deep")
        << "{\\rtf1" + QByteArray("{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv ").repeated(100) + "x" +
               QByteArray("}}}}").repeated(100) + "ok}"
        << "ok";
    QTest::newRow("nested rows without cells")
        << QByteArray("{\\rtf1\\itap5{\\*\\nesttableprops\\nestrow\\nestrow}\\nestcell"
                      "\\itap0 ok}")
        << "ok";
    QTest::newRow("frame marks as unicode")
        << QByteArray("{\\rtf1 a\\u-560?\\u-559?\\u8233?b}") << "a\u2028b";
}

void TestRtfReader::hostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const auto doc = load(rtf);
    QVERIFY2(rawText(*doc).remove(u'\n').contains(expected), qPrintable(rawText(*doc).left(200)));
    QVERIFY(doc->characterCount() <= rtf.size() + 1);
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtf_reader.moc"

// One paragraph of field links and typed addresses: each address its own link, and a field's
// link never taken over by the address written inside it.
void TestRtfReader::manyAddressesAmongFieldLinks()
{
    QByteArray body = "{\\rtf1 ";
    for (int i = 0; i < 300; ++i)
        body += "http://a.ru/" + QByteArray::number(i) +
                " {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt www.f.ru}} ";
    const auto doc = load(body + "}");
    QCOMPARE(doc->blockCount(), 1);
    QStringList hrefs;
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it)
        if (const QString href = it.fragment().charFormat().anchorHref(); !href.isEmpty())
            hrefs << href;
    QCOMPARE(hrefs.size(), 600);
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(hrefs[2 * i], "http://a.ru/" + QString::number(i));
        QCOMPARE(hrefs[2 * i + 1], QStringLiteral("x"));
    }
}

// Past the cap the lesson stops, and its last paragraph says how many were left out.
void TestRtfReader::paragraphsPastTheCapAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("leftOut"); // -1: some, however the table's rows fall
    QTest::newRow("RTF") << "{\\rtf1 " + QByteArray("x\\par ").repeated(rtf::kMaxParagraphs + 9) +
                                "}"
                         << qint64(10);
    QTest::newRow("RTF table cells")
        << "{\\rtf1 \\trowd\\cellx100\\cellx200 " +
               QByteArray("\\intbl a\\cell b\\cell\\row ").repeated(rtf::kMaxParagraphs / 2 + 5) +
               "}"
        << qint64(-1);
    QTest::newRow("plain text") << QByteArray("x\n").repeated(rtf::kMaxParagraphs + 9)
                                << qint64(10);
}

void TestRtfReader::paragraphsPastTheCapAreLeftOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, leftOut);
    const auto doc = load(bytes);
    QVERIFY2(doc->blockCount() <= rtf::kMaxParagraphs + 2,
             qPrintable(QString::number(doc->blockCount())));
    const QString note = doc->lastBlock().text();
    if (leftOut >= 0)
        QCOMPARE(note, rtf::leftOutNote(leftOut));
    else
        QVERIFY2(note.startsWith(rtf::leftOutNote(0).section(u',', 0, 0)), qPrintable(note));
}

// A reading whose document will be dropped (a newer lesson was chosen) stops early.
void TestRtfReader::aStoppedReadingEndsAtTheNextParagraph()
{
    int asked = 0;
    QTextDocument doc;
    rtf::read(doc, "{\\rtf1 " + QByteArray("x\\par ").repeated(1000) + "}",
              [&asked] { return ++asked > 10; });
    QVERIFY2(asked < 20, qPrintable(QString::number(asked)));
    QVERIFY2(doc.blockCount() <= 12, qPrintable(QString::number(doc.blockCount())));
}
