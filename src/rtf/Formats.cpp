#include "rtf/Formats.h"

#include "rtf/ColorTable.h"
#include "rtf/Fields.h"
#include "rtf/FontTable.h"
#include "rtf/RtfImporter.h"

#include <QList>

namespace rtf {

namespace {

constexpr int kTabReach = 21600; // default tab stops are laid down to 15 inches

QTextFrameFormat::BorderStyle qtStyle(Border::Style style)
{
    switch (style) {
    case Border::Unset:
    case Border::None:
        return QTextFrameFormat::BorderStyle_None;
    case Border::Solid:
        return QTextFrameFormat::BorderStyle_Solid;
    case Border::Double:
        return QTextFrameFormat::BorderStyle_Double;
    case Border::Dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case Border::Dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    case Border::DotDash:
        return QTextFrameFormat::BorderStyle_DotDash;
    case Border::DotDotDash:
        return QTextFrameFormat::BorderStyle_DotDotDash;
    case Border::Groove:
        return QTextFrameFormat::BorderStyle_Groove;
    case Border::Ridge:
        return QTextFrameFormat::BorderStyle_Ridge;
    case Border::Inset:
        return QTextFrameFormat::BorderStyle_Inset;
    case Border::Outset:
        return QTextFrameFormat::BorderStyle_Outset;
    }
    return QTextFrameFormat::BorderStyle_None;
}

} // namespace

QColor Formats::color(int index) const
{
    return m_colors.color(index);
}

QTextCharFormat Formats::charFormat(const CharState &s) const
{
    QTextCharFormat f;
    const Font *font = m_fonts.find(s.font);
    if (font && !font->family.isEmpty() && font->codePage != kSymbolCodePage) {
        f.setFontFamilies({font->family});
        if (font->hint != QFont::AnyStyle)
            f.setFontStyleHint(font->hint);
    }
    f.setFontPointSize(s.halfPoints / 2.0);
    if (s.bold)
        f.setFontWeight(QFont::Bold);
    if (s.italic)
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.caps != QFont::MixedCase)
        f.setFontCapitalization(s.caps);
    if (s.vertical == Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertical == Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (const QColor fg = color(s.foreground); fg.isValid())
        f.setForeground(fg);
    if (const QColor bg = color(s.background); bg.isValid())
        f.setBackground(bg);
    if (s.link >= 0)
        markAsLink(f, m_fields.link(s.link));
    return f;
}

QTextBlockFormat Formats::blockFormat(const ParaState &p) const
{
    QTextBlockFormat b;
    b.setAlignment(p.align);
    b.setLeftMargin(twipsToPixels(p.left));
    b.setRightMargin(twipsToPixels(p.right));
    b.setTextIndent(twipsToPixels(p.first));
    b.setTopMargin(twipsToPixels(p.before));
    b.setBottomMargin(twipsToPixels(p.after));
    setTabs(b, p);
    if (p.lineSpacing > 0 && p.lineMultiple)
        b.setLineHeight(p.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        b.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        b.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    return b;
}

// A word processor measures tab stops from the paragraph's left edge and adds one at the
// hanging indent; Qt measures them from where the line starts. Stops are given from the
// first line's start, where list labels put their tabs.
void Formats::setTabs(QTextBlockFormat &format, const ParaState &p) const
{
    const int start = std::max(0, p.left + p.first);
    if (start == 0 && p.tabCount == 0)
        return;
    std::vector<QTextOption::Tab> stops(p.tabs.begin(), p.tabs.begin() + p.tabCount);
    if (p.first < 0)
        stops.emplace_back(p.left, QTextOption::LeftTab);
    std::sort(stops.begin(), stops.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
        return a.position < b.position;
    });
    QList<QTextOption::Tab> tabs;
    qreal last = start;
    for (const QTextOption::Tab &stop : stops) {
        if (stop.position <= last)
            continue;
        tabs.append(
            QTextOption::Tab(twipsToPixels(int(stop.position) - start), stop.type, stop.delimiter));
        last = stop.position;
    }
    for (qreal next = (int(last) / m_defaultTab + 1) * m_defaultTab; next <= start + kTabReach;
         next += m_defaultTab)
        tabs.append(QTextOption::Tab(twipsToPixels(int(next) - start), QTextOption::LeftTab));
    format.setTabPositions(tabs);
}

QTextTableCellFormat Formats::cellFormat(const RowDef &row, size_t index) const
{
    const CellDef &cell = row.cells[index];
    QTextTableCellFormat f;
    if (const QColor shading = color(cell.shading); shading.isValid())
        f.setBackground(shading);
    f.setVerticalAlignment(cell.align);

    // A side the cell leaves undescribed takes the row's border for where the cell stands.
    const bool first = index == 0;
    const bool last = index + 1 == row.cells.size();
    const auto rowBorder = [&](Side side, Side inside) {
        const Border &own = row.borders[side];
        return own.style != Border::Unset ? own : row.borders[inside];
    };
    const Border sides[4] = {
        rowBorder(Top, InsideH),
        first ? row.borders[Left] : row.borders[InsideV],
        rowBorder(Bottom, InsideH),
        last ? row.borders[Right] : row.borders[InsideV],
    };
    qreal widths[4];
    QTextFrameFormat::BorderStyle styles[4];
    QBrush brushes[4];
    for (int side = Top; side <= Right; ++side) {
        const Border &border = cell.borders[size_t(side)].style != Border::Unset
                                   ? cell.borders[size_t(side)]
                                   : sides[side];
        styles[side] = qtStyle(border.style);
        const bool drawn = styles[side] != QTextFrameFormat::BorderStyle_None;
        // Thinner than a pixel still shows, as a hairline does in a word processor.
        const qreal width = std::max(1.0, twipsToPixels(border.width));
        widths[side] = drawn ? (styles[side] == QTextFrameFormat::BorderStyle_Double
                                    ? std::max(3.0, width)
                                    : width)
                             : 0;
        const QColor colour = color(border.color);
        brushes[side] = colour.isValid() ? colour : QColor(Qt::black);
    }
    f.setTopBorder(widths[Top]);
    f.setLeftBorder(widths[Left]);
    f.setBottomBorder(widths[Bottom]);
    f.setRightBorder(widths[Right]);
    f.setTopBorderStyle(styles[Top]);
    f.setLeftBorderStyle(styles[Left]);
    f.setBottomBorderStyle(styles[Bottom]);
    f.setRightBorderStyle(styles[Right]);
    f.setTopBorderBrush(brushes[Top]);
    f.setLeftBorderBrush(brushes[Left]);
    f.setBottomBorderBrush(brushes[Bottom]);
    f.setRightBorderBrush(brushes[Right]);

    // The gap between cells pads them left and right unless the row or the cell says otherwise.
    const auto padding = [&](Side side, int fallback) {
        const int twips = cell.padding.has(side)  ? cell.padding.twips[side]
                          : row.padding.has(side) ? row.padding.twips[side]
                                                  : fallback;
        return twipsToPixels(twips);
    };
    f.setTopPadding(padding(Top, 0));
    f.setLeftPadding(padding(Left, row.gap));
    f.setBottomPadding(padding(Bottom, 0));
    f.setRightPadding(padding(Right, row.gap));
    return f;
}

} // namespace rtf
