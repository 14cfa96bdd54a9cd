#include "rtf/pictures/Dib.h"

#include "rtf/pictures/ByteReader.h"

#include <array>
#include <vector>

namespace rtf::pictures {

namespace {

enum Compression : quint32
{
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
};

bool sizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// One channel of a BI_BITFIELDS mask, widened to 8 bits.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(quint32 m) : mask(m)
    {
        if (!mask)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
            ++bits;
    }
    int value(quint32 pixel) const
    {
        if (!bits)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        if (bits >= 8)
            return int(v >> (bits - 8));
        const quint32 max = (1u << bits) - 1;
        return int((v * 255 + max / 2) / max);
    }
};

QRgb opaque(quint8 r, quint8 g, quint8 b)
{
    return qRgb(r, g, b);
}

// Palette index → colour; indices past the table read as black, as GDI draws them.
struct Palette
{
    std::vector<QRgb> colors;
    QRgb operator[](unsigned index) const
    {
        return index < colors.size() ? colors[index] : qRgb(0, 0, 0);
    }
};

void decodeRle(ByteReader &in, bool fourBit, const Palette &palette, QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    auto put = [&](int x, int y, unsigned index) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            reinterpret_cast<QRgb *>(image.scanLine(height - 1 - y))[x] = palette[index];
    };
    qint64 pos = 0;
    int x = 0;
    int y = 0;
    while (in.has(pos, 2) && y < height) {
        const int count = in.u8(pos);
        const int value = in.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i, ++x)
                put(x, y, fourBit ? ((i & 1) ? value & 0x0F : value >> 4) : unsigned(value));
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!in.has(pos, 2))
                break;
            x += in.u8(pos);
            y += in.u8(pos + 1);
            pos += 2;
        } else {
            const qint64 bytes = fourBit ? (value + 1) / 2 : value;
            if (!in.has(pos, bytes))
                break;
            for (int i = 0; i < value; ++i, ++x) {
                const quint8 byte = in.u8(pos + (fourBit ? i / 2 : i));
                put(x, y, fourBit ? ((i & 1) ? byte & 0x0F : byte >> 4) : unsigned(byte));
            }
            pos += (bytes + 1) & ~qint64(1);
        }
    }
}

} // namespace

QImage decodeDib(QByteArrayView info, QByteArrayView bits, DibColors colors, DibAlpha alpha)
{
    ByteReader in(info);
    // A whole .bmp file sometimes stands where the bare DIB belongs.
    if (bits.isEmpty() && info.size() >= 14 && info[0] == 'B' && info[1] == 'M') {
        info = info.sliced(14);
        in = ByteReader(info);
    }
    const quint32 headerSize = in.u32(0);
    qint64 width = 0;
    qint64 height = 0;
    int bpp = 0;
    quint32 compression = BiRgb;
    quint32 used = 0;
    std::array<quint32, 4> masks{};
    bool hasAlphaMask = false;
    qint64 offset = headerSize;
    int entrySize = 4;
    if (headerSize == 12) {
        width = in.u16(4);
        height = in.u16(6);
        bpp = in.u16(10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        width = in.i32(4);
        height = in.i32(8);
        bpp = in.u16(14);
        compression = in.u32(16);
        used = in.u32(32);
        if (compression == BiBitfields || compression == BiAlphaBitfields) {
            // Masks sit in the larger headers, or just after the short one.
            const int count = compression == BiAlphaBitfields ? 4 : 3;
            const qint64 at = headerSize >= 52 ? 40 : headerSize;
            for (int i = 0; i < count; ++i)
                masks[i] = in.u32(at + 4 * i);
            if (headerSize < 52)
                offset += 4 * count;
        }
        if (headerSize >= 56 && compression == BiBitfields)
            masks[3] = in.u32(52);
        hasAlphaMask = masks[3] != 0;
    } else {
        return {};
    }
    if (in.failed())
        return {};
    if (colors == DibColors::PaletteIndex)
        entrySize = 2;

    const bool topDown = height < 0;
    height = qAbs(height);

    if (compression == BiJpeg || compression == BiPng) {
        const QByteArrayView data = bits.isEmpty() ? in.from(offset) : bits;
        if (data.isEmpty())
            return {};
        return QImage::fromData(data, compression == BiPng ? "PNG" : "JPEG");
    }
    if (!sizeAllowed(width, height))
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if ((compression == BiRle8 && bpp != 8) || (compression == BiRle4 && bpp != 4))
        return {};
    if (compression > BiAlphaBitfields)
        return {};

    qint64 entries = 0;
    if (bpp <= 8)
        entries = used ? qint64(used) : (qint64(1) << bpp);
    else
        entries = used; // an optional table for palette devices, skipped
    if (entries > 65536)
        return {};
    Palette palette;
    if (bpp <= 8) {
        if (!in.has(offset, entries * entrySize))
            return {};
        palette.colors.reserve(size_t(entries));
        for (qint64 i = 0; i < entries; ++i) {
            const qint64 at = offset + i * entrySize;
            if (entrySize == 2) {
                // Indices into a palette we do not have: a grey ramp keeps light and dark apart.
                const int grey = int(in.u16(at) & 0xFF);
                palette.colors.push_back(opaque(grey, grey, grey));
            } else {
                palette.colors.push_back(opaque(in.u8(at + 2), in.u8(at + 1), in.u8(at)));
            }
        }
    }
    offset += entries * entrySize;

    ByteReader data(bits.isEmpty() ? in.from(offset) : bits);
    if (in.failed())
        return {};

    const bool keepAlpha = alpha == DibAlpha::Keep && bpp == 32 && compression == BiRgb;
    QImage image(int(width), int(height),
                 keepAlpha      ? QImage::Format_ARGB32_Premultiplied
                 : hasAlphaMask ? QImage::Format_ARGB32
                                : QImage::Format_RGB32);
    if (image.isNull())
        return {};

    if (compression == BiRle8 || compression == BiRle4) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        decodeRle(data, compression == BiRle4, palette, image);
        return image;
    }

    const qint64 stride = ((width * bpp + 31) / 32) * 4;
    const qint64 rowBytes = (width * bpp + 7) / 8;
    if (!data.has(0, stride * (height - 1) + rowBytes))
        return {};
    const Channel red(bpp == 16 && compression == BiRgb ? 0x7C00 : masks[0]);
    const Channel green(bpp == 16 && compression == BiRgb ? 0x03E0 : masks[1]);
    const Channel blue(bpp == 16 && compression == BiRgb ? 0x001F : masks[2]);
    const Channel alphaChannel(masks[3]);
    const bool useMasks = compression != BiRgb || bpp == 16;

    for (qint64 row = 0; row < height; ++row) {
        const qint64 base = stride * row;
        auto *line =
            reinterpret_cast<QRgb *>(image.scanLine(int(topDown ? row : height - 1 - row)));
        for (qint64 x = 0; x < width; ++x) {
            QRgb pixel = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const qint64 bit = x * bpp;
                const quint8 byte = data.u8(base + bit / 8);
                const int shift = 8 - bpp - int(bit % 8);
                pixel = palette[(byte >> shift) & ((1u << bpp) - 1)];
                break;
            }
            case 24:
                pixel = opaque(data.u8(base + x * 3 + 2), data.u8(base + x * 3 + 1),
                               data.u8(base + x * 3));
                break;
            default: {
                const quint32 v = bpp == 16 ? data.u16(base + x * 2) : data.u32(base + x * 4);
                if (keepAlpha) {
                    const int a = int(v >> 24);
                    pixel = qRgba(std::min(a, int((v >> 16) & 0xFF)),
                                  std::min(a, int((v >> 8) & 0xFF)), std::min(a, int(v & 0xFF)), a);
                } else if (!useMasks) {
                    pixel = opaque(quint8(v >> 16), quint8(v >> 8), quint8(v));
                } else {
                    pixel = qRgba(red.value(v), green.value(v), blue.value(v),
                                  hasAlphaMask ? alphaChannel.value(v) : 255);
                }
            }
            }
            line[x] = pixel;
        }
    }
    return image;
}

