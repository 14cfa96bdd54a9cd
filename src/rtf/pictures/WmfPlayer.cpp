#include "rtf/pictures/WmfPlayer.h"

#include "rtf/CodePage.h"
#include "rtf/pictures/ByteReader.h"
#include "rtf/pictures/Dib.h"
#include "rtf/pictures/GdiCanvas.h"

#include <cmath>

namespace rtf::pictures {

namespace {

// Record types by the names Microsoft's WMF documentation (and wingdi.h) gives them.
enum RecordType : quint16
{
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_OFFSETWINDOWORG = 0x020F,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_CREATEBITMAPINDIRECT = 0x02FD,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEBITMAP = 0x06FE,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr int kMaxRecords = 1'000'000;

// One record: its parameters start at `p`, its data ends at `end`.
struct Record
{
    ByteReader &in;
    qint64 p;
    qint64 end;
    quint16 function;

    qint16 s(int index) const { return in.i16(p + 2 * index); }
    quint16 u(int index) const { return in.u16(p + 2 * index); }
    quint32 u32(int index) const { return in.u32(p + 2 * index); }
    QPointF point(int yIndex) const { return QPointF(s(yIndex + 1), s(yIndex)); }
    // Four words bottom, right, top, left, as GDI stores rectangles in records.
    QRectF rect(int index) const
    {
        return QRectF(QPointF(s(index + 3), s(index + 2)), QPointF(s(index + 1), s(index)));
    }
    qint64 words() const { return (end - p) / 2; }
    QByteArrayView bytes(int fromWord) const
    {
        const qint64 at = p + 2 * qint64(fromWord);
        return at <= end ? in.slice(at, end - at) : QByteArrayView();
    }
    QPolygonF points(qint64 at, qint64 count) const
    {
        QPolygonF result;
        if (count <= 0 || !in.has(at, count * 4) || at + count * 4 > end)
            return result;
        result.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            result << QPointF(in.i16(at + 4 * i), in.i16(at + 4 * i + 2));
        return result;
    }
};

class WmfPlayer
{
public:
    WmfPlayer(ByteReader &in, GdiCanvas &canvas) : m_in(in), m_canvas(canvas) {}

    void play(qint64 start);

private:
    void record(const Record &r);
    void createFont(const Record &r);
    void text(const Record &r, QPointF at, qint64 stringAt, int count, quint32 options,
              const QRectF &rect, qint64 dxAt);
    void blit(const Record &r, int rasterWords, bool deviceIndependent, bool stretch);
    QString decode(QByteArrayView bytes);
    QImage dib(QByteArrayView bytes, DibColors colors);

