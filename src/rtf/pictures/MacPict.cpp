#include "rtf/pictures/MacPict.h"

#include "rtf/pictures/ByteReader.h"
#include "rtf/pictures/Dib.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace rtf::pictures {

namespace {

constexpr int kMaxOpcodes = 1'000'000;
// PackBits turns two bytes into at most 128 units.
constexpr qint64 kPackBitsRatio = 64;
// Opcodes are taken from the document's budget in batches, as metafile records are.
constexpr qint64 kOpcodeBatch = 256;

// QuickDraw's opcodes, by the names of Apple's Imaging With QuickDraw.
enum Opcode : quint16
{
    NOP = 0x0000,
    Clip = 0x0001,
    BkPixPat = 0x0012,
    FillPixPat = 0x0014,
    LongText = 0x0028,
    DHText = 0x0029,
    DVText = 0x002A,
    DHDVText = 0x002B,
    BitsRect = 0x0090,
    BitsRgn = 0x0091,
    PackBitsRect = 0x0098,
    PackBitsRgn = 0x0099,
    DirectBitsRect = 0x009A,
    DirectBitsRgn = 0x009B,
    LongComment = 0x00A1,
    OpEndPic = 0x00FF,
    HeaderOp = 0x0C00,
};

QRect readRect(ByteReader &in, qint64 at)
{
    const int top = in.i16be(at);
    const int left = in.i16be(at + 2);
    return QRect(left, top, in.i16be(at + 6) - left, in.i16be(at + 4) - top);
}

// A BitMap, or a PixMap with its colour table: how the rows of a bitmap opcode are laid out.
struct PixMap
{
    int rowBytes = 0;
    QRect bounds;
    int packType = 0;
    int pixelSize = 1;
    int components = 1;
    std::vector<QRgb> colors{qRgb(255, 255, 255), qRgb(0, 0, 0)};
};

class Player
{
public:
    Player(ByteReader &in, PictureBudget &budget, QPainter &painter, const QTransform &toImage,
           int version)
        : m_in(in), m_budget(budget), m_painter(painter), m_toImage(toImage), m_version(version)
    {
    }

    void play(qint64 pos);
    bool drew() const { return m_drew; }

private:
    // Each returns false when the picture cannot be followed past the opcode.
    bool skip(quint16 op, qint64 &pos);
    bool bits(quint16 op, qint64 &pos);
    bool pixPat(qint64 &pos);
    bool readPixMap(qint64 &pos, PixMap &map, bool direct);
    // The rows of `map`, unpacked; a null image when the data cannot hold them.
    QImage pixels(qint64 &pos, const PixMap &map);
    // One row into `row`: as it is or, when `unit` is not 0, packed with PackBits in units of
    // that many bytes.
    bool unpackRow(qint64 &pos, int rowBytes, size_t unit, std::vector<quint8> &row);

    ByteReader &m_in;
    PictureBudget &m_budget;
    QPainter &m_painter;
    QTransform m_toImage;
    int m_version;
    bool m_drew = false;
};

void Player::play(qint64 pos)
{
    for (int count = 0; count < kMaxOpcodes; ++count) {
        if (count % kOpcodeBatch == 0 && !m_budget.takeRecords(kOpcodeBatch))
            return;
        if (m_version == 2)
            pos = (pos + 1) & ~qint64(1);
        const quint16 op = m_version == 2 ? m_in.u16be(pos) : m_in.u8(pos);
        pos += m_version;
        if (m_in.failed() || op == OpEndPic)
            return;
        const bool bitmap = op == BitsRect || op == BitsRgn || op == PackBitsRect ||
                            op == PackBitsRgn || op == DirectBitsRect || op == DirectBitsRgn;
        if (!(bitmap ? bits(op, pos) : skip(op, pos)) || m_in.failed())
            return;
    }
}

bool Player::skip(quint16 op, qint64 &pos)
{
    qint64 length = -1;
    switch (op) {
    case NOP:
    case 0x001C: // HiliteMode
    case 0x001E: // DefHilite
        length = 0;
        break;
    case 0x0011: // VersionOp
        length = m_version;
        break;
    case 0x0004: // TxFace
        length = 1;
        break;
    case 0x0003: // TxFont
    case 0x0005: // TxMode
    case 0x0008: // PnMode
    case 0x000D: // TxSize
    case 0x0015: // PnLocHFrac
    case 0x0016: // ChExtra
    case 0x0023: // ShortLineFrom
    case 0x00A0: // ShortComment
        length = 2;
        break;
    case 0x0006: // SpExtra
    case 0x0007: // PnSize
    case 0x000B: // OvSize
    case 0x000C: // Origin
    case 0x000E: // FgColor
    case 0x000F: // BkColor
    case 0x0021: // LineFrom
        length = 4;
        break;
    case 0x001A: // RGBFgCol
    case 0x001B: // RGBBkCol
    case 0x001D: // HiliteColor
    case 0x001F: // OpColor
    case 0x0022: // ShortLine
        length = 6;
        break;
    case 0x0002: // BkPat
    case 0x0009: // PnPat
    case 0x000A: // FillPat
    case 0x0010: // TxRatio
    case 0x0020: // Line
        length = 8;
        break;
    case HeaderOp:
        length = 24;
        break;
    case BkPixPat:
    case 0x0013: // PnPixPat
    case FillPixPat:
        return pixPat(pos);
    case LongText:
        length = 5 + m_in.u8(pos + 4);
        break;
    case DHText:
    case DVText:
        length = 2 + m_in.u8(pos + 1);
        break;
    case DHDVText:
        length = 3 + m_in.u8(pos + 2);
        break;
    case LongComment:
        length = 4 + m_in.u16be(pos + 2);
        break;
    default:
        if (op == Clip || (op >= 0x0070 && op <= 0x0077) || (op >= 0x0080 && op <= 0x0087))
            length = m_in.u16be(pos); // polygons and regions count their own size
        else if ((op >= 0x0024 && op <= 0x0027) || (op >= 0x002C && op <= 0x002F) ||
                 (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF))
            length = 2 + qint64(m_in.u16be(pos));
        else if ((op >= 0x0017 && op <= 0x0019) || (op >= 0x00B0 && op <= 0x00CF) ||
                 (op >= 0x8000 && op <= 0x80FF))
            length = 0;
        else if (op >= 0x0030 && op <= 0x005F) // rectangles, rounded ones and ovals
            length = (op & 0x08) ? 0 : 8;
        else if (op >= 0x0060 && op <= 0x006F) // arcs
            length = (op & 0x08) ? 4 : 12;
        else if ((op >= 0x0078 && op <= 0x007F) || (op >= 0x0088 && op <= 0x008F))
            length = 0;
        else if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100)
            length = 4 + qint64(m_in.u32be(pos));
        else if (op >= 0x0100 && op <= 0x7FFF)
            length = (op >> 8) * 2;
    }
    if (length < 0 || !m_in.has(pos, length))
        return false;
    pos += length;
    return true;
}

