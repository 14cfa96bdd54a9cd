/*
 * Plays the records of an enhanced metafile onto a canvas to make a picture of a requested size.
 * The entry point checks the header, works out which part of the device space the picture shows,
 * maps that to the image and starts the player. The player walks the data record by record and
 * turns fields into drawing, state and object calls on the canvas, which carries the state between
 * records. The reading helpers share the position and size of the current record, so both must be
 * set before a record is dispatched. A malformed record size ends playback and keeps what has been
 * drawn.
 */
#include "rtf/pictures/EmfPlayer.h"

#include "rtf/CodePage.h"
#include "rtf/pictures/ByteReader.h"
#include "rtf/pictures/Dib.h"
#include "rtf/pictures/GdiCanvas.h"

#include <cmath>

namespace rtf::pictures {

namespace {

constexpr quint32 kEmfSignature = 0x464D4520;
constexpr int kMaxRecords = 1'000'000;

// Serves one playback. The reader and the canvas are borrowed and must outlive it; the reader's
// failed flag is not reset and ends play() at the next record.
class EmfPlayer
{
public:
    EmfPlayer(ByteReader &in, GdiCanvas &canvas) : m_in(in), m_canvas(canvas) {}

    void play();

private:
    // Readers relative to the current record; reads past its end fail like reads past the data.
    qint32 i32(qint64 at) { return inside(at, 4) ? m_in.i32(m_pos + at) : 0; }
    quint32 u32(qint64 at) { return inside(at, 4) ? m_in.u32(m_pos + at) : 0; }
    float f32(qint64 at) { return inside(at, 4) ? m_in.f32(m_pos + at) : 0.0f; }
    // Bounds a field by the current record, not by the whole data, so a short record cannot pick
    // up its neighbour's bytes. When this fails the helpers give zero or an empty view and leave
    // m_in unmarked, so playback goes on.
    bool inside(qint64 at, qint64 length) const
    {
        return at >= 0 && length >= 0 && at <= m_size && length <= m_size - at;
    }
    QByteArrayView bytes(qint64 at, qint64 length)
    {
        return inside(at, length) ? m_in.slice(m_pos + at, length) : QByteArrayView();
    }
    QPointF pointL(qint64 at) { return QPointF(i32(at), i32(at + 4)); }
    // Stored as two corners, not as corner and size, so the width or height can come out negative.
    QRectF rectL(qint64 at) { return QRectF(pointL(at), pointL(at + 8)); }
    // Six floats in the order m11, m12, m21, m22, dx, dy, which is the order QTransform's
    // constructor takes.
    QTransform xform(qint64 at)
    {
        return QTransform(f32(at), f32(at + 4), f32(at + 8), f32(at + 12), f32(at + 16),
                          f32(at + 20));
    }
    QPolygonF points(qint64 at, qint64 count, bool shortPoints);
    QImage bitmap(qint64 usageAt, qint64 offsetsAt, bool keepAlpha = false);

    void record(quint32 type);
    void polyPoly(quint32 type, bool shortPoints);
    void text(bool wide);
    void smallText();
    void blit(quint32 type);
    void clipRegion();

