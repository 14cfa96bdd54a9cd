#pragma once

#include "rtf/PictureDecoder.h"

#include <QByteArrayView>
#include <QImage>

namespace rtf::fuzz {

// What the picture fuzzer does with one input, shared with the regression test: the first four
// bytes choose the kind, the size asked for and the fields a document gives beside the data.
inline void decodePictureInput(QByteArrayView input)
{
    if (input.size() < 4)
        return;
    const auto byte = [&](int i) { return quint8(input[i]); };
    static const PictureData::Kind kinds[] = {
        PictureData::Wmf, PictureData::Emf,  PictureData::Dib,    PictureData::Ddb,
        PictureData::Png, PictureData::Jpeg, PictureData::MacPict};
    static const int depths[] = {1, 4, 8, 16, 24, 32};
    PictureData picture;
    picture.kind = kinds[byte(0) % 7];
    picture.data = input.sliced(4).toByteArray();
    const QSize pixels(1 + byte(1) % 96, 1 + byte(2) % 96);
    if (picture.kind == PictureData::Ddb) {
        picture.width = 1 + byte(1) % 64;
        picture.height = 1 + byte(2) % 64;
        picture.bitsPerPixel = depths[byte(3) % 6];
        picture.planes = 1 + (byte(3) / 6) % 4;
        picture.widthBytes = (byte(3) / 24) % 2 ? byte(1) % 64 : 0;
    } else {
        picture.width = byte(1) * 100;
        picture.height = byte(2) * 100;
        picture.mapMode = 1 + byte(3) % 8;
    }
    const QImage image = decodePicture(picture, byte(0) & 0x80 ? QSize() : pixels);
    if (!image.isNull())
        (void)image.pixel(0, 0);
}

} // namespace rtf::fuzz
