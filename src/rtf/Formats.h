#pragma once

#include "rtf/RtfState.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextTableCellFormat>

namespace rtf {

class ColorTable;
class Fields;
class FontTable;

// Paragraph borders, which Qt's block formats lack, kept per side (rtf::Side) for the view to
// draw. A side without a border has no style property.
enum ParagraphBorderProperty : int
{
    kBorderStyle = QTextFormat::UserProperty + 0x300, // + side: QTextFrameFormat::BorderStyle
    kBorderWidth = kBorderStyle + 4,                  // + side: pixels
    kBorderBrush = kBorderWidth + 4,                  // + side
    kBorderSpace = kBorderBrush + 4,                  // + side: pixels between rule and text
    // Tab leaders, which Qt lacks too: a string with a character per tab position, the one the
    // leader repeats ('.', '-', '_', '=', a middle dot, or a heavy line), a space for none.
    kTabLeaders = kBorderSpace + 4,
};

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
    // The format of the row's cell at index: its shading, alignment, borders and padding.
    QTextTableCellFormat cellFormat(const RowDef &row, size_t index) const;
    QColor color(int index) const;
    static QTextCharFormat::VerticalAlignment verticalAlignment(CellAlign align);
    void setDefaultTab(int twips) { m_defaultTab = twips; }

private:
    void setTabs(QTextBlockFormat &format, const ParaState &p) const;
    void setBorders(QTextBlockFormat &format, const ParaState &p) const;
    QColor paragraphShading(const ParaState &p) const;

    const FontTable &m_fonts;
    const ColorTable &m_colors;
    const Fields &m_fields;
    int m_defaultTab = 720;
};

} // namespace rtf
