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

    // The size it is shown at, in pixels at 96 per inch; empty when the document gives none.
    QSizeF size() const;
};

// The \pict destination: its words and its hex or binary data.
class PictureReader
{
public:
    void start()
    {
        m_picture = Picture();
        m_highNibble = -1;
    }
    void word(Kw kw, int param);
    void text(QByteArrayView hex);
    void binary(QByteArrayView bytes);
    void setDescription(const QString &text) { m_picture.description = text; }
    // Where hex digits are decoded to, for the tokenizer to decode them in one go.
    QByteArray &bytes() { return m_picture.data.data; }
    int &highNibble() { return m_highNibble; }
    Picture take() { return std::exchange(m_picture, Picture()); }

private:
    Picture m_picture;
    int m_highNibble = -1;
};

} // namespace rtf
