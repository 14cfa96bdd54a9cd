#include "rtf/ColorTable.h"

#include <algorithm>

namespace rtf {

void ColorTable::clear()
{
    m_colors.clear();
    m_red = m_green = m_blue = 0;
    m_set = false;
}

void ColorTable::word(Kw kw, int param)
{
    if (kw != Kw::Red && kw != Kw::Green && kw != Kw::Blue)
        return;
    (kw == Kw::Red ? m_red : kw == Kw::Green ? m_green : m_blue) = std::clamp(param, 0, 255);
    m_set = true;
}

void ColorTable::text(QByteArrayView text)
{
    for (char c : text) {
        if (c != ';')
            continue;
        // An entry with no colour words is the automatic colour.
        m_colors.push_back(
            m_set ? std::optional<Rgb>(Rgb{quint8(m_red), quint8(m_green), quint8(m_blue)})
                  : std::nullopt);
        m_red = m_green = m_blue = 0;
        m_set = false;
    }
}

std::optional<Rgb> ColorTable::color(int index) const
{
    if (index <= 0 || size_t(index) >= m_colors.size())
        return {};
    return m_colors[size_t(index)];
}

} // namespace rtf
