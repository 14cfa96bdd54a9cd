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

// A device-independent bitmap: a BITMAPINFO (core or info header, masks, colour table) followed by
// the bits. When `bits` is empty they follow the colour table inside `info`.
QImage decodeDib(QByteArrayView info, QByteArrayView bits = {}, DibColors colors = DibColors::Rgb,
                 DibAlpha alpha = DibAlpha::Ignore);

// Bare device-dependent bits: rows top-down, `widthBytes` each (0: the smallest even count),
// one row per plane.
QImage decodeDdb(QByteArrayView bits, int width, int height, int widthBytes, int bitsPerPixel,
                 int planes);

} // namespace rtf::pictures
