#pragma once

#include "rtf/Keywords.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace rtf {

struct Rgb
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
};

// The \colortbl destination and the colours it defines.
class ColorTable
{
public:
    void clear();
    void word(Kw kw, int param);
    void text(QByteArrayView text);
    // None for 0 (automatic) and for indexes the table lacks.
    std::optional<Rgb> color(int index) const;

private:
    std::vector<std::optional<Rgb>> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_set = false;
};

} // namespace rtf
