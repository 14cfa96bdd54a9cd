#pragma once

#include "rtf/pictures/PictureBudget.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace rtf {

// What a \pict group says about its data, enough to draw it later.
struct PictureData
{
    enum Kind : quint8
    {
        Unknown,
        Png,
        Jpeg,
        Wmf, // \wmetafile: a Windows metafile without its placeable header
        Emf, // \emfblip
        Dib, // \dibitmap: a BITMAPINFO followed by the bits
        Ddb, // \wbitmap: bare device-dependent bits described by the fields below
        MacPict, // \macpict: a QuickDraw picture without its 512-byte file header
    };
    Kind kind = Unknown;
    QByteArray data;      // the bytes after hex or \bin decoding
    int width = 0;        // \picw: pixels for bitmaps, 0.01 mm for metafiles
    int height = 0;       // \pich
    int mapMode = 8;      // \wmetafileN; 8 is MM_ANISOTROPIC
    int bitsPerPixel = 1; // \wbmbitspixel
    int planes = 1;       // \wbmplanes
    int widthBytes = 0;   // \wbmwidthbytes
};

// Draws the picture into an image. Vector pictures are rendered at `pixels` (device pixels);
// bitmaps come back at their own size. Malformed data, a kind that cannot be drawn or work
// beyond the budget gives a null image; no input crashes or hangs it. Safe to call from any
// thread.
QImage decodePicture(const PictureData &picture, QSize pixels, PictureBudget &budget);
// The same with a budget of its own.
QImage decodePicture(const PictureData &picture, QSize pixels);

} // namespace rtf
