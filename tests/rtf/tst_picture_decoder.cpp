/*
 * Pictures are assembled byte by byte, decoded with rtf::decodePicture and judged by a few pixels,
 * by the image's size or by whether an image comes back at all. The builders stack up: Bytes
 * writes fields, the record functions add sizes and type numbers, wmf100 and emf100 put a header
 * and a preselected red brush in front of the drawing, and picture tags the result with its kind.
 * Object numbers in the metafile rows depend on what those wrappers created first. The budget
 * tests hand a PictureBudget to the decoder, and one of them shares it between several calls.
 */
#include "common/Fixtures.h"
#include "rtf/DocumentPictures.h"
#include "rtf/PictureDecoder.h"

#include <QTest>
#include <QTextDocument>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <memory>

using rtf::PictureData;

namespace {

// Little-endian byte builder for the pictures below.
class Bytes
{
public:
    // Keeps the low eight bits of v. Like the other writers it returns the builder, so calls chain
    // in the order the bytes are stored.
    Bytes &u8(int v)
    {
        m_data.append(char(v));
        return *this;
    }
    // Negative values wrap to two's complement, which is how signed WMF coordinates are written:
    // -50 is stored as 0xFFCE.
    Bytes &u16(int v)
    {
        char b[2];
        qToLittleEndian(quint16(v), b);
        m_data.append(b, 2);
        return *this;
    }
    // Takes 64 bits so that INT_MIN and 0xFFFFFFFF can both be passed, even side by side in the
    // list given to longs, without a narrowing conversion. The low 32 bits are stored.
    Bytes &u32(qint64 v)
    {
        char b[4];
        qToLittleEndian(quint32(v), b);
        m_data.append(b, 4);
        return *this;
    }
    // Big-endian counterpart for QuickDraw pictures; bitmaps and Windows metafiles use the
    // little-endian writers.
    Bytes &be16(int v)
    {
        char b[2];
        qToBigEndian(quint16(v), b);
        m_data.append(b, 2);
        return *this;
    }
    Bytes &be32(qint64 v)
    {
        char b[4];
        qToBigEndian(quint32(v), b);
        m_data.append(b, 4);
        return *this;
    }
    // Copies the bit pattern instead of converting the value, so infinities and NaN reach the
    // record unchanged.
    Bytes &f32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes &words(std::initializer_list<int> values)
    {
        for (int v : values)
            u16(v);
        return *this;
    }
    Bytes &longs(std::initializer_list<qint64> values)
    {
        for (qint64 v : values)
            u32(v);
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    // Lets a finished chain be passed wherever a QByteArray is expected, including into raw of
    // another builder.
    operator QByteArray() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

private:
    QByteArray m_data;
};

// Raster operation codes. WMF parameters are 16 bits wide, so the WMF rows split them and store
// the low word first: 0x0020, then 0x00CC. EMF rows store the code whole.
constexpr int kSrcCopy = 0x00CC0020;
constexpr int kPatCopy = 0x00F00021;

// A BITMAPINFOHEADER (height negative for top-down) with its colour table and bits.
QByteArray dib(int width, int height, int bpp, const QByteArray &bits,
               const QByteArray &palette = {}, int compression = 0, const QByteArray &masks = {})
{
    // Masks come before the palette and the palette before the bits. The colour count is taken
    // from the palette's length, four bytes a colour, and is 0 when there is none. Bits are stored
    // as given, so the caller must already have padded each row to four bytes.
    return Bytes()
        .longs({40, width, height})
        .words({1, bpp})
        .longs({compression, bits.size(), 2835, 2835, palette.size() / 4, 0})
        .raw(masks)
        .raw(palette)
        .raw(bits);
}

// Colour table entries run blue, green, red, then a zero byte; the alpha of c is dropped.
QByteArray quad(QRgb c)
{
    return Bytes().u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
}

QByteArray palette(std::initializer_list<QRgb> colors)
{
    QByteArray out;
    for (QRgb c : colors)
        out += quad(c);
    return out;
}

// Rows of 24-bit pixels, each padded to four bytes, in the order given.
QByteArray rows24(const QList<QList<QRgb>> &rows)
{
    Bytes out;
    for (const auto &row : rows) {
        for (QRgb c : row)
            out.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
        // Starts at the bytes left over after the last full group of four and counts up to four.
        // Two pixels take 6 bytes, 6 % 4 is 2, so two zeros follow; four pixels take 12 and need
        // none.
        for (qsizetype pad = (row.size() * 3) % 4; pad && pad < 4; ++pad)
            out.u8(0);
    }
    return out;
}

// Builds a record whose size field counts 16-bit words and includes the three-word header: a
// rectangle with four parameters gets 3 + 4 = 7. Parameters must be given in file order, which for
// most drawing calls is the reverse of the GDI argument order.
QByteArray wmfRecord(int function, std::initializer_list<int> words = {},
                     const QByteArray &tail = {})
{
    Bytes params;
    params.words(words).raw(tail);
    // The size field can't express half a word, so an odd tail gets a zero byte.
    if (params.size() % 2)
        params.u8(0);
    return Bytes().u32(3 + params.size() / 2).u16(function).raw(params);
}

// Joins the records, closes them with the end record (function 0) and puts the 18-byte file header
// in front. The file size is in 16-bit words and includes that header. The objects argument is the
// number of object slots announced, from which the rows below pick their slot numbers.
QByteArray wmf(const QList<QByteArray> &records, int objects = 8)
{
    QByteArray body;
    for (const QByteArray &r : records)
        body += r;
    body += wmfRecord(0);
    return Bytes()
        .words({1, 9, 0x300})
        .u32((18 + body.size()) / 2)
        .u16(objects)
        .u32(64)
        .u16(0)
        .raw(body);
}

// A WMF on a 100×100 window at the origin, drawn with a red solid brush and no pen.
QByteArray wmf100(const QList<QByteArray> &drawing)
{
    // The order fixes the slot numbers: pen 0, brush 1, so the first object a drawing creates gets
    // slot 2. A colour takes two words, red and green in the first and blue in the second, which
    // makes 0x00FF, 0x0000 red.
    QList<QByteArray> records{
        wmfRecord(0x0103, {8}),
        wmfRecord(0x020B, {0, 0}),
        wmfRecord(0x020C, {100, 100}),
        wmfRecord(0x02FA, {5, 0, 0, 0, 0}),        // null pen → slot 0
        wmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}), // red brush → slot 1
        wmfRecord(0x012D, {0}),
        wmfRecord(0x012D, {1}),
    };
    records += drawing;
    return wmf(records);
}

// Size is in bytes and includes the eight-byte header, unlike the word count of a WMF record.
// Nothing is padded here, so a well-formed record needs a body whose length is a multiple of four.
QByteArray emfRecord(quint32 type, const QByteArray &body = {})
{
    return Bytes().u32(type).u32(8 + body.size()).raw(body);
}

// An EMF whose frame is 100×100 reference pixels (1 mm each), drawn with a red brush, no pen.
QByteArray emf100(const QList<QByteArray> &drawing)
{
    // Unlike WMF slots, EMF handles are chosen by the file. The brush takes 1 and the header
    // announces four handles including the reserved 0, so drawings may create 2 and 3.
    QList<QByteArray> records{
        emfRecord(39, Bytes().longs({1, 0, 0x0000FF, 0})), emfRecord(37, Bytes().u32(1)),
        emfRecord(37, Bytes().u32(0x80000008)), // NULL_PEN
    };
    records += drawing;
    // The end record's last field repeats the record's own size: 8 bytes of header and 12 of body
    // make 20.
    records += emfRecord(14, Bytes().longs({0, 16, 20}));
    QByteArray body;
    for (const QByteArray &r : records)
        body += r;
    // The header is 108 bytes long. Its frame of 10000 is in hundredths of a millimetre, so 100
    // mm, and the reference device has 1000 pixels over 1000 mm, which makes the frame 100 pixels
    // wide. The record count adds one for the header itself.
    return Bytes()
        .longs({1, 108, 0, 0, 99, 99, 0, 0, 10000, 10000, 0x464D4520, 0x10000})
        .u32(108 + body.size())
        .u32(records.size() + 1)
        .words({4, 0})
        .longs({0, 0, 0, 1000, 1000, 1000, 1000, 0, 0, 0, 1000000, 1000000})
        .raw(body);
}

QByteArray xform(float m11, float m12, float m21, float m22, float dx, float dy)
{
    return Bytes().f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy);
}

// Not meant to be drawable: infinities and a NaN in one matrix, for the row that checks such a
// transform doesn't stop the decoder from returning an image.
QByteArray xformInfinite()
{
    const float inf = std::numeric_limits<float>::infinity();
    return xform(inf, -inf, inf, std::numeric_limits<float>::quiet_NaN(), inf, 0);
}

// Left, top, right, bottom in natural order, whereas the WMF rectangle rows store bottom, right,
// top, left.
QByteArray emfRect(int l, int t, int r, int b)
{
    return emfRecord(43, Bytes().longs({l, t, r, b}));
}

// QuickDraw rectangles: top, left, bottom, right.
QByteArray qdRect(int top, int left, int bottom, int right)
{
    return Bytes().be16(top).be16(left).be16(bottom).be16(right);
}

// A version 2 QuickDraw picture framed at 0, 0, width × height, of the opcodes given.
QByteArray pict2(int width, int height, const QByteArray &opcodes)
{
    // Version 2 opcodes are 16 bits wide and start on even offsets, so data of odd length inside
    // opcodes must be padded by the caller. Opcode 0x0C00 is followed by 24 bytes of header, here
    // 0xFFFF and 22 zeros, and 0x00FF ends the picture.
    return Bytes()
        .be16(0)
        .raw(qdRect(0, 0, height, width))
        .be16(0x0011)
        .be16(0x02FF)
        .be16(0x0C00)
        .be16(0xFFFF)
        .raw(QByteArray(22, '\0'))
        .raw(opcodes)
        .be16(0x00FF);
}

// A PixMap's fields after its bounds: packing, depth and components.
QByteArray pixMapFields(int packType, int pixelSize, int components)
{
    // Both resolutions are 72 in 16.16 fixed point. A depth of 32 marks direct pixels with 8 bits
    // a component; lower depths are indexed, and their component is as wide as the pixel.
    return Bytes()
        .be16(0)
        .be16(packType)
        .be32(0)
        .be32(0x00480000)
        .be32(0x00480000)
        .be16(pixelSize == 32 ? 16 : 0)
        .be16(pixelSize)
        .be16(components)
        .be16(pixelSize == 32 ? 8 : pixelSize)
        .be32(0)
        .be32(0)
        .be32(0);
}

