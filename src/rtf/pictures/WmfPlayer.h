#pragma once

#include "rtf/pictures/PictureBudget.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace rtf::pictures {

// Whether the bytes start like a Windows metafile (with or without its placeable header).
bool looksLikeWmf(QByteArrayView data);

// Plays a Windows metafile into an image of `pixels`. `mapMode` and `size` (0.01 mm, or the
// mapping mode's units for the fixed modes) are what the document says about it; they frame the
// picture when the metafile does not set its own window.
QImage playWmf(QByteArrayView data, QSize pixels, int mapMode, QSize size,
               PictureBudget &budget);

} // namespace rtf::pictures
