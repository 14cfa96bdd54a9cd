#pragma once

#include <QByteArrayView>
#include <QImage>

namespace rtf::pictures {

// Largest bitmap any picture decoder makes, in pixels; bigger ones are refused.
constexpr qint64 kMaxPixels = qint64(1) << 25;
constexpr int kMaxSide = 32768;

enum class DibColors
{
    Rgb,          // the colour table holds RGB quads
    PaletteIndex, // the colour table holds 16-bit indices into a logical palette we do not keep
};

enum class DibAlpha
{
    Ignore, // the fourth byte of 32-bit pixels is padding, as GDI reads it
    Keep,   // it is premultiplied alpha, as for AlphaBlend
};

// The pixels a BITMAPINFO declares (for compressed bits, the image inside `bits` or after the
// table), read without decoding anything; 0 when the header is unreadable.
qint64 dibPixels(QByteArrayView info, QByteArrayView bits = {});

// The size a PNG, JPEG or other image file declares, read from its header; empty when unreadable.
QSize compressedSize(QByteArrayView data, const char *format);
// The image file decoded, or null when its declared size is beyond any picture's.
QImage decodeCompressed(QByteArrayView data, const char *format);

// A device-independent bitmap: a BITMAPINFO (core or info header, masks, colour table) followed by
// the bits. When `bits` is empty they follow the colour table inside `info`.
QImage decodeDib(QByteArrayView info, QByteArrayView bits = {}, DibColors colors = DibColors::Rgb,
                 DibAlpha alpha = DibAlpha::Ignore);

// Bare device-dependent bits: rows top-down, `widthBytes` each (0: the smallest even count),
// one row per plane.
QImage decodeDdb(QByteArrayView bits, int width, int height, int widthBytes, int bitsPerPixel,
                 int planes);

} // namespace rtf::pictures
