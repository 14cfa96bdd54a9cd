#pragma once

#include "rtf/Keywords.h"

#include <QByteArrayView>
#include <QColor>
#include <vector>

namespace rtf {

// The \colortbl destination and the colours it defines.
class ColorTable
{
public:
    void clear();
    void word(Kw kw, int param);
    void text(QByteArrayView text);
    // An invalid colour for 0 (automatic) and for indexes the table lacks.
    QColor color(int index) const;

private:
    std::vector<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_set = false;
};

} // namespace rtf