    ByteReader &m_in;
    GdiCanvas &m_canvas;
    Decoders m_decoders;
};

void WmfPlayer::play(qint64 pos)
{
    for (int count = 0; count < kMaxRecords && m_canvas.playRecord(); ++count) {
        const qint64 size = qint64(m_in.u32(pos)) * 2;
        const quint16 function = m_in.u16(pos + 4);
        if (m_in.failed() || size < 6 || !m_in.has(pos, size) || function == META_EOF)
            return;
        record(Record{m_in, pos + 6, pos + size, function});
        pos += size;
    }
}

QString WmfPlayer::decode(QByteArrayView bytes)
{
    const LogFont &font = m_canvas.font();
    int codePage = codePageOfCharset(font.charset);
    if (const int symbolFont = symbolFontCodePage(font.face))
        codePage = symbolFont;
    else if (font.charset == 2)
        codePage = kPrivateCodePage;
    else if (codePage <= 0)
        codePage = 1252;
    QString out;
    m_decoders.decode(codePage, bytes, out);
    return out;
}

// Charged before it is decoded: a record of a few bytes may declare a huge bitmap.
QImage WmfPlayer::dib(QByteArrayView bytes, DibColors colors)
{
    return m_canvas.charge(dibPixels(bytes)) ? decodeDib(bytes, {}, colors) : QImage();
}

void WmfPlayer::createFont(const Record &r)
{
    LogFont font;
    font.height = r.s(0);
    font.width = r.s(1);
    font.escapement = r.s(2);
    font.weight = r.s(4);
    font.italic = m_in.u8(r.p + 10);
    font.underline = m_in.u8(r.p + 11);
    font.strikeOut = m_in.u8(r.p + 12);
    font.charset = m_in.u8(r.p + 13);
    QByteArrayView face = r.bytes(9);
    face = face.first(std::min<qsizetype>(face.size(), 32));
    const qsizetype nul = face.indexOf('\0');
    if (nul >= 0)
        face = face.first(nul);
    int codePage = codePageOfCharset(font.charset);
    m_decoders.decode(codePage > 0 ? codePage : 1252, face, font.face);
    m_canvas.createFont(m_canvas.firstFreeObject(), font);
}

void WmfPlayer::text(const Record &r, QPointF at, qint64 stringAt, int count, quint32 options,
                     const QRectF &rect, qint64 dxAt)
{
    if (count <= 0 || stringAt + count > r.end)
        return;
    const QString string = decode(m_in.slice(stringAt, count));
    std::vector<double> dx;
    // Advances count bytes; with one character per byte they line up with the string.
    if (dxAt >= 0 && dxAt + 2 * qint64(count) <= r.end && string.size() == count) {
        for (int i = 0; i < count; ++i)
            dx.push_back(m_in.i16(dxAt + 2 * i));
    }
    m_canvas.text(at, string, dx, options, rect);
}

// The *Blt records: a raster operation, source and destination rectangles and, unless the
// record is `rasterWords` long, a bitmap.
void WmfPlayer::blit(const Record &r, int rasterWords, bool deviceIndependent, bool stretch)
{
    const quint32 rop = r.u32(0);
    const bool withBitmap = r.words() + 3 != rasterWords;
    int i = 2;
    QRectF source;
    if (stretch) {
        source = QRectF(r.s(i + 3), r.s(i + 2), r.s(i + 1), r.s(i));
        i += 4;
    } else {
        source.setTopLeft(QPointF(r.s(i + 1), r.s(i)));
        i += 2;
    }
    if (!withBitmap)
        ++i; // a reserved word
    QRectF dest;
    if (stretch) {
        dest = QRectF(r.s(i + 3), r.s(i + 2), r.s(i + 1), r.s(i));
        i += 4;
    } else {
        const QSizeF size(r.s(i + 1), r.s(i));
        dest = QRectF(QPointF(r.s(i + 3), r.s(i + 2)), size);
        source.setSize(size);
        i += 4;
    }
    QImage image;
    if (withBitmap) {
        if (deviceIndependent) {
            image = dib(r.bytes(i), DibColors::Rgb);
        } else {
            const QByteArrayView bitmap = r.bytes(i);
            ByteReader header(bitmap);
            const qint16 width = header.i16(2);
            const qint16 height = header.i16(4);
            if (!m_canvas.charge(qint64(std::max<qint16>(width, 0)) * std::max<qint16>(height, 0)))
                return;
            image = decodeDdb(bitmap.size() > 10 ? bitmap.sliced(10) : QByteArrayView(), width,
                              height, header.i16(6), header.u8(9), header.u8(8));
        }
        if (image.isNull())
            return;
    }
    m_canvas.bitBlt(dest, image, source, rop);
}

void WmfPlayer::record(const Record &r)
{
    GdiCanvas &c = m_canvas;
    switch (r.function) {
    case META_SETMAPMODE:
        c.setMapMode(r.u(0));
        break;
    case META_SETWINDOWORG:
        c.setWindowOrg(r.point(0));
        break;
    case META_SETWINDOWEXT:
        c.setWindowExt(QSizeF(r.s(1), r.s(0)));
        break;
    case META_OFFSETWINDOWORG:
        c.setWindowOrg(c.windowOrg() + r.point(0));
        break;
    case META_SCALEWINDOWEXT: // yDenom, yNum, xDenom, xNum
        if (r.s(0) != 0 && r.s(2) != 0)
            c.setWindowExt(QSizeF(c.windowExt().width() * r.s(3) / r.s(2),
                                  c.windowExt().height() * r.s(1) / r.s(0)));
        break;
    // The viewport records (META_SETVIEWPORTORG, META_SETVIEWPORTEXT, META_OFFSETVIEWPORTORG,
    // META_SCALEVIEWPORTEXT) are left out on purpose: the
    // viewport is the picture's frame, as when a word processor plays the metafile.
    case META_SAVEDC:
        c.saveDC();
        break;
    case META_RESTOREDC:
        c.restoreDC(r.s(0));
        break;
    case META_CREATEPENINDIRECT: {
        LogPen pen;
        pen.style = r.u(0);
        pen.width = r.s(1);
        pen.color = colorRef(r.u32(3));
        c.createPen(c.firstFreeObject(), pen);
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        LogBrush brush;
        brush.style = r.u(0);
        brush.color = colorRef(r.u32(1));
        brush.hatch = r.u(3);
        if (brush.style > LogBrush::Hatched)
            brush.style = LogBrush::Solid;
        c.createBrush(c.firstFreeObject(), brush);
        break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        LogBrush brush;
        brush.style = LogBrush::Pattern;
        brush.color = Qt::gray;
        if (r.u(0) != 3)
            brush.pattern = dib(r.bytes(2), r.u(1) == 1 ? DibColors::PaletteIndex : DibColors::Rgb);
        c.createBrush(c.firstFreeObject(), brush);
        break;
    }
    case META_CREATEPATTERNBRUSH: { // a pattern brush from an old bitmap: drawn as grey
        LogBrush brush;
        brush.color = Qt::gray;
        c.createBrush(c.firstFreeObject(), brush);
        break;
    }
    case META_CREATEFONTINDIRECT:
        createFont(r);
        break;
    case META_CREATEPALETTE:
    case META_CREATEREGION:
    case META_CREATEBITMAP:
    case META_CREATEBITMAPINDIRECT:
        c.createOther(c.firstFreeObject());
        break;
    case META_SELECTOBJECT:
        c.selectObject(r.u(0));
        break;
    case META_DELETEOBJECT:
        c.deleteObject(r.u(0));
        break;
    case META_SETBKCOLOR:
        c.setBkColor(colorRef(r.u32(0)));
        break;
    case META_SETTEXTCOLOR:
        c.setTextColor(colorRef(r.u32(0)));
        break;
    case META_SETBKMODE:
        c.setBkMode(r.u(0));
        break;
    case META_SETTEXTALIGN:
        c.setTextAlign(r.u(0));
        break;
    case META_SETPOLYFILLMODE:
        c.setPolyFillMode(r.u(0));
        break;
    case META_INTERSECTCLIPRECT:
        c.intersectClipRect(r.rect(0));
        break;
    case META_EXCLUDECLIPRECT:
        c.excludeClipRect(r.rect(0));
        break;
    case META_SELECTCLIPREGION:
        c.resetClip();
        break;
    case META_MOVETO:
        c.moveTo(r.point(0));
        break;
    case META_LINETO:
        c.lineTo(r.point(0));
        break;
    case META_POLYGON:
        c.polygon(r.points(r.p + 2, r.s(0)));
        break;
    case META_POLYLINE:
        c.polyline(r.points(r.p + 2, r.s(0)));
        break;
    case META_POLYPOLYGON: {
        const int polygons = r.u(0);
        qint64 at = r.p + 2 + 2 * qint64(polygons);
        if (at > r.end)
            break;
        std::vector<QPolygonF> list;
        for (int i = 0; i < polygons; ++i) {
            const int count = r.u(1 + i);
            QPolygonF polygon = r.points(at, count);
            if (polygon.isEmpty())
                break;
            list.push_back(std::move(polygon));
            at += 4 * qint64(count);
        }
        c.polyPolygon(list);
        break;
    }
    case META_RECTANGLE:
        c.rectangle(r.rect(0));
        break;
    case META_ROUNDRECT:
        c.roundRect(r.rect(2), QSizeF(r.s(1), r.s(0)));
        break;
    case META_ELLIPSE:
        c.ellipse(r.rect(0));
        break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        const auto kind = r.function == META_ARC   ? GdiCanvas::Arc
                          : r.function == META_PIE ? GdiCanvas::Pie
                                                   : GdiCanvas::Chord;
        c.arc(kind, r.rect(4), r.point(2), r.point(0));
        break;
    }
    case META_SETPIXEL:
        c.setPixel(QPointF(r.s(3), r.s(2)), colorRef(r.u32(0)));
        break;
    case META_TEXTOUT: {
        const int count = r.s(0);
        if (count <= 0)
            break;
        const qint64 after = r.p + 2 + ((qint64(count) + 1) & ~qint64(1));
        text(r, QPointF(m_in.i16(after + 2), m_in.i16(after)), r.p + 2, count, 0, {}, -1);
        break;
    }
    case META_EXTTEXTOUT: {
        const int count = r.s(2);
        const quint16 options = r.u(3);
        QRectF rect;
        qint64 stringAt = r.p + 8;
        if (options & (GdiCanvas::Opaque | GdiCanvas::Clipped)) {
            rect = QRectF(QPointF(r.s(4), r.s(5)), QPointF(r.s(6), r.s(7)));
            stringAt += 8;
        }
        const qint64 dxAt = stringAt + ((qint64(count) + 1) & ~qint64(1));
        text(r, r.point(0), stringAt, count, options, rect, dxAt);
        break;
    }
    case META_PATBLT: // rop, height, width, y, x
        c.bitBlt(QRectF(r.s(5), r.s(4), r.s(3), r.s(2)), {}, {}, r.u32(0));
        break;
    case META_STRETCHDIB: {
        const QImage image =
            dib(r.bytes(11), r.u(2) == 1 ? DibColors::PaletteIndex : DibColors::Rgb);
        if (image.isNull())
            break;
        const int srcH = r.s(3);
        // The source rectangle counts rows from the bottom of the bitmap.
        const QRectF source(r.s(6), image.height() - r.s(5) - srcH, r.s(4), srcH);
        c.bitBlt(QRectF(r.s(10), r.s(9), r.s(8), r.s(7)), image, source, r.u32(0));
        break;
    }
    case META_SETDIBTODEV: { // drawn at its own size
        const QImage image =
            dib(r.bytes(9), r.u(0) == 1 ? DibColors::PaletteIndex : DibColors::Rgb);
        if (image.isNull())
            break;
        const QSizeF size(r.s(6), r.s(5));
        c.bitBlt(QRectF(QPointF(r.s(8), r.s(7)), size), image,
                 QRectF(QPointF(r.s(4), image.height() - r.s(3) - size.height()), size),
                 0x00CC0020);
        break;
    }
    case META_DIBSTRETCHBLT:
        blit(r, 14, true, true);
        break;
    case META_DIBBITBLT:
        blit(r, 12, true, false);
        break;
    case META_STRETCHBLT:
        blit(r, 14, false, true);
        break;
    case META_BITBLT:
        blit(r, 12, false, false);
        break;
    default: // palettes, escapes, regions, flood fills: nothing we draw
        break;
    }
}

} // namespace

bool looksLikeWmf(QByteArrayView data)
{
    ByteReader in(data);
    const qint64 start = in.u32(0) == kPlaceableKey ? 22 : 0;
    const quint16 type = in.u16(start);
    return !in.failed() && (type == 1 || type == 2) && in.u16(start + 2) == 9;
}

QImage playWmf(QByteArrayView data, QSize pixels, int mapMode, QSize size, PictureBudget &budget)
{
    if (!looksLikeWmf(data) || pixels.isEmpty())
        return {};
    ByteReader in(data);
    qint64 start = 0;
    QRectF window;
    bool haveOrg = false;
    bool haveExt = false;
    if (in.u32(0) == kPlaceableKey) {
        window = QRectF(QPointF(in.i16(6), in.i16(8)), QPointF(in.i16(10), in.i16(12)));
        haveOrg = haveExt = window.width() != 0 && window.height() != 0;
        start = 22;
    }
    const int objects = in.u16(start + 10);
    const qint64 first = start + 18;

    // The first window the metafile sets frames it; the document's mapping mode stands until
    // the metafile sets its own.
    bool haveMode = false;
    qint64 pos = first;
    for (int count = 0; count < kMaxRecords; ++count) {
        const qint64 recordSize = qint64(in.u32(pos)) * 2;
        const quint16 function = in.u16(pos + 4);
        if (in.failed() || recordSize < 6 || !in.has(pos, recordSize) || function == META_EOF)
            break;
        if (function == META_SETWINDOWORG && !haveOrg) {
            window.moveTopLeft(QPointF(in.i16(pos + 8), in.i16(pos + 6)));
            haveOrg = true;
        } else if (function == META_SETWINDOWEXT && !haveExt && in.i16(pos + 6) &&
                   in.i16(pos + 8)) {
            window.setSize(QSizeF(in.i16(pos + 8), in.i16(pos + 6)));
            haveExt = true;
        } else if (function == META_SETMAPMODE && !haveMode) {
            mapMode = in.u16(pos + 6);
            haveMode = true;
        }
        pos += recordSize;
    }
    if (mapMode < GdiCanvas::Text || mapMode > GdiCanvas::Anisotropic)
        mapMode = GdiCanvas::Anisotropic;

    const bool scalable = mapMode == GdiCanvas::Isotropic || mapMode == GdiCanvas::Anisotropic;
    if (!haveExt) {
        // No window: the document's size says how far the picture reaches in logical units.
        // Scalable modes give it in 0.01 mm (read at 96 dpi), the fixed ones in their own units.
        const double perUnit = scalable ? 96 / 2540.0 : 1.0;
        window.setSize(QSizeF(size.width() * perUnit, size.height() * perUnit));
        if (mapMode == GdiCanvas::LoMetric || mapMode == GdiCanvas::HiMetric ||
            mapMode == GdiCanvas::LoEnglish || mapMode == GdiCanvas::HiEnglish ||
            mapMode == GdiCanvas::Twips)
            window.setHeight(-window.height());
    }
    if (std::abs(window.width()) < 1e-9 || std::abs(window.height()) < 1e-9)
        return {};

    QImage image = blankCanvas(pixels, budget);
    if (image.isNull())
        return {};
    {
        GdiCanvas canvas(image, budget);
        canvas.setMapMode(mapMode);
        canvas.setWindowOrg(window.topLeft());
        if (scalable) {
            canvas.setWindowExt(window.size());
            canvas.setViewportExt(QSizeF(pixels));
        } else {
            // Device units equal logical ones; the frame is then stretched onto the image.
            const double unit = mapMode == GdiCanvas::Text        ? 1
                                : mapMode == GdiCanvas::LoMetric  ? 10
                                : mapMode == GdiCanvas::HiMetric  ? 100
                                : mapMode == GdiCanvas::LoEnglish ? 100 / 25.4
                                : mapMode == GdiCanvas::HiEnglish ? 1000 / 25.4
                                                                  : 1440 / 25.4;
            canvas.setDeviceUnitsPerMm(QSizeF(unit, unit));
            canvas.setDeviceToImage(
                QTransform::fromScale(pixels.width() / std::abs(window.width()),
                                      pixels.height() / std::abs(window.height())));
        }
        canvas.resizeObjects(objects);
        WmfPlayer(in, canvas).play(first);
        if (canvas.documentSpent())
            return {};
    }
    return image;
}

} // namespace rtf::pictures