    ByteReader &m_in;
    GdiCanvas &m_canvas;
    Decoders m_decoders;
    qint64 m_pos = 0;
    // Checked by play() to lie within the data before record() runs, so a field that passes
    // inside() can be read from m_in directly.
    qint64 m_size = 0;
    bool m_done = false;
};

// Gives an empty polygon when the count does not fit the record. A point is a pair of 16-bit
// numbers (4 bytes) or of 32-bit ones (8 bytes).
QPolygonF EmfPlayer::points(qint64 at, qint64 count, bool shortPoints)
{
    QPolygonF result;
    const qint64 step = shortPoints ? 4 : 8;
    // The count is held against the record size before it is multiplied or memory is reserved: a
    // 40-byte record allows at most 10 short points.
    if (count <= 0 || count > m_size / step || !inside(at, count * step))
        return result;
    result.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 p = m_pos + at + i * step;
        result << (shortPoints ? QPointF(m_in.i16(p), m_in.i16(p + 2))
                               : QPointF(m_in.i32(p), m_in.i32(p + 4)));
    }
    return result;
}

// A bitmap given as usage, then offset and size of its BITMAPINFO and of its bits.
QImage EmfPlayer::bitmap(qint64 usageAt, qint64 offsetsAt, bool keepAlpha)
{
    const qint64 infoAt = u32(offsetsAt);
    const qint64 infoSize = u32(offsetsAt + 4);
    const qint64 bitsAt = u32(offsetsAt + 8);
    const qint64 bitsSize = u32(offsetsAt + 12);
    // No bitmap was given. The result is null as for a bad one, so blit() reads the size field
    // itself to tell them apart.
    if (infoSize == 0)
        return {};
    const QByteArrayView info = bytes(infoAt, infoSize);
    const QByteArrayView bits = bytes(bitsAt, bitsSize);
    if (info.isEmpty() || bits.isEmpty())
        return {};
    // Charged before it is decoded: a record of a few bytes may declare a huge bitmap.
    if (!m_canvas.charge(dibPixels(info, bits)))
        return {};
    const DibColors colors = u32(usageAt) == 1 ? DibColors::PaletteIndex : DibColors::Rgb;
    return decodeDib(info, bits, colors, keepAlpha ? DibAlpha::Keep : DibAlpha::Ignore);
}

void EmfPlayer::play()
{
    m_pos = 0;
    for (int count = 0; count < kMaxRecords && !m_done && m_canvas.playRecord(); ++count) {
        const quint32 type = m_in.u32(m_pos);
        m_size = m_in.u32(m_pos + 4);
        // A size under 8 cannot hold the type and size fields, and a zero would keep the loop in
        // place.
        if (m_in.failed() || m_size < 8 || (m_size & 3) || !m_in.has(m_pos, m_size))
            return;
        record(type);
        m_pos += m_size;
    }
}

void EmfPlayer::polyPoly(quint32 type, bool shortPoints)
{
    const qint64 polys = u32(24);
    const qint64 total = u32(28);
    // Each polygon has a 4-byte count in the record, so this bounds the loop.
    if (polys == 0 || polys > m_size / 4)
        return;
    // The counts come first, then the points of all polygons in one run: with 2 polygons the
    // points start at 32 + 8 = 40.
    qint64 at = 32 + 4 * polys;
    std::vector<QPolygonF> list;
    for (qint64 i = 0; i < polys; ++i) {
        const qint64 count = u32(32 + 4 * i);
        QPolygonF polygon = points(at, count, shortPoints);
        // A bad polygon ends the list, because the start of the next depends on its length; those
        // already read are still drawn.
        if (polygon.isEmpty() || count > total)
            break;
        list.push_back(std::move(polygon));
        at += count * (shortPoints ? 4 : 8);
    }
    if (type == 7 || type == 90)
        m_canvas.polyPolyline(list);
    else
        m_canvas.polyPolygon(list);
}

void EmfPlayer::text(bool wide)
{
    const QPointF reference = pointL(36);
    const qint64 count = u32(44);
    const qint64 stringAt = u32(48);
    const quint32 options = u32(52);
    const QRectF rect = rectL(56);
    const qint64 dxAt = u32(72);
    if (options & 0x10) // glyph indices: no characters to draw with our fonts
        return;
    const qint64 unit = wide ? 2 : 1;
    if (count <= 0 || count > m_size || !inside(stringAt, count * unit))
        return;
    const QByteArrayView raw = bytes(stringAt, count * unit);
    QString string;
    if (wide) {
        string.resize(count);
        for (qint64 i = 0; i < count; ++i)
            string[i] = QChar(char16_t(m_in.u16(m_pos + stringAt + 2 * i)));
    } else {
        // Byte strings depend on the font selected by earlier records. Charset 2, the symbol one,
        // has a code page of its own here, and a charset without a known page falls back to 1252.
        const LogFont &font = m_canvas.font();
        const int codePage = codePageOfCharset(font.charset);
        m_decoders.decode(font.charset == 2 ? kPrivateCodePage
                          : codePage > 0    ? codePage
                                            : 1252,
                          raw, string);
    }
    std::vector<double> dx;
    // With ETO_PDY the advances come in x, y pairs.
    const qint64 stride = (options & 0x2000) ? 8 : 4;
    // Advances go with stored characters. Decoding can turn two bytes into one character; the
    // counts then disagree and the text is drawn without advances.
    if (dxAt > 0 && string.size() == count && inside(dxAt, count * stride)) {
        for (qint64 i = 0; i < count; ++i)
            dx.push_back(i32(dxAt + i * stride));
    }
    m_canvas.text(reference, string, dx, options, rect);
}

// EMR_SMALLTEXTOUT: a reference point, the count and options, an optional clip rectangle, then
// 8-bit or UTF-16 characters with no advances.
void EmfPlayer::smallText()
{
    const QPointF reference = pointL(8);
    const qint64 count = u32(16);
    const quint32 options = u32(20);
    // Without the rectangle the characters move up by its 16 bytes, from 52 to 36.
    const bool withRect = !(options & 0x100);
    const QRectF rect = withRect ? rectL(36) : QRectF();
    const qint64 at = withRect ? 52 : 36;
    const bool narrow = options & 0x200;
    if (count <= 0 || count > m_size || !inside(at, count * (narrow ? 1 : 2)))
        return;
    QString string;
    if (narrow) {
        m_decoders.decode(1252, bytes(at, count), string);
    } else {
        for (qint64 i = 0; i < count; ++i)
            string += QChar(char16_t(m_in.u16(m_pos + at + 2 * i)));
    }
    // The other option bits, among them the two layout flags tested above, are held back from the
    // canvas.
    m_canvas.text(reference, string, {}, options & (GdiCanvas::Opaque | GdiCanvas::Clipped), rect);
}

// Gathers destination, source rectangle, raster operation and bitmap from the layout of each
// record type, then ends in one bitBlt() call for them all.
void EmfPlayer::blit(quint32 type)
{
    QRectF dest;
    QRectF source;
    quint32 rop = 0x00CC0020;
    QImage image;
    switch (type) {
    case 76:  // BITBLT
    case 77:  // STRETCHBLT
    case 114: // ALPHABLEND
    case 116: // TRANSPARENTBLT
        dest = QRectF(i32(24), i32(28), i32(32), i32(36));
        // For ALPHABLEND this field holds the blend function and for TRANSPARENTBLT the
        // transparent colour, so both go back to a plain copy (SRCCOPY) below.
        rop = u32(40);
        source = QRectF(i32(44), i32(48), dest.width(), dest.height());
        if (type != 76)
            source.setSize(QSizeF(i32(100), i32(104)));
        // The top byte of a blend function is its alpha format, whose lowest bit says that the
        // pixels carry alpha.
        image = bitmap(80, 84, type == 114 && ((rop >> 24) & 1));
        if (type == 114 || type == 116) {
            if (image.isNull())
                return;
            if (type == 116) {
                const QColor key = colorRef(rop);
                image = image.convertToFormat(QImage::Format_ARGB32);
                // Pixels of the key colour become fully transparent and the others opaque.
                image.setAlphaChannel(image.createMaskFromColor(key.rgb(), Qt::MaskOutColor)
                                          .convertToFormat(QImage::Format_Grayscale8));
            }
            rop = 0x00CC0020;
        }
        if (type == 76 && u32(88) == 0)
            image = QImage(); // no source bitmap: the operation uses the brush only
        break;
    case 80: { // SETDIBITSTODEVICE
        image = bitmap(64, 48);
        if (image.isNull())
            return;
        const QSizeF size(i32(40), i32(44));
        dest = QRectF(pointL(24), size);
        // The record counts source rows from the bottom, the image from the top: height 100, start
        // 10 and 30 rows give a top of 100 - 10 - 30 = 60.
        source = QRectF(QPointF(i32(32), double(image.height()) - i32(36) - size.height()), size);
        break;
    }
    default: { // STRETCHDIBITS
        image = bitmap(64, 48);
        dest = QRectF(i32(24), i32(28), i32(72), i32(76));
        rop = u32(68);
        // A bitmap that was given but could not be read draws nothing; with none given, the
        // operation goes ahead with a null image.
        if (image.isNull() && u32(52) != 0)
            return;
        // The source rectangle counts rows from the bottom of the bitmap.
        const double height = i32(44);
        source = QRectF(i32(32), double(image.height()) - i32(36) - height, i32(40), height);
    }
    }
    m_canvas.bitBlt(dest, image, source, rop);
}

void EmfPlayer::clipRegion()
{
    const qint64 size = u32(8);
    const int mode = int(u32(12));
    // Too small for the 32-byte region header, so there is no region. Mode 5 (RGN_COPY) then
    // removes the clip, and other modes change nothing.
    if (size < 32) {
        if (mode == 5)
            m_canvas.resetClip();
        return;
    }
    // Adding rectangles to a region one by one costs quadratic time: real clips have a few.
    const qint64 count = std::min<qint64>(u32(16 + 8), 4096);
    std::vector<QRectF> rects;
    // Rectangles start at 16 + 32 = 48 and take 16 bytes each; the loop ends at the record's end
    // or at the declared region size, whichever comes first.
    for (qint64 i = 0; i < count && inside(48 + 16 * i, 16) && 32 + 16 * i < size; ++i)
        rects.push_back(rectL(48 + 16 * i).normalized());
    m_canvas.setClipRects(rects, mode);
}

// Maps EMR_ record numbers to canvas calls. Fields begin at offset 8, after type and size; in the
// polygon and curve records, bytes 8 to 23 are bounds, which are not read.
void EmfPlayer::record(quint32 type)
{
    GdiCanvas &c = m_canvas;
    switch (type) {
    case 14: // EOF
        m_done = true;
        break;
    // Types 85 to 91 repeat 2 to 8 with 16-bit points; the layout before the points is the same.
    case 2:
    case 85:
        c.polyBezier(points(28, u32(24), type == 85), false);
        break;
    case 3:
    case 86:
        c.polygon(points(28, u32(24), type == 86));
        break;
    case 4:
    case 87:
        c.polyline(points(28, u32(24), type == 87));
        break;
    case 5:
    case 88:
        c.polyBezier(points(28, u32(24), type == 88), true);
        break;
    case 6:
    case 89:
        c.polylineTo(points(28, u32(24), type == 89));
        break;
    case 7:
    case 8:
        polyPoly(type, false);
        break;
    case 90:
    case 91:
        polyPoly(type, true);
        break;
    case 9:
        c.setWindowExt(QSizeF(i32(8), i32(12)));
        break;
    case 10:
        c.setWindowOrg(pointL(8));
        break;
    case 11:
        c.setViewportExt(QSizeF(i32(8), i32(12)));
        break;
    case 12:
        c.setViewportOrg(pointL(8));
        break;
    case 31:
    case 32: {
        const double xNum = i32(8), xDenom = i32(12), yNum = i32(16), yDenom = i32(20);
        // Each extent is scaled by a fraction, such as 1/2 to halve it; a zero denominator leaves
        // both axes as they are.
        if (xDenom == 0 || yDenom == 0)
            break;
        if (type == 31)
            c.setViewportExt(QSizeF(c.viewportExt().width() * xNum / xDenom,
                                    c.viewportExt().height() * yNum / yDenom));
        else
            c.setWindowExt(QSizeF(c.windowExt().width() * xNum / xDenom,
                                  c.windowExt().height() * yNum / yDenom));
        break;
    }
    case 17:
        c.setMapMode(int(u32(8)));
        break;
    case 18:
        c.setBkMode(int(u32(8)));
        break;
    case 19:
        c.setPolyFillMode(int(u32(8)));
        break;
    case 22:
        c.setTextAlign(int(u32(8)));
        break;
    case 24:
        c.setTextColor(colorRef(u32(8)));
        break;
    case 25:
        c.setBkColor(colorRef(u32(8)));
        break;
    case 57:
        c.setArcDirection(int(u32(8)));
        break;
    case 27:
        c.moveTo(pointL(8));
        break;
    case 54:
        c.lineTo(pointL(8));
        break;
    case 29:
        c.excludeClipRect(rectL(8));
        break;
    case 30:
        c.intersectClipRect(rectL(8));
        break;
    case 75:
        clipRegion();
        break;
    case 33:
        c.saveDC();
        break;
    case 34:
        c.restoreDC(i32(8));
        break;
    case 35:
        c.setWorldTransform(xform(8));
        break;
    case 36: {
        const QTransform x = xform(8);
        // QTransform maps row vectors, so the left factor acts first: mode 2 applies the new
        // matrix before the current one, mode 3 after it.
        switch (u32(32)) {
        case 1:
            c.setWorldTransform(QTransform());
            break;
        case 2:
            c.setWorldTransform(x * c.worldTransform());
            break;
        case 3:
            c.setWorldTransform(c.worldTransform() * x);
            break;
        case 4:
            c.setWorldTransform(x);
            break;
        default:
            break;
        }
        break;
    }
    case 37: {
        const quint32 handle = u32(8);
        // The top bit marks a stock object: 0x80000005 selects stock object 5.
        if (handle & 0x80000000)
            c.selectStockObject(int(handle & 0x7FFFFFFF));
        else
            c.selectObject(int(std::min<quint32>(handle, 0x7FFFFFFF)));
        break;
    }
    case 40:
        // Capped so that a handle with the top bit set cannot turn into a negative int.
        c.deleteObject(int(std::min<quint32>(u32(8), 0x7FFFFFFF)));
        break;
    case 38: {
        LogPen pen;
        pen.style = int(u32(12));
        // The width is the x of a stored point; its y, at 20, is not read.
        pen.width = i32(16);
        pen.color = colorRef(u32(24));
        c.createPen(int(std::min<quint32>(u32(8), 0x7FFFFFFF)), pen);
        break;
    }
    case 95: { // EXTCREATEPEN
        LogPen pen;
        pen.style = int(u32(28));
        // Only geometric pens have a width of their own; cosmetic ones are a pixel wide.
        pen.width = (pen.style & 0x10000) && u32(32) <= 0x7FFFFFFF ? double(u32(32)) : 0;
        // A pen made with the null brush style (1) draws nothing, which is pen style 5, PS_NULL.
        if (u32(36) == 1)
            pen.style = 5;
        pen.color = colorRef(u32(40));
        c.createPen(int(std::min<quint32>(u32(8), 0x7FFFFFFF)), pen);
        break;
    }
    case 39: {
        LogBrush brush;
        brush.style = int(u32(12));
        brush.color = colorRef(u32(16));
        brush.hatch = int(u32(20));
        if (brush.style < 0 || brush.style > LogBrush::Hatched)
            brush.style = LogBrush::Solid;
        c.createBrush(int(std::min<quint32>(u32(8), 0x7FFFFFFF)), brush);
        break;
    }
    case 93:
    case 94: {
        LogBrush brush;
        brush.style = LogBrush::Pattern;
        brush.color = Qt::gray;
        // This is null when the bitmap is refused; the brush is created all the same, so later
        // records can still select the handle.
        brush.pattern = bitmap(12, 16);
        c.createBrush(int(std::min<quint32>(u32(8), 0x7FFFFFFF)), brush);
        break;
    }
    case 49:
        // Palettes draw nothing here, but their handle is still passed on, since they share one
        // numbering with pens, brushes and fonts.
        c.createOther(int(std::min<quint32>(u32(8), 0x7FFFFFFF)));
        break;
    case 82: {
        LogFont font;
        font.height = i32(12);
        font.width = i32(16);
        font.escapement = i32(20);
        font.weight = i32(28);
        font.italic = m_in.u8(m_pos + 32) && inside(32, 4);
        font.underline = m_in.u8(m_pos + 33) && inside(32, 4);
        font.strikeOut = m_in.u8(m_pos + 34) && inside(32, 4);
        font.charset = inside(32, 4) ? m_in.u8(m_pos + 35) : 1;
        // At most 32 UTF-16 units, ended early by a null or by the end of the record.
        for (qint64 i = 0; i < 32 && inside(40 + 2 * i, 2); ++i) {
            const quint16 ch = m_in.u16(m_pos + 40 + 2 * i);
            if (!ch)
                break;
            font.face += QChar(char16_t(ch));
        }
        c.createFont(int(std::min<quint32>(u32(8), 0x7FFFFFFF)), font);
        break;
    }
    case 42:
        c.ellipse(rectL(8));
        break;
    case 43:
        c.rectangle(rectL(8));
        break;
    case 44:
        c.roundRect(rectL(8), QSizeF(i32(24), i32(28)));
        break;
    case 45:
    case 46:
    case 47:
    case 55: {
        const auto kind = type == 45   ? GdiCanvas::Arc
                          : type == 46 ? GdiCanvas::Chord
                          : type == 47 ? GdiCanvas::Pie
                                       : GdiCanvas::ArcTo;
        c.arc(kind, rectL(8), pointL(24), pointL(32));
        break;
    }
    case 59:
        c.beginPath();
        break;
    case 60:
        c.endPath();
        break;
    case 61:
        c.closeFigure();
        break;
    case 62:
        c.fillPath();
        break;
    case 63:
        c.strokeAndFillPath();
        break;
    case 64:
        c.strokePath();
        break;
    case 67:
        c.selectClipPath(int(u32(8)));
        break;
    case 68:
        c.abortPath();
        break;
    case 83:
    case 84:
        text(type == 84);
        break;
    case 108:
        smallText();
        break;
    case 76:
    case 77:
    case 80:
    case 81:
    case 114:
    case 116:
        blit(type);
        break;
    default: // comments (EMF+ among them), palettes, colour management: nothing to draw
        break;
    }
}

} // namespace