// PackBitsRect of a width × height 8-bit PixMap with the colours given, rows unpacked (fewer
// than eight bytes each).
QByteArray pictIndexed(int width, int height, const QList<QRgb> &colors, const QByteArray &rows)
{
    Bytes table;
    // The colour table stores its entry count less one, so colors must not be empty.
    table.be32(0).be16(0).be16(int(colors.size()) - 1);
    // Components are 16 bits wide. Multiplying by 257 repeats the byte, so 255 becomes 65535 and 0
    // stays 0.
    for (int i = 0; i < colors.size(); ++i)
        table.be16(i)
            .be16(qRed(colors[i]) * 257)
            .be16(qGreen(colors[i]) * 257)
            .be16(qBlue(colors[i]) * 257);
    // The high bit of the row length tells a PixMap from a one-bit bitmap. Rows shorter than eight
    // bytes are stored without packing, which is why the pixel rows can follow as they are. The
    // three rectangles are bounds, source and destination.
    return Bytes()
        .be16(0x0098)
        .be16(0x8000 | width)
        .raw(qdRect(0, 0, height, width))
        .raw(pixMapFields(0, 8, 1))
        .raw(table)
        .raw(qdRect(0, 0, height, width))
        .raw(qdRect(0, 0, height, width))
        .be16(0)
        .raw(rows);
}

// DirectBitsRect of 32-bit pixels at `dest`, each row packed as planes of red, green and blue.
QByteArray pictDirect(int width, const QList<QList<QRgb>> &rows, const QByteArray &dest)
{
    // A row is a length byte, a PackBits count byte and the planes. Two pixels, red and blue, give
    // the planes FF 00, 00 00, 00 FF: 6 bytes, so the count byte is 5 and the length byte 7. A
    // literal run holds at most 128 bytes, so width may not exceed 42.
    Bytes data;
    for (const auto &row : rows) {
        QByteArray planes;
        for (int shift : {16, 8, 0}) // red, green, blue
            for (QRgb c : row)
                planes += char((c >> shift) & 0xFF);
        // One literal run: PackBits' count byte is the length less one.
        data.u8(int(planes.size()) + 1).u8(int(planes.size()) - 1).raw(planes);
    }
    // Held at eight or more because shorter rows would be read as unpacked, and the data here is
    // packed. A width of 1 would otherwise give 4.
    const int rowBytes = std::max(8, width * 4);
    return Bytes()
        .be16(0x009A)
        .be32(0xFF)
        .be16(0x8000 | rowBytes)
        .raw(qdRect(0, 0, int(rows.size()), width))
        .raw(pixMapFields(4, 32, 3))
        .raw(qdRect(0, 0, int(rows.size()), width))
        .raw(dest)
        .be16(0)
        .raw(data);
}

// Sets only kind and data. Rows that need a width, height, depth or mapping mode assign them
// afterwards.
PictureData picture(PictureData::Kind kind, const QByteArray &data)
{
    PictureData p;
    p.kind = kind;
    p.data = data;
    return p;
}

// One pixel to look at and the colour expected there. Rows place probes away from edges, where
// smoothing and scaling could blend colours.
struct Probe
{
    QPoint at;
    QRgb color; // 0 for transparent
};
using Probes = QList<Probe>;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kNone = 0;

// Allows a difference of up to 11 in each channel, for rounding in blending and scaling. Alpha is
// compared as well: kNone and kBlack differ in nothing else, so without it an unpainted pixel
// would pass for black.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 &&
           qAbs(qBlue(a) - qBlue(b)) < 12 && qAbs(qAlpha(a) - qAlpha(b)) < 12;
}

} // namespace

// Needed for addColumn and QFETCH to carry these types. The macro specialises a template of Qt's,
// so it stands outside the unnamed namespace. Lists such as Probes are then registered by Qt
// itself.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(PictureData)

class TestPictureDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first to fill the table, then runs the slot of the
    // same name once for each row. The column names and types must match what that slot fetches.
    void draws_data();
    void draws();
    void malformed_data();
    void malformed();
    void drawsText_data();
    void drawsText();
    void textCodePage();
    void opaqueTextBackground();
    void sizes_data();
    void sizes();
    void declaredSizeAgainstData_data();
    void declaredSizeAgainstData();
    void documentBudget_data();
    void documentBudget();
    void cancelledDocumentDecodesNothing();
};

