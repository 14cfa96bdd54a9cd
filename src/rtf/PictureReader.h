#pragma once

#include "rtf/Keywords.h"
#include "rtf/PictureDecoder.h"

#include <QSizeF>
#include <QString>

namespace rtf {

// A picture as the document gives it: its data and the size it is shown at.
struct Picture
{
    PictureData data;
    int goalWidth = 0; // \picwgoal, twips
    int goalHeight = 0;
    int scaleX = 100; // \picscalex, per cent
    int scaleY = 100;
    QString description;
    QByteArray hex; // the data as written, decoded into data.data when the picture is drawn
    bool dataLeftOut = false; // there was data, not kept as nothing would draw it

    bool hasData() const { return dataLeftOut || !data.data.isEmpty() || !hex.isEmpty(); }

    // The size it is shown at, in pixels at 96 per inch; empty when the document gives none.
    QSizeF size() const;
    // Moves the hex digits read so far into the data.
    void decodeHex();
};

// The \pict destination: its words and its hex or binary data, kept only when keepData.
class PictureReader
{
public:
    explicit PictureReader(bool keepData) : m_keepData(keepData) {}

    void start() { m_picture = Picture(); }
    void word(Kw kw, int param);
    void text(QByteArrayView hex);
    void binary(QByteArrayView bytes);
    void setDescription(const QString &text) { m_picture.description = text; }
    Picture take() { return std::exchange(m_picture, Picture()); }

private:
    Picture m_picture;
    bool m_keepData;
};

} // namespace rtf