bool looksLikeEmf(QByteArrayView data)
{
    ByteReader in(data);
    // The 88 bytes cover the header fields playEmf() reads, the last being the 32-bit one at 84.
    return in.has(0, 88) && in.u32(0) == 1 && in.u32(4) >= 88 && in.u32(40) == kEmfSignature;
}

QImage playEmf(QByteArrayView data, QSize pixels, PictureBudget &budget)
{
    if (!looksLikeEmf(data) || pixels.isEmpty())
        return {};
    ByteReader in(data);
    // The bounds include their last pixel, so 1 is added on the right and at the bottom: 0 to 99
    // is 100 wide.
    const QRectF bounds(QPointF(in.i32(8), in.i32(12)),
                        QPointF(in.i32(16) + 1.0, in.i32(20) + 1.0));
    const QRectF frameMm(QPointF(in.i32(24), in.i32(28)), QPointF(in.i32(32), in.i32(36)));
    const QSizeF device(in.i32(72), in.i32(76));
    const QSizeF millimetres(in.i32(80), in.i32(84));
    const int handles = in.u16(56);

    // The frame (0.01 mm) in the reference device's pixels; the bounds when it says nothing.
    QRectF frame = bounds;
    QSizeF perMm(96 / 25.4, 96 / 25.4);
    if (device.width() > 0 && device.height() > 0 && millimetres.width() > 0 &&
        millimetres.height() > 0) {
        perMm =
            QSizeF(device.width() / millimetres.width(), device.height() / millimetres.height());
        // Turns hundredths of a millimetre into pixels: at 4 pixels per millimetre, a width of
        // 10000 is 10000 * 4 / 100 = 400.
        const QRectF mapped(
            frameMm.left() * perMm.width() / 100, frameMm.top() * perMm.height() / 100,
            frameMm.width() * perMm.width() / 100, frameMm.height() * perMm.height() / 100);
        if (mapped.width() >= 1 && mapped.height() >= 1)
            frame = mapped;
    }
    // The frame is tested first, so an unusable picture takes nothing from the budget, and the
    // budget is charged before the image is allocated.
    if (frame.width() < 1 || frame.height() < 1 ||
        !budget.takePixels(qint64(pixels.width()) * pixels.height()))
        return {};

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        GdiCanvas canvas(image, budget);
        canvas.setDeviceUnitsPerMm(perMm);
        // Moves the frame's corner to the origin, then stretches the frame over the image, each
        // axis by its own factor: 400 device pixels onto 200 image pixels gives 0.5.
        canvas.setDeviceToImage(QTransform::fromTranslate(-frame.left(), -frame.top()) *
                                QTransform::fromScale(pixels.width() / frame.width(),
                                                      pixels.height() / frame.height()));
        canvas.resizeObjects(handles);
        // Starts again at offset 0 with the header record itself, which record() passes over as a
        // type with nothing to draw.
        EmfPlayer(in, canvas).play();
        // Once the canvas reports the document's allowance as spent, the picture is dropped rather
        // than returned half drawn.
        if (canvas.documentSpent())
            return {};
    }
    return image;
}

} // namespace rtf::pictures