void TestPictureDecoder::draws_data()
{
    QTest::addColumn<PictureData>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Probes>("probes");

    const auto dibPicture = [](const QByteArray &data) { return picture(PictureData::Dib, data); };

    // QuickDraw: rows top-down, colours from the PixMap's table or the pixels themselves.
    QTest::newRow("pict PackBitsRect 8 bpp")
        << picture(PictureData::MacPict,
                   pict2(2, 2,
                         pictIndexed(2, 2, {kRed, kGreen, kBlue}, Bytes().u8(0).u8(1).u8(2).u8(0))))
        << QSize(2, 2) << Probes{{{0, 0}, kRed}, {{1, 0}, kGreen}, {{0, 1}, kBlue}, {{1, 1}, kRed}};
    // Two pixels a row go into a destination four wide, so each covers two columns: the left one
    // appears at x = 0 and the right one at x = 3.
    QTest::newRow("pict DirectBitsRect 32 bpp packed, stretched to its frame")
        << picture(
               PictureData::MacPict,
               pict2(4, 2, pictDirect(2, {{kRed, kBlue}, {kGreen, kWhite}}, qdRect(0, 0, 2, 4))))
        << QSize(4, 2)
        << Probes{{{0, 0}, kRed}, {{3, 0}, kBlue}, {{0, 1}, kGreen}, {{3, 1}, kWhite}};
    // Pack type 2 drops the unused byte of each pixel. The row length still says 8, four bytes for
    // each of two pixels, but just six are stored: FF0000 and 0000FF.
    QTest::newRow("pict DirectBitsRect 32 bpp without pad bytes")
        << picture(PictureData::MacPict, pict2(2, 1,
                                               Bytes()
                                                   .be16(0x009A)
                                                   .be32(0xFF)
                                                   .be16(0x8008)
                                                   .raw(qdRect(0, 0, 1, 2))
                                                   .raw(pixMapFields(2, 32, 3))
                                                   .raw(qdRect(0, 0, 1, 2))
                                                   .raw(qdRect(0, 0, 1, 2))
                                                   .be16(0)
                                                   .raw(QByteArray::fromHex("ff00000000ff"))))
        << QSize(2, 1) << Probes{{{0, 0}, kRed}, {{1, 0}, kBlue}};
    // Version 1 opcodes are single bytes. The row length of 2 has its high bit clear, so this is a
    // one-bit bitmap. 0xF0 sets the first four pixels, which puts the change from black to white
    // between x = 3 and x = 4.
    QTest::newRow("pict version 1 BitsRect, set bits black")
        << picture(PictureData::MacPict, Bytes()
                                             .be16(0)
                                             .raw(qdRect(0, 0, 1, 8))
                                             .u8(0x11)
                                             .u8(0x01)
                                             .u8(0x90)
                                             .be16(2)
                                             .raw(qdRect(0, 0, 1, 8))
                                             .raw(qdRect(0, 0, 1, 8))
                                             .raw(qdRect(0, 0, 1, 8))
                                             .be16(0)
                                             .u8(0xF0)
                                             .u8(0)
                                             .u8(0xFF))
        << QSize(8, 1) << Probes{{{0, 0}, kBlack}, {{3, 0}, kBlack}, {{4, 0}, kWhite}};
    // Each skipped opcode has another way of giving its length: a fixed eight bytes for the line,
    // a count byte for the text, a 16-bit size for the comment. One misjudged length and the
    // reader would no longer be at the bitmap's opcode.
    QTest::newRow("pict skips lines, text and comments before its bitmap")
        << picture(PictureData::MacPict,
                   pict2(1, 1,
                         Bytes()
                             .be16(0x0020)
                             .raw(qdRect(0, 0, 1, 1))
                             .be16(0x0028)
                             .be32(0)
                             .u8(3)
                             .raw("abc")
                             .be16(0x00A1)
                             .be16(100)
                             .be16(2)
                             .be16(0)
                             .raw(pictIndexed(1, 1, {kBlue}, Bytes().u8(0).u8(0)))))
        << QSize(1, 1) << Probes{{{0, 0}, kBlue}};

    // Bitmaps: bottom-up unless the height is negative; the first row stored is the bottom one.
    QTest::newRow("dib 1 bpp palette")
        << dibPicture(
               dib(9, 2, 1, Bytes().longs({0x00000080, 0x000000FF}), palette({kBlue, kWhite})))
        << QSize(9, 2)
        << Probes{{{0, 0}, kWhite},
                  {{1, 0}, kWhite},
                  {{8, 0}, kBlue},
                  {{0, 1}, kWhite},
                  {{1, 1}, kBlue}};
    // The high half of a byte is the left pixel: 0x01 and 0x20 give indices 0, 1, 2 and an unused
    // fourth.
    QTest::newRow("dib 4 bpp") << dibPicture(dib(3, 1, 4, Bytes().u8(0x01).u8(0x20).u16(0),
                                                 palette({kBlack, kRed, kGreen})))
                               << QSize(3, 1)
                               << Probes{{{0, 0}, kBlack}, {{1, 0}, kRed}, {{2, 0}, kGreen}};
    // The table has two colours, so index 200 has no entry. The pixel comes out black and the rest
    // of the bitmap is still drawn.
    QTest::newRow("dib 8 bpp index past the table")
        << dibPicture(dib(2, 1, 8, Bytes().u8(1).u8(200).u16(0), palette({kRed, kGreen})))
        << QSize(2, 1) << Probes{{{0, 0}, kGreen}, {{1, 0}, kBlack}};
    // Five bits a channel with red on top: 0x7C00 is red 31 and 0x001F blue 31. Each must widen to
    // 255, not 248, or at least come within the tolerance.
    QTest::newRow("dib 16 bpp 5-5-5") << dibPicture(dib(2, 1, 16, Bytes().u16(0x7C00).u16(0x001F)))
                                      << QSize(2, 1) << Probes{{{0, 0}, kRed}, {{1, 0}, kBlue}};
    // Compression 3 puts three channel masks between header and bits. With 0x07E0 as the green
    // mask, the first pixel has all six green bits set; read as 5-5-5 it would have some red as
    // well.
    QTest::newRow("dib 16 bpp bitfields 5-6-5")
        << dibPicture(dib(2, 1, 16, Bytes().u16(0x07E0).u16(0xF800), {}, 3,
                          Bytes().longs({0xF800, 0x07E0, 0x001F})))
        << QSize(2, 1) << Probes{{{0, 0}, kGreen}, {{1, 0}, kRed}};
    QTest::newRow("dib 24 bpp bottom-up")
        << dibPicture(dib(2, 2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}}))) << QSize(2, 2)
        << Probes{{{0, 0}, kBlue}, {{1, 0}, kWhite}, {{0, 1}, kRed}, {{1, 1}, kGreen}};
    // The same stored rows as above, but the height of -2 makes the first one the top row, so red
    // moves from the bottom left to the top left.
    QTest::newRow("dib 24 bpp top-down")
        << dibPicture(dib(2, -2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}}))) << QSize(2, 2)
        << Probes{{{0, 0}, kRed}, {{1, 0}, kGreen}, {{0, 1}, kBlue}, {{1, 1}, kWhite}};
    // The top byte of the pixel is zero, yet the probe expects opaque green: in an uncompressed
    // 32-bit bitmap that byte isn't alpha.
    QTest::newRow("dib 32 bpp") << dibPicture(dib(1, 1, 32, Bytes().u32(0x0000FF00))) << QSize(1, 1)
                                << Probes{{{0, 0}, kGreen}};
    // The 12-byte header has 16-bit dimensions, and its colour table entries are three bytes with
    // no filler. The bits 0x40 start 01, which gives index 0, then index 1.
    QTest::newRow("dib core header") << dibPicture(Bytes()
                                                       .u32(12)
                                                       .words({2, 1, 1, 1})
                                                       .raw(Bytes().u8(0).u8(0).u8(255)) // red
                                                       .raw(Bytes().u8(255).u8(0).u8(0)) // blue
                                                       .u32(0x40))
                                     << QSize(2, 1) << Probes{{{0, 0}, kRed}, {{1, 0}, kBlue}};
    // RLE8: a run, an end of line, then absolute mode and a delta that leaves pixels unset.
    QTest::newRow("dib rle8")
        << dibPicture(
               dib(4, 2, 8,
                   Bytes().u8(4).u8(1).u8(0).u8(0).u8(0).u8(3).u8(2).u8(1).u8(2).u8(0).u8(0).u8(1),
                   palette({kBlack, kRed, kGreen}), 1))
        << QSize(4, 2) << Probes{{{0, 1}, kRed}, {{3, 1}, kRed},   {{0, 0}, kGreen},
                                 {{1, 0}, kRed}, {{2, 0}, kGreen}, {{3, 0}, kNone}};
    // A run in 4-bit coding alternates the two halves of its byte. Four pixels of 0x12 are
    // therefore 1, 2, 1, 2: red, green, red, green.
    QTest::newRow("dib rle4") << dibPicture(dib(4, 1, 4, Bytes().u8(4).u8(0x12).u8(0).u8(1),
                                                palette({kBlack, kRed, kGreen}), 2))
                              << QSize(4, 1)
                              << Probes{{{0, 0}, kRed},
                                        {{1, 0}, kGreen},
                                        {{2, 0}, kRed},
                                        {{3, 0}, kGreen}};
    QImage blue(3, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Compression 5 means the bits are a whole PNG file, and the depth of 0 leaves the pixel
    // format to that file.
    QTest::newRow("dib holding a png") << dibPicture(Bytes()
                                                         .longs({40, 3, 2})
                                                         .words({1, 0})
                                                         .longs({5, 0, 0, 0, 0, 0})
                                                         .raw(fixture::png(blue)))
                                       << QSize(3, 2) << Probes{{{2, 1}, kBlue}};
    // The 14-byte file header precedes the usual one. Its fields after the two letters are zero,
    // the offset of the bits included, so the pixels have to be located from the bitmap header.
    QTest::newRow("dib as a bmp file")
        << dibPicture(Bytes().u8('B').u8('M').longs({0, 0, 0}).raw(dib(1, 1, 24, rows24({{kRed}}))))
        << QSize(1, 1) << Probes{{{0, 0}, kRed}};

    // Nine pixels need two bytes, as device bitmap rows are padded to 16 bits. A set bit is white:
    // 0x80 makes the first pixel of the top row white, and 0x7F does the reverse in the row below.
    PictureData mono = picture(PictureData::Ddb, Bytes().u8(0x80).u8(0).u8(0x7F).u8(0));
    mono.width = 9;
    mono.height = 2;
    QTest::newRow("ddb monochrome, rows top-down")
        << mono << QSize(9, 2)
        << Probes{{{0, 0}, kWhite}, {{1, 0}, kBlack}, {{0, 1}, kBlack}, {{1, 1}, kWhite}};
    // One row of one byte for each plane, in plane order; the top bit of each byte belongs to the
    // single pixel.
    PictureData planes = picture(PictureData::Ddb, Bytes().u8(0x80).u8(0).u8(0x80).u8(0x80));
    planes.width = 1;
    planes.height = 1;
    planes.planes = 4;
    planes.widthBytes = 1;
    // Plane n gives bit n of a 16-colour index: 1101 is bright magenta.
    QTest::newRow("ddb four planes")
        << planes << QSize(1, 1) << Probes{{{0, 0}, qRgb(255, 0, 255)}};
    // The row length of 6 exceeds the three bytes one pixel takes. The pixel is 0, 0, 255 in blue,
    // green, red order, and the three nines are filler that mustn't show.
    PictureData wide = picture(PictureData::Ddb, Bytes().u8(0).u8(0).u8(255).u8(9).u8(9).u8(9));
    wide.width = 1;
    wide.height = 1;
    wide.bitsPerPixel = 24;
    wide.widthBytes = 6;
    QTest::newRow("ddb 24 bpp, padded rows") << wide << QSize(1, 1) << Probes{{{0, 0}, kRed}};

    // Windows metafiles on a 100×100 window drawn at 100×100 pixels.
    const auto wmfPicture = [](const QList<QByteArray> &drawing) {
        return picture(PictureData::Wmf, wmf100(drawing));
    };
    const QSize hundred(100, 100);
    // Stored as bottom, right, top, left: the square runs from 20 to 60 both ways.
    QTest::newRow("wmf rectangle")
        << wmfPicture({wmfRecord(0x041B, {60, 60, 20, 20})}) << hundred
        << Probes{{{40, 40}, kRed}, {{10, 10}, kNone}, {{80, 80}, kNone}};
    // Origin and extent store y before x, so the origin is x 0, y 100 and the height is -100. A
    // point at y lands at 100 - y: the rectangle from 70 to 100 covers pixel rows 0 to 30.
    QTest::newRow("wmf window flipped upwards")
        << wmfPicture({wmfRecord(0x020B, {100, 0}), wmfRecord(0x020C, {-100, 100}),
                       wmfRecord(0x041B, {100, 50, 70, 0})})
        << hundred << Probes{{{20, 10}, kRed}, {{20, 90}, kNone}};
    // With the window starting at -50, -50, the square from 0 to 10 lands on pixels 50 to 60.
    QTest::newRow("wmf window origin moves the drawing")
        << wmfPicture({wmfRecord(0x020B, {-50, -50}), wmfRecord(0x041B, {10, 10, 0, 0})}) << hundred
        << Probes{{{55, 55}, kRed}, {{5, 5}, kNone}};
    QTest::newRow("wmf ellipse") << wmfPicture({wmfRecord(0x0418, {100, 100, 0, 0})}) << hundred
                                 << Probes{{{50, 50}, kRed}, {{3, 3}, kNone}, {{97, 97}, kNone}};
    // Points are a count followed by x, y pairs in natural order, not reversed. The slanted side
    // runs from (100, 0) to (0, 100), so (80, 80) lies beyond it.
    QTest::newRow("wmf polygon") << wmfPicture({wmfRecord(0x0324, {3, 0, 0, 100, 0, 0, 100})})
                                 << hundred << Probes{{{20, 20}, kRed}, {{80, 80}, kNone}};
    // Two squares one inside the other: alternate filling leaves a hole, winding does not.
    const std::initializer_list<int> nested{2,   4,  4,  0,  0,  100, 0,  100, 100, 0,
                                            100, 25, 25, 75, 25, 75,  75, 25,  75};
    // No fill mode is set, so the default holds, which is alternate.
    QTest::newRow("wmf polypolygon alternate") << wmfPicture({wmfRecord(0x0538, nested)}) << hundred
                                               << Probes{{{10, 10}, kRed}, {{50, 50}, kNone}};
    // Both squares run the same way round, so the middle is wound twice; any winding other than
    // zero is filled.
    QTest::newRow("wmf polypolygon winding")
        << wmfPicture({wmfRecord(0x0106, {2}), wmfRecord(0x0538, nested)}) << hundred
        << Probes{{{10, 10}, kRed}, {{50, 50}, kRed}};
    // Read from the end, the words are the box 0, 0 to 100, 100, the start point (100, 50) and the
    // end point (50, 0). Arcs run counter-clockwise, from the right to the top, so just the upper
    // right quarter is filled.
    QTest::newRow("wmf pie from the right to the top")
        << wmfPicture({wmfRecord(0x081A, {0, 50, 50, 100, 100, 100, 0, 0})}) << hundred
        << Probes{{{70, 30}, kRed}, {{30, 30}, kNone}, {{70, 70}, kNone}, {{30, 70}, kNone}};
    // The blue brush becomes slot 2 and is selected after the save. 0xFFFF is -1, the state saved
    // last, so the second square is drawn with the red brush again, though nothing selects it.
    QTest::newRow("wmf SaveDC and RestoreDC bring the brush back")
        << wmfPicture({wmfRecord(0x001E), wmfRecord(0x02FC, {0, 0, 0x00FF, 0}),
                       wmfRecord(0x012D, {2}), wmfRecord(0x041B, {50, 50, 0, 0}),
                       wmfRecord(0x0127, {0xFFFF}), wmfRecord(0x041B, {100, 100, 50, 50})})
        << hundred << Probes{{{25, 25}, kBlue}, {{75, 75}, kRed}};
    // Green takes slot 2, then deleting slot 1 frees the red brush's place and blue moves in
    // there. If new objects were appended instead, blue would sit in slot 3 and selecting 1 would
    // find nothing.
    QTest::newRow("wmf a deleted slot is reused first")
        << wmfPicture({wmfRecord(0x02FC, {0, 0xFF00, 0x0000, 0}), wmfRecord(0x01F0, {1}),
                       wmfRecord(0x02FC, {0, 0, 0x00FF, 0}), wmfRecord(0x012D, {1}),
                       wmfRecord(0x041B, {50, 50, 0, 0}), wmfRecord(0x012D, {2}),
                       wmfRecord(0x041B, {100, 100, 50, 50})})
        << hundred << Probes{{{25, 25}, kBlue}, {{75, 75}, kGreen}};
    // Brush style 1 paints no inside. As the pen is null too, the rectangle leaves no mark.
    QTest::newRow("wmf null brush")
        << wmfPicture({wmfRecord(0x02FC, {1, 0, 0, 0}), wmfRecord(0x012D, {2}),
                       wmfRecord(0x041B, {60, 60, 20, 20})})
        << hundred << Probes{{{40, 40}, kNone}};
    // The clip keeps x from 0 to 50, so the full-size rectangle loses its right half.
    QTest::newRow("wmf IntersectClipRect")
        << wmfPicture({wmfRecord(0x0416, {100, 50, 0, 0}), wmfRecord(0x041B, {100, 100, 0, 0})})
        << hundred << Probes{{{25, 50}, kRed}, {{75, 50}, kNone}};
    QTest::newRow("wmf clip undone by RestoreDC")
        << wmfPicture({wmfRecord(0x001E), wmfRecord(0x0416, {100, 50, 0, 0}),
                       wmfRecord(0x0127, {0xFFFF}), wmfRecord(0x041B, {100, 100, 0, 0})})
        << hundred << Probes{{{75, 50}, kRed}};
    // 2×2 DIB stretched over the window: its bottom row (stored first) lands at the bottom.
    QTest::newRow("wmf StretchDIBits")
        << wmfPicture({wmfRecord(0x0F43,
                                 {kSrcCopy & 0xFFFF, kSrcCopy >> 16, 0, 2, 2, 0, 0, 100, 100, 0, 0},
                                 dib(2, 2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}})))})
        << hundred
        << Probes{{{10, 10}, kBlue}, {{90, 10}, kWhite}, {{10, 90}, kRed}, {{90, 90}, kGreen}};
    // Its source rectangle counts rows from the bottom: (0,0) is the bottom-left pixel.
    QTest::newRow("wmf StretchDIBits part of the bitmap")
        << wmfPicture({wmfRecord(0x0F43,
                                 {kSrcCopy & 0xFFFF, kSrcCopy >> 16, 0, 1, 1, 0, 1, 100, 100, 0, 0},
                                 dib(2, 2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}})))})
        << hundred << Probes{{{10, 10}, kGreen}, {{90, 90}, kGreen}};
    // This record has no word for the colour table's use: the source height follows the raster
    // code at once, where StretchDIBits has a 0 in between.
    QTest::newRow("wmf DIBStretchBlt")
        << wmfPicture(
               {wmfRecord(0x0B41, {kSrcCopy & 0xFFFF, kSrcCopy >> 16, 1, 1, 0, 0, 50, 50, 0, 0},
                          dib(1, 1, 24, rows24({{kGreen}})))})
        << hundred << Probes{{{25, 25}, kGreen}, {{75, 75}, kNone}};
    // The bitmap sits in the record behind a ten-byte header: type, width 2, height 1, row length
    // 2, one plane, one bit. The bits 0x40 start 01, so the left pixel is black and the right one
    // white, each stretched over 50 columns.
    QTest::newRow("wmf StretchBlt with a device bitmap")
        << wmfPicture(
               {wmfRecord(0x0B23, {kSrcCopy & 0xFFFF, kSrcCopy >> 16, 1, 2, 0, 0, 50, 100, 0, 0},
                          Bytes().words({0, 2, 1, 2}).u8(1).u8(1).u16(0x40))})
        << hundred << Probes{{{25, 25}, kBlack}, {{75, 25}, kWhite}, {{50, 75}, kNone}};
    // The record ends after its parameters. With no source bitmap the operation can take its
    // colour just from the selected brush.
    QTest::newRow("wmf DIBBitBlt without a bitmap uses the brush")
        << wmfPicture(
               {wmfRecord(0x0940, {kPatCopy & 0xFFFF, kPatCopy >> 16, 0, 0, 0, 50, 50, 0, 0})})
        << hundred << Probes{{{25, 25}, kRed}, {{75, 75}, kNone}};
    // The two words join to 0x00FF0062, low half first, a raster operation that paints white
    // whatever brush is selected.
    QTest::newRow("wmf PatBlt whiteness")
        << wmfPicture({wmfRecord(0x061D, {0x0062, 0x00FF, 50, 50, 0, 0})}) << hundred
        << Probes{{{25, 25}, kWhite}};
    // A solid green pen ten units wide goes into slot 2. Drawn along y = 50 it covers about 45 to
    // 55, which leaves (50, 40) clear.
    QTest::newRow("wmf pen") << wmfPicture({wmfRecord(0x02FA, {0, 10, 0, 0xFF00, 0}),
                                            wmfRecord(0x012D, {2}), wmfRecord(0x0214, {50, 0}),
                                            wmfRecord(0x0213, {50, 100})})
                             << hundred << Probes{{{50, 50}, kGreen}, {{50, 40}, kNone}};
    // Made with wmf, not wmf100, so the brush is the first object and has slot 0. No record sets a
    // window; the frame comes from the fields assigned below. 100 units over 200 pixels double the
    // square from 50 to 100.
    PictureData noWindow =
        picture(PictureData::Wmf, wmf({wmfRecord(0x02FC, {0, 0x00FF, 0, 0}), wmfRecord(0x012D, {0}),
                                       wmfRecord(0x041B, {50, 50, 0, 0})}));
    noWindow.mapMode = 1;
    noWindow.width = 100;
    noWindow.height = 100;
    QTest::newRow("wmf pixels framed by the document's size")
        << noWindow << QSize(200, 200) << Probes{{{90, 90}, kRed}, {{110, 110}, kNone}};
    // The rectangle reaches from y = 0 to y = -100. Since y grows upwards in this mapping mode,
    // negative values lie below the origin and so inside the picture.
    PictureData lometric =
        picture(PictureData::Wmf, wmf({wmfRecord(0x02FC, {0, 0x00FF, 0, 0}), wmfRecord(0x012D, {0}),
                                       wmfRecord(0x041B, {-100, 50, 0, 0})}));
    lometric.mapMode = 2;
    lometric.width = 100;
    lometric.height = 100;
    QTest::newRow("wmf 0.1 mm units grow upwards")
        << lometric << hundred << Probes{{{25, 25}, kRed}, {{75, 75}, kNone}};
    // A 22-byte header in front of the metafile gives its bounds, 0, 0 to 200, 200, so the
    // 100-unit square fills a quarter. Its last word, the checksum, is zero, and the picture has
    // to be drawn all the same.
    const QByteArray placeable =
        Bytes()
            .u32(0x9AC6CDD7)
            .u16(0)
            .words({0, 0, 200, 200, 1440})
            .u32(0)
            .u16(0)
            .raw(wmf({wmfRecord(0x02FC, {0, 0x00FF, 0, 0}), wmfRecord(0x012D, {0}),
                      wmfRecord(0x041B, {100, 100, 0, 0})}));
    QTest::newRow("wmf placeable header frames it")
        << picture(PictureData::Wmf, placeable) << hundred
        << Probes{{{25, 25}, kRed}, {{75, 75}, kNone}};

    // Enhanced metafiles with a 100×100 pixel frame drawn at 100×100.
    const auto emfPicture = [](const QList<QByteArray> &drawing) {
        return picture(PictureData::Emf, emf100(drawing));
    };
    QTest::newRow("emf rectangle") << emfPicture({emfRect(20, 20, 60, 60)}) << hundred
                                   << Probes{{{40, 40}, kRed}, {{80, 80}, kNone}};
    // The size asked has another shape than the frame, so the axes scale apart: x doubles and y
    // stays. The square's right edge moves to 100 while its bottom stays at 50.
    QTest::newRow("emf frame scaled to the size asked")
        << emfPicture({emfRect(0, 0, 50, 50)}) << QSize(200, 100)
        << Probes{{{90, 40}, kRed}, {{110, 40}, kNone}, {{90, 60}, kNone}};
    // The last two numbers of the transform are the shift, so the square from 0 to 20 lands on 50
    // to 70.
    QTest::newRow("emf SetWorldTransform")
        << emfPicture({emfRecord(35, xform(1, 0, 0, 1, 50, 50)), emfRect(0, 0, 20, 20)}) << hundred
        << Probes{{{60, 60}, kRed}, {{10, 10}, kNone}};
    // Mode 2 applies the new matrix before the one already set: scale, then shift. x from 0 to 10
    // doubles to 20 and moves to 50 to 70. In the other order the shift would double as well and
    // push the square to 100, out of the picture.
    QTest::newRow("emf ModifyWorldTransform multiplies on the left")
        << emfPicture({emfRecord(35, xform(1, 0, 0, 1, 50, 0)),
                       emfRecord(36, Bytes().raw(xform(2, 0, 0, 2, 0, 0)).u32(2)),
                       emfRect(0, 0, 10, 10)})
        << hundred << Probes{{{65, 15}, kRed}, {{45, 5}, kNone}, {{75, 25}, kNone}};
    // A window of 10 units over a viewport of 100 pixels makes each unit ten pixels, so a square
    // of 5 units reaches 50.
    QTest::newRow("emf anisotropic mapping")
        << emfPicture({emfRecord(17, Bytes().u32(8)), emfRecord(9, Bytes().longs({10, 10})),
                       emfRecord(11, Bytes().longs({100, 100})), emfRect(0, 0, 5, 5)})
        << hundred << Probes{{{40, 40}, kRed}, {{60, 60}, kNone}};
    // Between records 59 and 60 the moves and lines build a path and paint nothing. 61 closes the
    // figure and 62 fills it once the path has ended, so the order of the records matters.
    QTest::newRow("emf path filled")
        << emfPicture({emfRecord(59), emfRecord(27, Bytes().longs({0, 0})),
                       emfRecord(54, Bytes().longs({100, 0})),
                       emfRecord(54, Bytes().longs({0, 100})), emfRecord(61), emfRecord(60),
                       emfRecord(62, Bytes().longs({0, 0, 0, 0}))})
        << hundred << Probes{{{20, 20}, kRed}, {{80, 80}, kNone}};
    // The rectangle goes into the path instead of being painted. Stroking it with the null pen
    // leaves no mark, and the red brush mustn't fill it.
    QTest::newRow("emf path only stroked leaves it empty")
        << emfPicture({emfRecord(59), emfRecord(43, Bytes().longs({20, 20, 60, 60})), emfRecord(60),
                       emfRecord(64, Bytes().longs({0, 0, 0, 0}))})
        << hundred << Probes{{{40, 40}, kNone}};
    // The points are 16 bits wide, but the bounds and counts before them stay 32. The pen takes
    // handle 2, beside the brush's 1. The curve's four points share y = 80, so it is a straight
    // stroke six pixels thick.
    QTest::newRow("emf polygon16 and polybezier16")
        << emfPicture(
               {emfRecord(86, Bytes().longs({0, 0, 0, 0, 3}).words({0, 0, 50, 0, 0, 50})),
                emfRecord(38, Bytes().longs({2, 0, 6, 0, 0x00FF00})), emfRecord(37, Bytes().u32(2)),
                emfRecord(85,
                          Bytes().longs({0, 0, 0, 0, 4}).words({60, 80, 70, 80, 80, 80, 95, 80}))})
        << hundred << Probes{{{10, 10}, kRed}, {{80, 80}, kGreen}, {{80, 70}, kNone}};
    // After the bounds come the number of polygons, the total of points and the points in each: 2,
    // 6, 3, 3. The pixel (50, 50) lies between the two triangles and must stay empty.
    QTest::newRow("emf polypolygon16")
        << emfPicture({emfRecord(91, Bytes()
                                         .longs({0, 0, 0, 0, 2, 6, 3, 3})
                                         .words({0, 0, 40, 0, 0, 40, 60, 60, 100, 60, 60, 100}))})
        << hundred << Probes{{{10, 10}, kRed}, {{70, 70}, kRed}, {{50, 50}, kNone}};
    // The top bit of a handle marks a stock object, which is selected without having been created
    // in the file.
    QTest::newRow("emf stock black brush")
        << emfPicture({emfRecord(37, Bytes().u32(0x80000004)), emfRect(0, 0, 50, 50)}) << hundred
        << Probes{{{25, 25}, kBlack}};
    // Mode 5 replaces the clip. The region is a 32-byte header and one 16-byte rectangle, 48 bytes
    // as the first number says. Its four bounds come before the rectangle, which is why 0, 0, 50,
    // 100 appears twice.
    QTest::newRow("emf ExtSelectClipRgn")
        << emfPicture(
               {emfRecord(75, Bytes().longs({48, 5, 32, 1, 1, 16, 0, 0, 50, 100, 0, 0, 50, 100})),
                emfRect(0, 0, 100, 100)})
        << hundred << Probes{{{25, 50}, kRed}, {{75, 50}, kNone}};
    const QByteArray twoByTwo = dib(2, 2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}}));
    // Offsets count from the start of the record: 8 bytes of header and 18 fields of four bytes
    // put the bitmap header at 80, and its 40 bytes put the bits at 120. The size drawn, 100 by
    // 100, comes last.
    QTest::newRow("emf StretchDIBits")
        << emfPicture({emfRecord(81, Bytes()
                                         .longs({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120,
                                                 twoByTwo.size() - 40, 0, kSrcCopy, 100, 100})
                                         .raw(twoByTwo))})
        << hundred
        << Probes{{{10, 10}, kBlue}, {{90, 10}, kWhite}, {{10, 90}, kRed}, {{90, 90}, kGreen}};
    // The final four zeros are the offsets and sizes of a source bitmap, so there is none and the
    // brush supplies the colour.
    QTest::newRow("emf BitBlt without a bitmap uses the brush")
        << emfPicture({emfRecord(76, Bytes()
                                         .longs({0, 0, 0, 0, 0, 0, 50, 50, kPatCopy, 0, 0})
                                         .raw(xform(1, 0, 0, 1, 0, 0))
                                         .longs({0, 0, 0, 0, 0, 0}))})
        << hundred << Probes{{{25, 25}, kRed}, {{75, 75}, kNone}};
    // AlphaBlend and TransparentBlt: a 2×1 bitmap stretched over the left half.
    const auto blend = [](quint32 type, quint32 function, const QByteArray &bitmap) {
        // 8 bytes of header, 11 fields, a 24-byte transform and 8 more fields make 108, where the
        // bitmap begins. The bits are taken to start 40 bytes later, so bitmap may have neither
        // palette nor masks. The final 2, 1 is the source size.
        return emfRecord(type, Bytes()
                                   .longs({0, 0, 0, 0, 0, 0, 50, 100, function, 0, 0})
                                   .raw(xform(1, 0, 0, 1, 0, 0))
                                   .longs({0, 0, 108, 40, 148, bitmap.size() - 40, 2, 1})
                                   .raw(bitmap));
    };
    // The function's bytes ask for full constant alpha and for the bitmap's own alpha. Its colours
    // are already multiplied: 0x80800000 has red 0x80 at alpha 0x80, which is full red at half
    // strength, hence the probe of 255, 0, 0, 128.
    QTest::newRow("emf AlphaBlend keeps per-pixel alpha")
        << emfPicture(
               {blend(114, 0x01FF0000, dib(2, 1, 32, Bytes().u32(0x80800000).u32(0xFF00FF00)))})
        << hundred << Probes{{{10, 50}, qRgba(255, 0, 0, 128)}, {{40, 50}, kGreen}};
    // Here the same field holds the key colour, green. The bitmap's green half is skipped, so the
    // red rectangle painted first shows at x = 40.
    QTest::newRow("emf TransparentBlt leaves out its key colour")
        << emfPicture({emfRect(0, 0, 100, 100),
                       blend(116, 0x00FF00, dib(2, 1, 24, rows24({{kBlue, kGreen}})))})
        << hundred << Probes{{{10, 50}, kBlue}, {{40, 50}, kRed}, {{75, 50}, kRed}};
    // Labelled as a WMF but holding an EMF: the bytes decide.
    QTest::newRow("emf labelled as wmf")
        << picture(PictureData::Wmf, emf100({emfRect(0, 0, 100, 100)})) << hundred
        << Probes{{{50, 50}, kRed}};
}

