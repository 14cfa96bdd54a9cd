/*
 * Decodes Windows bitmaps held in memory into QImage: device-independent ones led by a BITMAPINFO
 * header, bare device-dependent bits, and image files such as PNG or JPEG, which go to Qt. One
 * shared routine parses the header, so the pixel count reported beforehand and the decoding rest
 * on the same fields. The decoder then moves one offset forward from header to colour table to
 * pixel bits. Bitmap sizes and byte counts are checked before an image is allocated, and refused
 * input yields a null image.
 */
#include "rtf/pictures/Dib.h"

#include "rtf/pictures/ByteReader.h"

#include <QBuffer>
#include <QImageReader>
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

// Run-length data that declares more pixels than this for each of its bytes is refused; runs
// fill 127 pixels a byte at best.
constexpr qint64 kRunLengthPixelsPerByte = 256;

// The sides are tested first, so the product is at most 2^30. A 32768 × 1024 bitmap is exactly
// kMaxPixels (2^25) and passes; one row more is refused.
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
        // An empty mask would keep the shift loop below from ending; with bits left at 0, value()
        // answers 0.
        if (!mask)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        // Counts the unbroken ones from the lowest set bit: 0x07E0 gives shift 5 and bits 6. The
        // test against 32 comes first because shifting a 32-bit value by 32 is undefined.
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
            ++bits;
    }
    int value(quint32 pixel) const
    {
        if (!bits)
            return 0;
        const quint32 v = (pixel & mask) >> shift;
        // Wide channels keep their top eight bits: the 10-bit value 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8)
            return int(v >> (bits - 8));
        const quint32 max = (1u << bits) - 1;
        // Scales to 0..255 with rounding, so the largest value reaches 255: for 5 bits, 31 gives
        // 255 and 16 gives (4080 + 15) / 31 = 132.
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

// Paints the stream with y counting up from the bottom line. Pixels it skips or does not reach
// keep what the caller filled the image with, and truncated data leaves the rows painted so far.
// The image must have 32 bits a pixel, since put() writes QRgb values.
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
            // Stops at the right edge, so the rest of a run is dropped rather than wrapped into
            // the next row. In 4-bit data the nibbles alternate, high one first: count 3 with
            // value 0x1F paints 1, 15, 1.
            for (int i = 0; i < count && x < width; ++i, ++x)
                put(x, y, fourBit ? ((i & 1) ? value & 0x0F : value >> 4) : unsigned(value));
            continue;
        }
        // A zero count makes the second byte a command: 0 ends the row, 1 ends the bitmap, 2 moves
        // by the two bytes that follow, and 3 or more announces that many literal pixels.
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
            // Literal runs are padded to an even length: five 4-bit pixels take 3 bytes and
            // advance by 4. If the last pad byte is missing, the loop condition fails and decoding
            // ends normally.
            pos += (bytes + 1) & ~qint64(1);
        }
    }
}

// What a BITMAPINFO header declares, read before anything is allocated.
struct Header
{
    // Both sides are held in 64 bits so that negating the lowest 32-bit height cannot overflow.
    qint64 width = 0;
    qint64 height = 0; // negative for rows stored top-down
    int bpp = 0;
    quint32 compression = BiRgb;
    quint32 used = 0;
    std::array<quint32, 4> masks{};
    qint64 offset = 0; // where the colour table starts
    int entrySize = 4;
};

// False when the header is not one GDI knows. A whole .bmp file sometimes stands where the bare
// DIB belongs: `info` then loses its file header.
bool readHeader(QByteArrayView &info, QByteArrayView bits, Header &h)
{
    // The 14 bytes of file header are dropped from the caller's view as well, so h.offset and
    // later reads count from the BITMAPINFO.
    if (bits.isEmpty() && info.size() >= 14 && info[0] == 'B' && info[1] == 'M')
        info = info.sliced(14);
    ByteReader in(info);
    const quint32 headerSize = in.u32(0);
    h.offset = headerSize;
    // The 12-byte core header has unsigned 16-bit sizes, so no top-down rows, and three-byte table
    // entries; compression and used keep their defaults of 0.
    if (headerSize == 12) {
        h.width = in.u16(4);
        h.height = in.u16(6);
        h.bpp = in.u16(10);
        h.entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        h.width = in.i32(4);
        h.height = in.i32(8);
        h.bpp = in.u16(14);
        h.compression = in.u32(16);
        h.used = in.u32(32);
        if (h.compression == BiBitfields || h.compression == BiAlphaBitfields) {
            // Masks sit in the larger headers, or just after the short one.
            const int count = h.compression == BiAlphaBitfields ? 4 : 3;
            const qint64 at = headerSize >= 52 ? 40 : headerSize;
            for (int i = 0; i < count; ++i)
                h.masks[i] = in.u32(at + 4 * i);
            // Masks after a 40-byte header push the colour table back: three of them move it from
            // 40 to 52.
            if (headerSize < 52)
                h.offset += 4 * count;
        }
        // Headers this large have room for an alpha mask at 40 + 3 * 4 = 52, which the three-mask
        // loop leaves out.
        if (headerSize >= 56 && h.compression == BiBitfields)
            h.masks[3] = in.u32(52);
    } else {
        return false;
    }
    return !in.failed();
}

} // namespace

