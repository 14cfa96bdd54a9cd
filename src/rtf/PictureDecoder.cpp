#include "rtf/PictureDecoder.h"

#include "rtf/pictures/Dib.h"
#include "rtf/pictures/EmfPlayer.h"
#include "rtf/pictures/WmfPlayer.h"

#include <cmath>

namespace rtf {

namespace {

// Metafiles are drawn at most this large; a bigger request is scaled down keeping its shape.
constexpr int kMaxVectorSide = 4096;

QSize vectorSize(const PictureData &picture, QSize pixels)
{
    if (pixels.isEmpty()) {
        // No size asked for: the picture's own, 0.01 mm read at 96 dpi.
        pixels = QSize(qRound(picture.width * 96 / 2540.0), qRound(picture.height * 96 / 2540.0));
        if (pixels.isEmpty())
            pixels = QSize(256, 256);
    }
    const int longest = std::max(pixels.width(), pixels.height());
    if (longest > kMaxVectorSide) {
        const double scale = double(kMaxVectorSide) / longest;
        pixels = QSize(std::max(1, int(pixels.width() * scale)),
                       std::max(1, int(pixels.height() * scale)));
    }
    return pixels;
}

QImage metafile(const PictureData &picture, QSize pixels)
{
    // Writers sometimes label one kind of metafile as the other; the bytes decide.
    const QSize size = vectorSize(picture, pixels);
    if (pictures::looksLikeEmf(picture.data))
        return pictures::playEmf(picture.data, size);
    if (pictures::looksLikeWmf(picture.data))
        return pictures::playWmf(picture.data, size, picture.mapMode,
                                 QSize(picture.width, picture.height));
    return QImage::fromData(picture.data);
}

} // namespace

QImage decodePicture(const PictureData &picture, QSize pixels)
{
    switch (picture.kind) {
    case PictureData::Png:
    case PictureData::Jpeg: {
        const QImage image =
            QImage::fromData(picture.data, picture.kind == PictureData::Png ? "PNG" : "JPEG");
        return image.isNull() ? QImage::fromData(picture.data) : image;
    }
    case PictureData::Wmf:
    case PictureData::Emf:
        return metafile(picture, pixels);
    case PictureData::Dib:
        return pictures::decodeDib(picture.data);
    case PictureData::Ddb:
        return pictures::decodeDdb(picture.data, picture.width, picture.height, picture.widthBytes,
                                   picture.bitsPerPixel, picture.planes);
    default:
        return QImage();
    }
}

} // namespace rtf