void TestPictureDecoder::draws()
{
    QFETCH(PictureData, picture);
    QFETCH(QSize, size);
    QFETCH(Probes, probes);
    const QImage image = rtf::decodePicture(picture, size).convertToFormat(QImage::Format_ARGB32);
    // A null image has an empty size and stops the test here, before any pixel is read.
    QCOMPARE(image.size(), size);
    for (const Probe &probe : probes) {
        const QRgb got = image.pixel(probe.at);
        // QFAIL leaves the function, so a row reports its first wrong pixel and no later ones.
        if (!near(got, probe.color))
            QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is #%3, expected #%4")
                                 .arg(probe.at.x())
                                 .arg(probe.at.y())
                                 .arg(got, 8, 16, QChar('0'))
                                 .arg(probe.color, 8, 16, QChar('0'))));
    }
}

void TestPictureDecoder::malformed_data()
{
    QTest::addColumn<PictureData>("picture");
    QTest::addColumn<bool>("drawn"); // false: a null image; true: an image, perhaps partial

    // 40 bytes of header and two rows of 8 (six of colour, two of padding) make 56. The cut rows
    // below take their lengths from this.
    const QByteArray good = dib(2, 2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}}));
    QTest::newRow("dib empty") << picture(PictureData::Dib, {}) << false;
    QTest::newRow("dib header cut") << picture(PictureData::Dib, good.left(20)) << false;
    QTest::newRow("dib bits cut") << picture(PictureData::Dib, good.left(good.size() - 3)) << false;
    // 2^60 pixels at 24 bits each are more bits than a 64-bit integer can count, so a size check
    // that multiplies without care would wrap.
    QTest::newRow("dib huge size")
        << picture(PictureData::Dib, dib(1 << 30, 1 << 30, 24, QByteArray(64, 0))) << false;
    QTest::newRow("dib negative width")
        << picture(PictureData::Dib, dib(-2, 2, 24, QByteArray(64, 0))) << false;
    QTest::newRow("dib zero height") << picture(PictureData::Dib, dib(2, 0, 24, {})) << false;
    // A negative height means top-down, but INT_MIN has no positive counterpart in an int, so it
    // can't simply be negated.
    QTest::newRow("dib most negative height")
        << picture(PictureData::Dib, dib(2, INT_MIN, 24, QByteArray(64, 0))) << false;
    QTest::newRow("dib odd depth")
        << picture(PictureData::Dib, dib(2, 2, 7, QByteArray(64, 0))) << false;
    // More than four thousand million colours are claimed and no byte follows the header.
    QTest::newRow("dib palette past the end")
        << picture(PictureData::Dib,
                   Bytes().longs({40, 2, 2}).words({1, 8}).longs({0, 0, 0, 0, 0xFFFFFFFF, 0}))
        << false;
    // 200 colours would need 800 bytes, and 40 follow.
    QTest::newRow("dib palette larger than the data")
        << picture(PictureData::Dib, Bytes()
                                         .longs({40, 2, 2})
                                         .words({1, 8})
                                         .longs({0, 0, 0, 0, 200, 0})
                                         .raw(QByteArray(40, 0)))
        << false;
    QTest::newRow("dib header size absurd")
        << picture(PictureData::Dib, Bytes().longs({0x7FFFFFFF, 2, 2}).raw(QByteArray(64, 0)))
        << false;
    // Compression 1 is run-length coding of 8-bit indices, which a depth of 24 contradicts.
    QTest::newRow("dib rle with the wrong depth")
        << picture(PictureData::Dib, dib(2, 2, 24, Bytes().u8(2).u8(0), {}, 1)) << false;
    // 10^10 pixels overflow a 32-bit count, and the two bytes of data can't justify an image of
    // that size.
    QTest::newRow("dib rle huge with few bytes")
        << picture(PictureData::Dib,
                   dib(100000, 100000, 8, Bytes().u8(2).u8(0), QByteArray(4, 0), 1))
        << false;
    // Absolute mode announces 200 indices and a single one follows. Run-length data may leave
    // pixels unset, so what was read still makes an image.
    QTest::newRow("dib rle cut inside absolute mode")
        << picture(PictureData::Dib, dib(4, 2, 8, Bytes().u8(0).u8(200).u8(1), palette({kRed}), 1))
        << true;
    // The delta moves 255 right and 255 rows on, far outside a 4 by 2 bitmap, and a run of five
    // follows there. Those pixels have nowhere to go, but the image itself is kept.
    QTest::newRow("dib rle delta far away")
        << picture(PictureData::Dib, dib(4, 2, 8, Bytes().u8(0).u8(2).u8(255).u8(255).u8(5).u8(0),
                                         palette({kRed}), 1))
        << true;
    QTest::newRow("dib holding a broken png")
        << picture(PictureData::Dib, Bytes()
                                         .longs({40, 3, 2})
                                         .words({1, 0})
                                         .longs({5, 0, 0, 0, 0, 0})
                                         .raw("\x89PNG\r\n\x1a\n garbage"))
        << false;

    // One picture is changed step by step, and each row stores it as it is at that point, so the
    // order of the assignments matters. At first 16 one-bit pixels need two bytes a row, six for
    // three rows, and four are given.
    PictureData ddb = picture(PictureData::Ddb, QByteArray(4, 0));
    ddb.width = 16;
    ddb.height = 3;
    QTest::newRow("ddb bits cut") << ddb << false;
    ddb.height = -1;
    QTest::newRow("ddb negative height") << ddb << false;
    ddb.height = 1;
    ddb.bitsPerPixel = 3;
    QTest::newRow("ddb odd depth") << ddb << false;
    ddb.bitsPerPixel = 1;
    ddb.widthBytes = 1;
    // 16 pixels need two bytes and the row length says one.
    QTest::newRow("ddb row narrower than its pixels") << ddb << false;
    ddb.widthBytes = INT_MAX;
    QTest::newRow("ddb huge row") << ddb << false;
    // Back to 0 before the planes change, so that the huge row length can't be what gets the next
    // row refused.
    ddb.widthBytes = 0;
    ddb.planes = 1000;
    QTest::newRow("ddb absurd planes") << ddb << false;

    // A complete metafile that sets its window and draws nothing. The rows below cut it at various
    // places.
    const QByteArray header = wmf100({});
    QTest::newRow("wmf empty") << picture(PictureData::Wmf, {}) << false;
    QTest::newRow("wmf not a metafile") << picture(PictureData::Wmf, "garbage data here") << false;
    // 18 bytes are just the file header. No window record is left and the picture has no size of
    // its own, so there is no frame to draw in.
    QTest::newRow("wmf header only, nothing frames it")
        << picture(PictureData::Wmf, header.left(18)) << false;
    // Nine bytes take the end record, which has six, and three of the record before it. The window
    // is set earlier, so an image still results.
    QTest::newRow("wmf record cut")
        << picture(PictureData::Wmf, header.left(header.size() - 9)) << true;
    // The size is in 16-bit words; doubled to bytes it is 0xFFFFFFFE, more than a signed 32-bit
    // integer holds.
    QTest::newRow("wmf record longer than the data")
        << picture(PictureData::Wmf, wmf100({Bytes().u32(0x7FFFFFFF).u16(0x041B).words({1, 2})}))
        << true;
    // A reader that advances by this size would stay on the same record for ever.
    QTest::newRow("wmf record of size zero")
        << picture(PictureData::Wmf, wmf100({Bytes().u32(0).u16(0x041B)})) << true;
    QTest::newRow("wmf polygon count past the record")
        << picture(PictureData::Wmf, wmf100({wmfRecord(0x0324, {30000, 0, 0, 10, 10})})) << true;
    // 0x8000 is -32768 as a signed 16-bit count.
    QTest::newRow("wmf polygon count negative")
        << picture(PictureData::Wmf, wmf100({wmfRecord(0x0324, {0x8000, 0, 0, 10, 10})})) << true;
    QTest::newRow("wmf polypolygon counts past the record")
        << picture(PictureData::Wmf, wmf100({wmfRecord(0x0538, {3, 0xFFFF, 0xFFFF, 2, 1, 1})}))
        << true;
    QTest::newRow("wmf text count past the record")
        << picture(PictureData::Wmf, wmf100({wmfRecord(0x0A32, {10, 10, 30000, 6, 0, 0})})) << true;
    // The header announces eight slots. Both numbers are far beyond, and the rectangle after them
    // is there to be read as usual.
    QTest::newRow("wmf select and delete out of range")
        << picture(PictureData::Wmf, wmf100({wmfRecord(0x012D, {60000}), wmfRecord(0x01F0, {65535}),
                                             wmfRecord(0x041B, {10, 10, 0, 0})}))
        << true;
    // Nothing was saved before, neither for the absolute 5 nor for the relative 0x8000, which is
    // -32768.
    QTest::newRow("wmf restore never saved")
        << picture(PictureData::Wmf, wmf100({wmfRecord(0x0127, {5}), wmfRecord(0x0127, {0x8000})}))
        << true;
    // Scaling to the window would divide by zero. wmf is used directly, since wmf100 would have
    // set a usable window first.
    QTest::newRow("wmf window of zero size")
        << picture(PictureData::Wmf,
                   wmf({wmfRecord(0x020C, {0, 0}), wmfRecord(0x041B, {1, 1, 0, 0})}))
        << false;
    // The bitmap is cut to its header and 10 of 16 bytes of bits. Only this record is lost; the
    // metafile still gives an image.
    QTest::newRow("wmf StretchDIBits with a broken DIB")
        << picture(PictureData::Wmf,
                   wmf100({wmfRecord(
                       0x0F43, {kSrcCopy & 0xFFFF, kSrcCopy >> 16, 0, 2, 2, 0, 0, 100, 100, 0, 0},
                       good.left(50))}))
        << true;
    // Pen width, font size and line end sit at the limits of 16 bits: 0x8000 is a height of
    // -32768. Pen and font take slots 2 and 3. The font record also ends without a face name.
    QTest::newRow("wmf huge pen and font")
        << picture(PictureData::Wmf,
                   wmf100({wmfRecord(0x02FA, {0, 32767, 0, 0, 0}), wmfRecord(0x012D, {2}),
                           wmfRecord(0x02FB, {0x8000, 32767, 0, 0, 32767, 0, 0, 0, 0}),
                           wmfRecord(0x012D, {3}), wmfRecord(0x0214, {0, 0}),
                           wmfRecord(0x0213, {-32768, 32767}),
                           wmfRecord(0x0521, {2}, Bytes().u8('h').u8('i').words({0, 0}))}))
        << true;

    // Each ellipse covers the whole picture, so the painting asked for is out of proportion to the
    // file's 14 bytes a record. An image has to come back, with or without every ellipse in it.
    QList<QByteArray> overdrawn(200000, wmfRecord(0x0418, {100, 100, 0, 0}));
    overdrawn.prepend(wmfRecord(0x02FA, {1, 0, 0, 0, 0})); // a dashed pen over every ellipse
    // Placed right after the pen it selects and before the first ellipse.
    overdrawn.insert(1, wmfRecord(0x012D, {2}));
    QTest::newRow("wmf drawing the whole picture over and over")
        << picture(PictureData::Wmf, wmf100(overdrawn)) << true;

    const QByteArray emfGood = emf100({emfRect(0, 0, 10, 10)});
    QTest::newRow("emf header cut") << picture(PictureData::Emf, emfGood.left(60)) << false;
    // Byte 40 is the first of the signature, after type, size, bounds and frame.
    QByteArray badSignature = emfGood;
    badSignature[40] = 'X';
    QTest::newRow("emf wrong signature") << picture(PictureData::Emf, badSignature) << false;
    QByteArray noFrame = emfGood;
    // Bytes 8 to 23 are the bounds and 24 to 39 the frame. The frame becomes all zero, and the
    // bounds get -1 for right and bottom, so neither gives a size to draw at.
    for (int i = 8; i < 40; ++i)
        noFrame[i] = i >= 16 && i < 24 ? '\xFF' : '\0'; // bounds (0,0)-(-1,-1), frame empty
    QTest::newRow("emf empty frame and bounds") << picture(PictureData::Emf, noFrame) << false;
    // Takes the 20 bytes of the end record and the last two of the rectangle.
    QTest::newRow("emf record cut")
        << picture(PictureData::Emf, emfGood.left(emfGood.size() - 22)) << true;
    QTest::newRow("emf record size not a multiple of four")
        << picture(PictureData::Emf, emf100({Bytes().u32(43).u32(13).raw(QByteArray(8, 0))}))
        << true;
    // At four bytes a point this count needs nearly 2^33 bytes, which wraps in 32-bit arithmetic.
    QTest::newRow("emf point count past the record")
        << picture(PictureData::Emf,
                   emf100({emfRecord(86, Bytes().longs({0, 0, 0, 0, 0x7FFFFFFF}))}))
        << true;
    // The two counts add up to 0xFFFFFFFE in 32 bits, while the record declares four points in
    // total.
    QTest::newRow("emf polypolygon counts overflowing")
        << picture(
               PictureData::Emf,
               emf100({emfRecord(91, Bytes().longs({0, 0, 0, 0, 2, 4, 0xFFFFFFFF, 0xFFFFFFFF}))}))
        << true;
    QTest::newRow("emf text offsets out of the record")
        << picture(PictureData::Emf,
                   emf100({emfRecord(84, Bytes().longs({0, 0, 0, 0, 1, 0, 0, 0, 0, 0x40000000,
                                                        0xFFFFFFF0, 0, 0, 0, 0, 0, 0xFFFFFFFF}))}))
        << true;
    // 0xFFFFFFF0 plus 0x20 wraps to 0x10 in 32 bits, which looks like a place inside the record. A
    // bounds check has to add in a wider type or subtract instead.
    QTest::newRow("emf bitmap offsets out of the record")
        << picture(PictureData::Emf,
                   emf100({emfRecord(
                       81, Bytes().longs({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0xFFFFFFF0, 0x20,
                                          0x7FFFFFFF, 0x7FFFFFFF, 0, kSrcCopy, 100, 100}))}))
        << true;
    QTest::newRow("emf transform of infinities")
        << picture(PictureData::Emf,
                   emf100({emfRecord(35, xformInfinite()), emfRect(0, 0, 10, 10)}))
        << true;
    // The width, INT_MAX less INT_MIN, doesn't fit in an int.
    QTest::newRow("emf coordinates at the extremes")
        << picture(PictureData::Emf,
                   emf100({emfRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                           emfRecord(42, Bytes().longs({INT_MIN, 0, INT_MAX, 1}))}))
        << true;
    // A table indexed by handle would have to grow to 2^31 entries for this one. Creating,
    // selecting and deleting are each tried.
    QTest::newRow("emf huge handle")
        << picture(PictureData::Emf, emf100({emfRecord(39, Bytes().longs({0x7FFFFFFF, 0, 0, 0})),
                                             emfRecord(37, Bytes().u32(0x7FFFFFFF)),
                                             emfRecord(40, Bytes().u32(0xFFFFFFFF))}))
        << true;
    // The region claims 0x7FFFFFFF rectangles, yet the record ends before its bounds.
    QTest::newRow("emf clip region with a huge count")
        << picture(PictureData::Emf,
                   emf100({emfRecord(75, Bytes().longs({48, 1, 32, 1, 0x7FFFFFFF, 16}))}))
        << true;
    const QByteArray pictGood = pictIndexed(2, 2, {kRed}, QByteArray(4, '\0'));
    QTest::newRow("pict without its version opcode")
        << picture(PictureData::MacPict, Bytes().be16(0).raw(qdRect(0, 0, 2, 2)).be16(0x00FF))
        << false;
    // The four bytes cut are the pixels themselves, so the colour table is complete and the end
    // opcode stands where the rows should be. A picture without a usable bitmap gives no image.
    QTest::newRow("pict bitmap cut short")
        << picture(PictureData::MacPict, pict2(2, 2, pictGood.left(pictGood.size() - 4))) << false;
    // An opcode whose length isn't known can't be stepped over, so whatever follows it is out of
    // reach.
    QTest::newRow("pict opcode of unknown length")
        << picture(PictureData::MacPict, pict2(2, 2, Bytes().be16(0x0012).be16(7))) << false;
    // As a file a picture starts with 512 bytes that aren't part of it; zeros stand for them here,
    // and the frame and version opcode have to be found behind them.
    QTest::newRow("pict with its 512-byte file header")
        << picture(PictureData::MacPict, QByteArray(512, '\0') + pict2(2, 2, pictGood)) << true;
}

