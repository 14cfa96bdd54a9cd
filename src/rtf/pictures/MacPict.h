#pragma once

#include "rtf/pictures/PictureBudget.h"

#include <QByteArrayView>
#include <QImage>

namespace rtf::pictures {

// Plays a QuickDraw picture (version 1 or 2, starting with its size and frame, a file's 512-byte
// header already gone) into an image of `pixels`, or of its frame when `pixels` is empty. Only
// its bitmaps are drawn; lines, shapes and text are passed over. A picture whose opcodes cannot
// be followed is drawn as far as they can, one with nothing drawable gives a null image.
QImage decodeMacPict(QByteArrayView data, QSize pixels, PictureBudget &budget);

} // namespace rtf::pictures
