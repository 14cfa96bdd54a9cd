#include "rtf/PictureDecoder.h"

namespace rtf {

QImage decodePicture(const PictureData &picture, QSize)
{
    switch (picture.kind) {
    case PictureData::Png:
        return QImage::fromData(picture.data, "PNG");
    case PictureData::Jpeg:
        return QImage::fromData(picture.data, "JPEG");
    default:
        return QImage();
    }
}

} // namespace rtf
