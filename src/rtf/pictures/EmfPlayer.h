#pragma once

#include "rtf/pictures/PictureBudget.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace rtf::pictures {

// Whether the bytes start with an enhanced metafile header.
bool looksLikeEmf(QByteArrayView data);

// Plays an enhanced metafile's GDI records (EMF+ comments are skipped; the records that follow
// them draw the same picture) so that its frame fills an image of `pixels`.
QImage playEmf(QByteArrayView data, QSize pixels, PictureBudget &budget);

} // namespace rtf::pictures
