#pragma once

#include "rtf/RtfState.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

namespace rtf {

class ColorTable;
class Fields;
class FontTable;

// Makes the format a link to href, drawn as a word processor draws links: blue, underlined.
void markAsLink(QTextCharFormat &format, const QString &href);

// Turns the character and paragraph properties of RTF into Qt's formats.
class Formats
{
public:
    Formats(const FontTable &fonts, const ColorTable &colors, const Fields &fields)
        : m_fonts(fonts), m_colors(colors), m_fields(fields)
    {
    }

    QTextCharFormat charFormat(const CharState &s) const;
    QTextBlockFormat blockFormat(const ParaState &p) const;
    QColor color(int index) const;
    static QTextCharFormat::VerticalAlignment verticalAlignment(CellAlign align);
    void setDefaultTab(int twips) { m_defaultTab = twips; }

private:
    void setTabs(QTextBlockFormat &format, const ParaState &p) const;

    const FontTable &m_fonts;
    const ColorTable &m_colors;
    const Fields &m_fields;
    int m_defaultTab = 720;
};

} // namespace rtf