qint64 dibPixels(QByteArrayView info, QByteArrayView bits)
{
    Header h;
    if (!readHeader(info, bits, h))
        return 0;
    if (h.compression == BiJpeg || h.compression == BiPng) {
        const QByteArrayView data =
            bits.isEmpty() ? ByteReader(info).from(std::min<qint64>(h.offset, info.size())) : bits;
        const QSize size = compressedSize(data, h.compression == BiPng ? "PNG" : "JPEG");
        return qint64(size.width()) * size.height();
    }
    // Each side is capped, so the product stays within 2^30 whatever the header claims; the sign
    // of a top-down height is dropped.
    return std::min(qAbs(h.width), qint64(kMaxSide)) * std::min(qAbs(h.height), qint64(kMaxSide));
}

namespace {

// Reads `data` in place; the format named first, any Qt knows when that fails.
template <typename Use> auto withReader(QByteArrayView data, const char *format, Use use)
{
    // Wraps the caller's memory without copying it, so `data` must stay alive until `use` returns.
    // What `use` hands back must not refer to the reader or the buffer, which end here.
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (!reader.canRead()) {
        buffer.seek(0);
        reader.setDevice(nullptr);
        reader.setFormat(QByteArray());
        reader.setDevice(&buffer);
    }
    return use(reader);
}

} // namespace

QSize compressedSize(QByteArrayView data, const char *format)
{
    return withReader(data, format, [](QImageReader &reader) { return reader.size(); });
}

QImage decodeCompressed(QByteArrayView data, const char *format)
{
    return withReader(data, format, [](QImageReader &reader) {
        const QSize size = reader.size();
        // A reader that cannot tell its size first is trusted to no larger than any bitmap.
        if (size.isValid() && !sizeAllowed(size.width(), size.height()))
            return QImage();
        // Qt counts this in megabytes: 2^25 pixels × 4 bytes / 2^20 = 128.
        reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)));
        return reader.read();
    });
}

QImage decodeDib(QByteArrayView info, QByteArrayView bits, DibColors colors, DibAlpha alpha)
{
    Header h;
    if (!readHeader(info, bits, h))
        return {};
    // Made after readHeader(), which may have shortened `info`, so that h.offset fits this view.
    ByteReader in(info);
    qint64 width = h.width;
    qint64 height = h.height;
    const int bpp = h.bpp;
    const quint32 compression = h.compression;
    const quint32 used = h.used;
    const std::array<quint32, 4> &masks = h.masks;
    const bool hasAlphaMask = masks[3] != 0;
    qint64 offset = h.offset;
    int entrySize = h.entrySize;
    if (colors == DibColors::PaletteIndex)
        entrySize = 2;

    const bool topDown = height < 0;
    height = qAbs(height);

    // The embedded file brings its own size, checked in decodeCompressed(), so the header's width
    // and height are not used.
    if (compression == BiJpeg || compression == BiPng) {
        const QByteArrayView data = bits.isEmpty() ? in.from(offset) : bits;
        if (data.isEmpty())
            return {};
        return decodeCompressed(data, compression == BiPng ? "PNG" : "JPEG");
    }
    if (!sizeAllowed(width, height))
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if ((compression == BiRle8 && bpp != 8) || (compression == BiRle4 && bpp != 4))
        return {};
    if (compression > BiAlphaBitfields)
        return {};

    // Depths up to 8 bits need a table, and a `used` of 0 means a full one: 1 << 4 = 16 entries
    // for 4-bit pixels.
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

    const bool runLength = compression == BiRle8 || compression == BiRle4;
    // Rows are padded to four bytes, but the last needs just its own pixels: 3 pixels of 24 bits
    // take 9 bytes in a stride of 12, so two rows are complete with 21 bytes.
    const qint64 stride = ((width * bpp + 31) / 32) * 4;
    const qint64 rowBytes = (width * bpp + 7) / 8;
    // Checked before the image is made: run-length data paints at most 255 pixels a pair of
    // bytes, plain rows need all their bytes.
    if (runLength ? width * height > kRunLengthPixelsPerByte * data.size() + kMaxSide
                  : !data.has(0, stride * (height - 1) + rowBytes))
        return {};

    // The caller's alpha choice applies to plain 32-bit pixels alone; with bitfields the alpha
    // mask decides.
    const bool keepAlpha = alpha == DibAlpha::Keep && bpp == 32 && compression == BiRgb;
    QImage image(int(width), int(height),
                 keepAlpha      ? QImage::Format_ARGB32_Premultiplied
                 : hasAlphaMask ? QImage::Format_ARGB32
                                : QImage::Format_RGB32);
    if (image.isNull())
        return {};

    if (runLength) {
        // Pixels the stream skips must stay transparent, which needs a format with alpha.
        image = image.convertToFormat(QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        decodeRle(data, compression == BiRle4, palette, image);
        return image;
    }

    // Uncompressed 16-bit pixels carry no masks and are read as 5-5-5, with red in the highest
    // bits and the top bit unused.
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
                // The leftmost pixel sits in the highest bits: for 4-bit x = 3, `bit` is 12, so
                // byte 1 is read and the shift is 8 - 4 - 4 = 0, the low nibble.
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
                    // A premultiplied colour may not exceed its alpha, so each channel is capped:
                    // red 180 under alpha 100 becomes 100.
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
    // Either one bit in each of several planes or one plane of deeper pixels; mixtures are
    // refused.
    if (bitsPerPixel != 1 && planes != 1)
        return {};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return {};
    // Rows are padded to 16 bits: 17 one-bit pixels round up to 2 words, 4 bytes.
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
                // Each plane gives one bit of the index, plane 0 the lowest: bits set in planes 0
                // and 3 make 9, bright red in the table.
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