bool Player::readPixMap(qint64 &pos, PixMap &map, bool direct)
{
    if (direct)
        pos += 4; // baseAddr
    const quint16 rowBytes = m_in.u16be(pos);
    map.rowBytes = rowBytes & 0x3FFF;
    map.bounds = readRect(m_in, pos + 2);
    pos += 10;
    if (!(rowBytes & 0x8000))
        return !m_in.failed(); // a BitMap: one bit a pixel, set bits black
    map.packType = m_in.u16be(pos + 2);
    map.pixelSize = m_in.u16be(pos + 18);
    map.components = m_in.u16be(pos + 20);
    pos += 36;
    if (direct)
        return !m_in.failed();
    const quint16 flags = m_in.u16be(pos + 4);
    const int count = m_in.u16be(pos + 6) + 1;
    pos += 8;
    if (!m_in.has(pos, qint64(count) * 8))
        return false;
    map.colors.assign(256, qRgb(0, 0, 0));
    for (int i = 0; i < count; ++i, pos += 8) {
        // Device tables number their entries in order; others give each its index.
        const int index = (flags & 0x8000) ? i : m_in.u16be(pos);
        if (index < 256)
            map.colors[size_t(index)] = qRgb(m_in.u8(pos + 2), m_in.u8(pos + 4), m_in.u8(pos + 6));
    }
    return !m_in.failed();
}

bool Player::unpackRow(qint64 &pos, int rowBytes, size_t unit, std::vector<quint8> &row)
{
    if (unit == 0) {
        const QByteArrayView raw = m_in.slice(pos, qint64(row.size()));
        if (raw.isEmpty())
            return false;
        std::copy(raw.begin(), raw.end(), row.begin());
        pos += raw.size();
        return true;
    }
    const qint64 count = rowBytes > 250 ? m_in.u16be(pos) : m_in.u8(pos);
    pos += rowBytes > 250 ? 2 : 1;
    const QByteArrayView packed = m_in.slice(pos, count);
    if (m_in.failed())
        return false;
    pos += count;
    // PackBits: a count byte n, then n + 1 units as they are, or one unit 1 - n times.
    size_t out = 0;
    for (qsizetype i = 0; i < packed.size() && out < row.size();) {
        const int n = qint8(packed[i++]);
        if (n == -128)
            continue;
        const size_t units = n >= 0 ? size_t(n) + 1 : size_t(1 - n);
        const size_t take = n >= 0 ? units * unit : unit;
        if (i + qsizetype(take) > packed.size())
            break;
        for (size_t u = 0; u < units; ++u)
            for (size_t b = 0; b < unit && out < row.size(); ++b)
                row[out++] = quint8(packed[i + qsizetype(n >= 0 ? u * unit + b : b)]);
        i += qsizetype(take);
    }
    return true;
}