void TestPictureDecoder::malformed()
{
    QFETCH(PictureData, picture);
    QFETCH(bool, drawn);
    const QImage image = rtf::decodePicture(picture, QSize(100, 100));
    // Just null or not null is compared. For the rows marked true the image's content is left
    // open, since how much gets drawn from broken data isn't fixed.
    QCOMPARE(!image.isNull(), drawn);
}

namespace {

// A negative height asks for letters of that size without the space above them. The charset
// decides how the single bytes of a text record are read. The face is cut or filled with zeros to
// 32 bytes.
QByteArray wmfFont(int height, int charset, const char *face = "Arial")
{
    QByteArray name(face);
    name.resize(32, '\0');
    return wmfRecord(0x02FB, {height, 0, 0, 0, 400},
                     Bytes().u8(0).u8(0).u8(0).u8(charset).u32(0).raw(name));
}

// Creates handle 3, so a drawing must select 3 before its text. The face field is 64 bytes, 32
// UTF-16 units, and the charset byte of 1 leaves the choice to the default.
QByteArray emfFont(int height, const QString &face = QStringLiteral("Arial"))
{
    QByteArray name(reinterpret_cast<const char *>(face.utf16()), face.size() * 2);
    name.resize(64, '\0');
    return emfRecord(
        82, Bytes().longs({3, height, 0, 0, 0, 400}).u8(0).u8(0).u8(0).u8(1).u32(0).raw(name));
}

// ExtTextOutW of `text` at (x, y) with no advances.
QByteArray emfText(int x, int y, const QString &text)
{
    QByteArray chars(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // Keeps the record a multiple of four bytes: one letter takes two and gets two zeros. The
    // count in the record is still text.size(), so the padding isn't drawn.
    if (chars.size() % 4)
        chars.append(2, '\0');
    // The text starts at offset 76, after 8 bytes of header and 17 fields of four bytes.
    return emfRecord(
        84,
        Bytes().longs({0, 0, 0, 0, 1, 0, 0, x, y, text.size(), 76, 0, 0, 0, 0, 0, 0}).raw(chars));
}

// Where the picture differs from `background`, as a bounding box.
QRect inked(const QImage &image, QRgb background)
{
    // Starts as a null rectangle and grows by each differing pixel. It stays empty if nothing was
    // drawn, which the caller checks first.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), background))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

void TestPictureDecoder::drawsText_data()
{
    QTest::addColumn<PictureData>("picture");
    QTest::addColumn<QRect>("within");  // every mark lies inside
    QTest::addColumn<QPoint>("marked"); // a point inside the marks' box

    const QByteArray blackText = wmfRecord(0x0209, {0, 0});
    // With the default opaque mode the box behind the letters would be painted too and counted as
    // marks.
    const QByteArray transparent = wmfRecord(0x0102, {1});
    QTest::newRow("wmf TextOut from the top left")
        << picture(PictureData::Wmf,
                   wmf100({wmfFont(-30, 0), wmfRecord(0x012D, {2}), blackText, transparent,
                           wmfRecord(0x0521, {2}, Bytes().u8('H').u8('H').words({10, 10}))}))
        << QRect(10, 10, 60, 32) << QPoint(15, 25);
    // Alignment 2 | 8 makes (90, 90) the right bottom corner of the text. This record stores y, x,
    // count and options before the letters, while TextOut stores y and x after them.
    QTest::newRow("wmf ExtTextOut aligned right and bottom")
        << picture(PictureData::Wmf,
                   wmf100({wmfFont(-30, 0), wmfRecord(0x012D, {2}), blackText, transparent,
                           wmfRecord(0x012E, {2 | 8}),
                           wmfRecord(0x0A32, {90, 90, 2, 0}, Bytes().u8('H').u8('H'))}))
        << QRect(30, 55, 61, 36) << QPoint(85, 75);
    // 6 | 24 centres the text on x = 50 and stands it on y = 50, so the marks may reach no lower
    // than that row.
    QTest::newRow("wmf ExtTextOut centred on the baseline")
        << picture(PictureData::Wmf,
                   wmf100({wmfFont(-30, 0), wmfRecord(0x012D, {2}), blackText, transparent,
                           wmfRecord(0x012E, {6 | 24}),
                           wmfRecord(0x0A32, {50, 50, 1, 0}, Bytes().u8('H').u8(0))}))
        << QRect(35, 25, 31, 26) << QPoint(50, 40);
    // The first advance of 80 puts the second letter at x = 90. The point (82, 20) is inside the
    // box of all marks only if the letters are that far apart; with the font's own spacing the box
    // would end much earlier.
    QTest::newRow("wmf ExtTextOut advances spread the letters")
        << picture(
               PictureData::Wmf,
               wmf100({wmfFont(-20, 0), wmfRecord(0x012D, {2}), blackText, transparent,
                       wmfRecord(0x0A32, {10, 0, 2, 0}, Bytes().u8('I').u8('I').words({80, 10}))}))
        << QRect(0, 10, 100, 22) << QPoint(82, 20);
    QTest::newRow("emf ExtTextOutW")
        << picture(PictureData::Emf,
                   emf100({emfFont(-30), emfRecord(37, Bytes().u32(3)),
                           emfRecord(18, Bytes().u32(1)), emfText(10, 10, QStringLiteral("ЖЖ"))}))
        << QRect(10, 10, 70, 32) << QPoint(15, 25);
    // Flag 0x200 stores the letters as single bytes and 0x100 leaves out the rectangle, so the
    // text follows the scales directly. With the rectangle assumed, the letters would be read from
    // the wrong place.
    QTest::newRow("emf small text out, 8-bit, no rectangle")
        << picture(
               PictureData::Emf,
               emf100({emfFont(-30), emfRecord(37, Bytes().u32(3)), emfRecord(18, Bytes().u32(1)),
                       emfRecord(108, Bytes()
                                          .longs({10, 10, 2, 0x100 | 0x200, 1})
                                          .f32(1)
                                          .f32(1)
                                          .u8('H')
                                          .u8('H')
                                          .u16(0))}))
        << QRect(10, 10, 60, 32) << QPoint(15, 25);
    QTest::newRow("emf text follows the world transform")
        << picture(PictureData::Emf,
                   emf100({emfFont(-30), emfRecord(37, Bytes().u32(3)),
                           emfRecord(18, Bytes().u32(1)), emfRecord(35, xform(1, 0, 0, 1, 50, 50)),
                           emfText(0, 0, QStringLiteral("ЖЖ"))}))
        << QRect(50, 50, 50, 50) << QPoint(55, 65);
}

void TestPictureDecoder::drawsText()
{
    QFETCH(PictureData, picture);
    QFETCH(QRect, within);
    QFETCH(QPoint, marked);
    const QImage image =
        rtf::decodePicture(picture, QSize(100, 100)).convertToFormat(QImage::Format_ARGB32);
    const QRect box = inked(image, kNone);
    // Comes first because contains and the box's numbers mean nothing for an empty rectangle.
    QVERIFY2(!box.isEmpty(), "nothing drawn");
    QVERIFY2(within.contains(box), qPrintable(QStringLiteral("marks at %1,%2 %3×%4")
                                                  .arg(box.x())
                                                  .arg(box.y())
                                                  .arg(box.width())
                                                  .arg(box.height())));
    QVERIFY(box.contains(marked));
}

void TestPictureDecoder::textCodePage()
{
    // The same byte drawn with a Cyrillic font draws the letter the UTF-16 record names.
    const auto wmfWith = [](int charset) {
        // Height, position and colour match those of the EMF picture below, so charset and letter
        // coding are the only differences left. The second byte just pads the one-letter string.
        return rtf::decodePicture(
            picture(PictureData::Wmf,
                    wmf100({wmfFont(-40, charset), wmfRecord(0x012D, {2}),
                            wmfRecord(0x0209, {0, 0}), wmfRecord(0x0102, {1}),
                            wmfRecord(0x0A32, {10, 10, 1, 0}, Bytes().u8(0xC6).u8(0))})),
            QSize(100, 100));
    };
    const QImage unicode = rtf::decodePicture(
        picture(PictureData::Emf,
                emf100({emfFont(-40), emfRecord(37, Bytes().u32(3)), emfRecord(18, Bytes().u32(1)),
                        emfText(10, 10, QStringLiteral("Ж"))})),
        QSize(100, 100));
    // Charset 204 reads 0xC6 as Ж. Under charset 0 it is another letter, so a decoder that ignores
    // the charset fails one of these two checks.
    QCOMPARE(wmfWith(204), unicode);
    QVERIFY(wmfWith(0) != unicode);
}

void TestPictureDecoder::opaqueTextBackground()
{
    // GDI's default background mode is opaque: text boxes cover what lies beneath.
    const auto draw = [](std::initializer_list<QByteArray> mode) {
        // Layers in order: a red rectangle over the whole window, then the font and a green
        // background colour. The records in mode go in just before the text, as they must be in
        // force when it is drawn.
        QList<QByteArray> records{wmfRecord(0x041B, {100, 100, 0, 0}), wmfFont(-30, 0),
                                  wmfRecord(0x012D, {2}), wmfRecord(0x0201, {0xFF00, 0})};
        records += QList<QByteArray>(mode);
        // A full stop leaves most of its box unmarked. (12, 12) is near the box's top left corner,
        // so it shows the background and not the letter.
        records += wmfRecord(0x0521, {1}, Bytes().u8('.').u8(0).words({10, 10}));
        return rtf::decodePicture(picture(PictureData::Wmf, wmf100(records)), QSize(100, 100))
            .convertToFormat(QImage::Format_ARGB32);
    };
    QVERIFY(near(draw({}).pixel(12, 12), kGreen));
    QVERIFY(near(draw({wmfRecord(0x0102, {1})}).pixel(12, 12), kRed));
}

void TestPictureDecoder::sizes_data()
{
    QTest::addColumn<PictureData>("picture");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("expected");

    PictureData metafile = picture(PictureData::Wmf, wmf100({wmfRecord(0x041B, {10, 10, 0, 0})}));
    // Sizes are in hundredths of a millimetre here: 2540 is 25.4 mm, which the second row expects
    // as 96 pixels.
    metafile.width = 2540; // one inch
    metafile.height = 1270;
    QTest::newRow("metafile at the size asked") << metafile << QSize(30, 40) << QSize(30, 40);
    QTest::newRow("metafile at its own size when none is asked")
        << metafile << QSize() << QSize(96, 48);
    // The longer side is brought down to 4096 and the other follows in proportion, so 2:1 is kept.
    QTest::newRow("metafile too large is scaled down")
        << metafile << QSize(100000, 50000) << QSize(4096, 2048);
    QImage source(5, 3, QImage::Format_RGB32);
    source.fill(Qt::red);
    // A PNG comes back in the size it was stored in, whatever size is asked; scaling is left to
    // the caller.
    QTest::newRow("png keeps its own size")
        << picture(PictureData::Png, fixture::png(source)) << QSize(50, 50) << QSize(5, 3);
    QTest::newRow("png labelled jpeg still drawn")
        << picture(PictureData::Jpeg, fixture::png(source)) << QSize() << QSize(5, 3);
}

void TestPictureDecoder::sizes()
{
    QFETCH(PictureData, picture);
    QFETCH(QSize, asked);
    QFETCH(QSize, expected);
    QCOMPARE(rtf::decodePicture(picture, asked).size(), expected);
}

// Text needs the font database, hence a (headless) GUI application.
// Every picture is refused before anything is allocated when its data cannot fill the size it
// declares, or when the size is beyond any picture's.
void TestPictureDecoder::declaredSizeAgainstData_data()
{
    QTest::addColumn<PictureData>("picture");
    QTest::addColumn<bool>("drawn");

    // In run-length data these two bytes end the bitmap, leaving all its pixels unset.
    const QByteArray endOfBitmap = Bytes().u8(0).u8(1);
    const QByteArray grey = palette({0xFF808080});
    const auto dibPicture = [](const QByteArray &data) { return picture(PictureData::Dib, data); };
    QTest::newRow("rle8 32768 x 1024 from two bytes")
        << dibPicture(dib(32768, 1024, 8, endOfBitmap, grey, 1)) << false;
    QTest::newRow("rle8 4096 x 4096 from two bytes")
        << dibPicture(dib(4096, 4096, 8, endOfBitmap, grey, 1)) << false;
    // 8192 * 512 is 4,194,304 pixels, a quarter of the budget the test gives, so the budget alone
    // wouldn't refuse it. The two bytes of data have to count against it.
    QTest::newRow("rle4 8192 x 512 from two bytes")
        << dibPicture(dib(8192, 512, 4, endOfBitmap, grey, 2)) << false;
    // 255 is the longest run one count byte can hold, so this is close to the most pixels that
    // run-length data can yield: 512 bytes for 255 * 128 = 32,640.
    Bytes runRows; // each row one run of 255 pixels, then the end of the line
    for (int row = 0; row < 128; ++row)
        runRows.u8(255).u8(0).u8(0).u8(0);
    QTest::newRow("rle8 255 x 128 from one run a row")
        << dibPicture(dib(255, 128, 8, runRows, grey, 1)) << true;
    QTest::newRow("rle8 64 x 64 from two bytes: within what any data may leave blank")
        << dibPicture(dib(64, 64, 8, endOfBitmap, grey, 1)) << true;
    // A row takes 3,000 bytes, so the bitmap would need 3,000,000.
    QTest::newRow("24 bpp 1000 x 1000 with one row of bits")
        << dibPicture(dib(1000, 1000, 24, QByteArray(3000, '\0'))) << false;
    // 100 pixels take 300 bytes, already a multiple of four, so 30,000 bytes are the exact size
    // and nothing is padding.
    QTest::newRow("24 bpp 100 x 100 with all its bits")
        << dibPicture(dib(100, 100, 24, QByteArray(30000, '\0'))) << true;
    // One-bit rows of 30,000 pixels take 3,750 bytes each; the data holds two.
    PictureData ddb = picture(PictureData::Ddb, QByteArray(2, '\0'));
    ddb.width = 30000;
    ddb.height = 30000;
    ddb.bitsPerPixel = 1;
    QTest::newRow("ddb 30000 x 30000 from two bytes") << ddb << false;
    // The picture's frame is just 2 by 2, so the size has to be checked on the bitmap inside it.
    // The zeros are a colour table of one black entry, its count stored less one.
    QTest::newRow("pict 8 bpp 4096 x 4096 from a few bytes")
        << picture(PictureData::MacPict, pict2(2, 2,
                                               Bytes()
                                                   .be16(0x0098)
                                                   .be16(0x8000 | 4096)
                                                   .raw(qdRect(0, 0, 4096, 4096))
                                                   .raw(pixMapFields(0, 8, 1))
                                                   .be32(0)
                                                   .be16(0)
                                                   .be16(0)
                                                   .be16(0)
                                                   .be16(0)
                                                   .be16(0)
                                                   .be16(0)
                                                   .raw(qdRect(0, 0, 4096, 4096))
                                                   .raw(qdRect(0, 0, 2, 2))
                                                   .be16(0)
                                                   .raw(QByteArray(16, '\x81'))))
        << false;
    // Charged before it is decoded, the bitmap overdraws the document's budget: the picture is
    // left out.
    QTest::newRow("wmf stretching a 32768 x 1024 run-length bitmap")
        << picture(PictureData::Wmf,
                   wmf100({wmfRecord(0x0F43, {0x20, 0xCC, 0, 1024, 32768, 0, 0, 100, 100, 0, 0},
                                     dib(32768, 1024, 8, endOfBitmap, grey, 1))}))
        << false;
}

void TestPictureDecoder::declaredSizeAgainstData()
{
    QFETCH(PictureData, picture);
    QFETCH(bool, drawn);
    // 16,777,216 pixels, and a new budget for each row, so no row uses up what another needs.
    rtf::PictureBudget budget(qint64(1) << 24);
    const QImage image = rtf::decodePicture(picture, QSize(100, 100), budget);
    QCOMPARE(!image.isNull(), drawn);
}

// A document's pictures share one budget: once spent, the rest come back empty.
void TestPictureDecoder::documentBudget_data()
{
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<PictureData>("picture");
    QTest::addColumn<QList<bool>>("drawn"); // the same picture decoded again and again

    // 10,000 pixels each. From 25,000 two can be paid, which leaves 5,000 and refuses the third
    // and fourth; 9,999 is one short of the first.
    const PictureData bitmap =
        picture(PictureData::Dib, dib(100, 100, 24, QByteArray(30000, '\0')));
    QTest::newRow("bitmaps: two fit")
        << qint64(25000) << qint64(1000) << bitmap << QList<bool>{true, true, false, false};
    QTest::newRow("bitmaps: none fits")
        << qint64(9999) << qint64(1000) << bitmap << QList<bool>{false, false};
    const PictureData metafile =
        picture(PictureData::Wmf, wmf100({wmfRecord(0x041B, {80, 80, 20, 20})}));
    // A metafile has no pixels of its own and is charged for the 100 by 100 image it is drawn on.
    QTest::newRow("metafiles: the image each is drawn on")
        << qint64(25000) << qint64(1000) << metafile << QList<bool>{true, true, false};
    // With the seven records wmf100 puts in front and the end record, the file has 608. The pixel
    // budget of the row is far more than three images need, so only the records can run out.
    QList<QByteArray> lines;
    for (int i = 0; i < 600; ++i)
        lines << wmfRecord(0x0213, {i % 100, i % 100});
    // Records are counted in batches of 256: the first picture takes 512 of them.
    QTest::newRow("metafile records: none left for a third picture")
        << (qint64(1) << 20) << qint64(1024) << picture(PictureData::Wmf, wmf100(lines))
        << QList<bool>{true, true, false};
}

void TestPictureDecoder::documentBudget()
{
    QFETCH(qint64, pixels);
    QFETCH(qint64, records);
    QFETCH(PictureData, picture);
    QFETCH(QList<bool>, drawn);
    // Made once outside the loop, so what one picture spends is gone for the next. Moving it
    // inside would make the rows that expect a refusal fail.
    rtf::PictureBudget budget(pixels, records);
    for (int i = 0; i < drawn.size(); ++i)
        QVERIFY2(rtf::decodePicture(picture, QSize(100, 100), budget).isNull() != drawn.at(i),
                 qPrintable(QString::number(i)));
}

// Work for a document no longer shown stops: a decoder that outlives its document, or whose
// document's pictures were cancelled, gives nothing.
void TestPictureDecoder::cancelledDocumentDecodesNothing()
{
    rtf::Picture good;
    good.data = picture(PictureData::Dib, dib(2, 2, 24, rows24({{kRed, kGreen}, {kBlue, kWhite}})));
    auto doc = std::make_unique<QTextDocument>();
    auto *pictures = new rtf::DocumentPictures(*doc);
    pictures->add(QStringLiteral("a"), good);
    // Both decoders are made while the document exists. The first is run at once to show that this
    // picture can be decoded, so a null from the second can't be blamed on the data.
    const auto first = pictures->decoder(QStringLiteral("a"), 1);
    const auto second = pictures->decoder(QStringLiteral("a"), 1);
    QVERIFY(!first().isNull());
    QCOMPARE(rtf::DocumentPictures::of(*doc), pictures);
    // Must come between the two calls. The second decoder outlives the document it was made for
    // and has to notice that when run; pictures isn't used after this.
    doc.reset();
    QVERIFY(second().isNull());
}

// The moc output is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header, and the generated code needs the full class definition.
QTEST_MAIN(TestPictureDecoder)
#include "tst_picture_decoder.moc"