QImage decodeDdb(QByteArrayView bits, int width, int height, int widthBytes, int bitsPerPixel,
                 int planes)
{
    if (!sizeAllowed(width, height) || planes < 1 || planes > 8)
        return {};
    const int depth = bitsPerPixel * planes;
    if (bitsPerPixel != 1 && planes != 1)
        return {};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return {};
    const qint64 minBytes = ((qint64(width) * bitsPerPixel + 15) / 16) * 2;
    const qint64 stride = widthBytes > 0 ? widthBytes : minBytes;
    if (stride < (qint64(width) * bitsPerPixel + 7) / 8)
        return {};
    ByteReader data(bits);
    if (!data.has(0, stride * planes * height))
        return {};

    // The colours of a 16-colour VGA device, the usual target of 4-bit device bitmaps.
    static const QRgb vga[16] = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qint64 rowBase = stride * planes * y;
        for (int x = 0; x < width; ++x) {
            QRgb pixel = 0;
            if (bitsPerPixel == 1) {
                unsigned index = 0;
                for (int p = 0; p < planes; ++p) {
                    const quint8 byte = data.u8(rowBase + stride * p + x / 8);
                    index |= unsigned((byte >> (7 - x % 8)) & 1) << p;
                }
                pixel =
                    planes == 1 ? (index ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) : vga[index & 15];
            } else if (bitsPerPixel == 4) {
                const quint8 byte = data.u8(rowBase + x / 2);
                pixel = vga[(x & 1) ? byte & 0x0F : byte >> 4];
            } else if (bitsPerPixel == 8) {
                const int v = data.u8(rowBase + x);
                // No palette travels with the bits: read them as 3-3-2 colour.
                pixel = qRgb((v >> 5) * 255 / 7, ((v >> 2) & 7) * 255 / 7, (v & 3) * 255 / 3);
            } else if (bitsPerPixel == 16) {
                const quint16 v = data.u16(rowBase + x * 2);
                pixel = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31,
                             (v & 31) * 255 / 31);
            } else {
                const qint64 at = rowBase + qint64(x) * (bitsPerPixel / 8);
                pixel = qRgb(data.u8(at + 2), data.u8(at + 1), data.u8(at));
            }
            line[x] = pixel;
        }
    }
    return image;
}

} // namespace rtf::pictures
