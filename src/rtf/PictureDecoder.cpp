#include "rtf/PictureDecoder.h"

#include "rtf/pictures/Dib.h"
#include "rtf/pictures/EmfPlayer.h"
#include "rtf/pictures/MacPict.h"
#include "rtf/pictures/WmfPlayer.h"

#include <cmath>

namespace rtf {

bool PictureBudget::take(std::atomic<qint64> &left, qint64 amount)
{
    if (cancelled() || amount < 0)
        return false;
    qint64 now = left.load(std::memory_order_relaxed);
    do {
        if (now < amount)
            return false;
    } while (!left.compare_exchange_weak(now, now - amount, std::memory_order_relaxed));
    return true;
}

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

QImage compressed(QByteArrayView data, const char *format, PictureBudget &budget)
{
    const QSize size = pictures::compressedSize(data, format);
    if (size.isEmpty() || !budget.takePixels(qint64(size.width()) * size.height()))
        return {};
    return pictures::decodeCompressed(data, format);
}

QImage metafile(const PictureData &picture, QSize pixels, PictureBudget &budget)
{
    // Writers sometimes label one kind of metafile as the other; the bytes decide.
    const QSize size = vectorSize(picture, pixels);
    if (pictures::looksLikeEmf(picture.data))
        return pictures::playEmf(picture.data, size, budget);
    if (pictures::looksLikeWmf(picture.data))
        return pictures::playWmf(picture.data, size, picture.mapMode,
                                 QSize(picture.width, picture.height), budget);
    return compressed(picture.data, nullptr, budget);
}

} // namespace

QImage decodePicture(const PictureData &picture, QSize pixels, PictureBudget &budget)
{
    // Every kind takes its pixels from the budget before it decodes them.
    switch (picture.kind) {
    case PictureData::Png:
    case PictureData::Jpeg:
        return compressed(picture.data, picture.kind == PictureData::Png ? "PNG" : "JPEG",
                          budget);
    case PictureData::Wmf:
    case PictureData::Emf:
        return metafile(picture, pixels, budget);
    case PictureData::Dib:
        return budget.takePixels(pictures::dibPixels(picture.data))
                   ? pictures::decodeDib(picture.data)
                   : QImage();
    case PictureData::Ddb:
        return budget.takePixels(qint64(picture.width) * picture.height)
                   ? pictures::decodeDdb(picture.data, picture.width, picture.height,
                                         picture.widthBytes, picture.bitsPerPixel, picture.planes)
                   : QImage();
    case PictureData::MacPict:
        return pictures::decodeMacPict(picture.data, pixels, budget);
    default:
        return QImage();
    }
}

QImage decodePicture(const PictureData &picture, QSize pixels)
{
    PictureBudget budget;
    return decodePicture(picture, pixels, budget);
}

} // namespace rtf
