#include "rtf/PictureReader.h"

#include "rtf/RtfState.h"
#include "rtf/RtfTokenizer.h"

#include <algorithm>

namespace rtf {

namespace {

constexpr int kMaxPicturePixels = 10000;

} // namespace

void Picture::decodeHex()
{
    int highNibble = -1;
    rtf::decodeHex(hex, data.data, highNibble);
    hex.clear();
}

QSizeF Picture::size() const
{
    const bool metafile = data.kind == PictureData::Wmf || data.kind == PictureData::Emf;
    // \picw is in pixels for bitmaps, in hundredths of a millimetre for metafiles.
    const auto scaled = [metafile](int goal, int size, int scale) {
        const qreal pixels = goal > 0 ? twipsToPixels(goal) : metafile ? size * 96 / 2540.0 : size;
        return std::clamp(pixels * scale / 100.0, 0.0, qreal(kMaxPicturePixels));
    };
    const QSizeF s(scaled(goalWidth, data.width, scaleX), scaled(goalHeight, data.height, scaleY));
    return s.width() >= 1 && s.height() >= 1 ? s : QSizeF();
}

void PictureReader::word(Kw kw, int param)
{
    PictureData &d = m_picture.data;
    switch (kw) {
    case Kw::Png:
        d.kind = PictureData::Png;
        break;
    case Kw::Jpeg:
        d.kind = PictureData::Jpeg;
        break;
    case Kw::Wmf:
        d.kind = PictureData::Wmf;
        d.mapMode = param;
        break;
    case Kw::Emf:
        d.kind = PictureData::Emf;
        break;
    case Kw::Dib:
        d.kind = PictureData::Dib;
        break;
    case Kw::Ddb:
        d.kind = PictureData::Ddb;
        break;
    case Kw::MacPict:
        d.kind = PictureData::MacPict;
        break;
    case Kw::BitsPerPixel:
        d.bitsPerPixel = std::clamp(param, 1, 32);
        break;
    case Kw::Planes:
        d.planes = std::clamp(param, 1, 4);
        break;
    case Kw::WidthBytes:
        d.widthBytes = std::clamp(param, 0, 1 << 20);
        break;
    case Kw::PicWidth:
        d.width = std::clamp(param, 0, kMaxPicturePixels * 100);
        break;
    case Kw::PicHeight:
        d.height = std::clamp(param, 0, kMaxPicturePixels * 100);
        break;
    case Kw::PicGoalWidth:
        m_picture.goalWidth = clampTwips(param);
        break;
    case Kw::PicGoalHeight:
        m_picture.goalHeight = clampTwips(param);
        break;
    case Kw::PicScaleX:
        m_picture.scaleX = std::clamp(param, 1, 1000);
        break;
    case Kw::PicScaleY:
        m_picture.scaleY = std::clamp(param, 1, 1000);
        break;
    default:
        break;
    }
}

// Hex is kept as written: copying it costs a fraction of decoding it, which waits for a draw.
void PictureReader::text(QByteArrayView hex)
{
    m_picture.hex.append(hex);
}

void PictureReader::binary(QByteArrayView bytes)
{
    m_picture.decodeHex();
    m_picture.data.data.append(bytes);
}

} // namespace rtf