QImage Player::pixels(qint64 &pos, const PixMap &map)
{
    const qint64 width = map.bounds.width();
    const qint64 height = map.bounds.height();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        return {};
    const int bpp = map.pixelSize;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 32)
        return {};
    // Rows under eight bytes are never packed; type 1 is not packed, type 2 only drops the pad
    // byte of 32-bit pixels. Packed 32-bit rows come as planes of one byte a pixel.
    const bool packed = map.rowBytes >= 8 && map.packType != 1 && map.packType != 2;
    const bool planar = bpp == 32 && packed;
    const bool threeBytes = bpp == 32 && map.rowBytes >= 8 && map.packType == 2;
    const int planes = planar ? std::clamp(map.components, 3, 4) : 1;
    const qint64 unpacked = planar ? width * planes : threeBytes ? width * 3 : map.rowBytes;
    const size_t unit = !packed ? 0 : bpp == 16 && map.packType != 4 ? 2 : 1;
    if (map.rowBytes < (width * bpp + 7) / 8)
        return {};
    // What the data can fill, checked before anything is allocated or taken.
    const qint64 left = m_in.size() - pos;
    if (packed ? height * 2 > left || height * unpacked > left * kPackBitsRatio
               : height * unpacked > left)
        return {};
    if (!m_budget.takePixels(width * height))
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    std::vector<quint8> row(size_t(unpacked), 0);
    for (int y = 0; y < height; ++y) {
        if (!unpackRow(pos, map.rowBytes, unit, row))
            return {};
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (qint64 x = 0; x < width; ++x) {
            QRgb pixel;
            if (bpp <= 8) {
                const qint64 bit = x * bpp;
                const int index = (row[size_t(bit / 8)] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                pixel = map.colors[std::min<size_t>(size_t(index), map.colors.size() - 1)];
            } else if (bpp == 16) {
                const int v = (row[size_t(2 * x)] << 8) | row[size_t(2 * x + 1)];
                pixel = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31,
                             (v & 31) * 255 / 31);
            } else if (planar) {
                // Alpha, when there, is the first plane; red, green and blue the last three.
                const qint64 first = (planes - 3) * width;
                pixel = qRgb(row[size_t(first + x)], row[size_t(first + width + x)],
                             row[size_t(first + 2 * width + x)]);
            } else if (threeBytes) {
                pixel = qRgb(row[size_t(3 * x)], row[size_t(3 * x + 1)], row[size_t(3 * x + 2)]);
            } else {
                pixel =
                    qRgb(row[size_t(4 * x + 1)], row[size_t(4 * x + 2)], row[size_t(4 * x + 3)]);
            }
            line[x] = pixel;
        }
    }
    return image;
}

bool Player::bits(quint16 op, qint64 &pos)
{
    const bool direct = op == DirectBitsRect || op == DirectBitsRgn;
    PixMap map;
    if (!readPixMap(pos, map, direct))
        return false;
    const QRect source = readRect(m_in, pos);
    const QRect dest = readRect(m_in, pos + 8);
    pos += 18; // the transfer mode too: every bitmap is copied
    if (op & 1) {
        const quint16 region = m_in.u16be(pos);
        if (region < 10)
            return false;
        pos += region;
    }
    const QImage image = pixels(pos, map);
    if (image.isNull())
        return false;
    m_painter.drawImage(m_toImage.mapRect(QRectF(dest)), image,
                        QRectF(source.translated(-map.bounds.topLeft())));
    m_drew = true;
    return true;
}

// A pixel pattern: its old 8 × 8 pattern and, for a colour one, a PixMap of its own.
bool Player::pixPat(qint64 &pos)
{
    const quint16 type = m_in.u16be(pos);
    pos += 10;
    if (type == 2) {
        pos += 6;
        return !m_in.failed();
    }
    if (type != 1)
        return !m_in.failed();
    PixMap map;
    return readPixMap(pos, map, false) && !pixels(pos, map).isNull();
}

} // namespace

QImage decodeMacPict(QByteArrayView data, QSize pixels, PictureBudget &budget)
{
    ByteReader in(data);
    int version = 0;
    for (int attempt = 0; attempt < 2 && !version; ++attempt) {
        // Some writers keep the file's 512-byte header.
        if (attempt == 1 && data.size() > 512)
            in = ByteReader(data = data.sliced(512));
        if (in.u8(10) == 0x11 && in.u8(11) == 0x01)
            version = 1;
        else if (in.u16be(10) == 0x0011 && in.u16be(12) == 0x02FF)
            version = 2;
    }
    if (!version)
        return {};
    QRectF frame(readRect(in, 2));
    qint64 start = 10 + 2 * version;
    // An extended version 2 header gives the resolution the opcodes' coordinates are in.
    if (version == 2 && in.u16be(start) == HeaderOp && in.i16be(start + 2) == -2) {
        const QRect source = readRect(in, start + 2 + 12);
        if (source.width() > 0 && source.height() > 0)
            frame = source;
    }
    if (in.failed() || frame.width() < 1 || frame.height() < 1)
        return {};
    if (pixels.isEmpty())
        pixels = frame.size().toSize();
    QImage image = blankCanvas(pixels, budget);
    if (image.isNull())
        return {};
    bool drew = false;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QTransform toImage =
            QTransform::fromTranslate(-frame.left(), -frame.top()) *
            QTransform::fromScale(pixels.width() / frame.width(), pixels.height() / frame.height());
        Player player(in, budget, painter, toImage, version);
        player.play(start);
        drew = player.drew();
    }
    return drew ? image : QImage();
}

} // namespace rtf::pictures
