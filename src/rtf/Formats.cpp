#include "rtf/Formats.h"

#include "rtf/ColorTable.h"
#include "rtf/Fields.h"
#include "rtf/FontTable.h"

#include <QColor>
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

// Thinner than a pixel still shows, as a hairline does in a word processor.
qreal borderPixels(const Border &border, QTextFrameFormat::BorderStyle style)
{
    const qreal width = std::max(1.0, twipsToPixels(border.width));
    return style == QTextFrameFormat::BorderStyle_Double ? std::max(3.0, width) : width;
}

QFont::StyleHint styleHint(Font::Kind kind)
{
    switch (kind) {
    case Font::Roman:
        return QFont::Serif;
    case Font::Swiss:
        return QFont::SansSerif;
    case Font::Modern:
        return QFont::TypeWriter;
    case Font::Script:
        return QFont::Cursive;
    case Font::Decor:
        return QFont::Decorative;
    case Font::Any:
        break;
    }
    return QFont::AnyStyle;
}

QTextOption::TabType tabType(TabStop::Kind kind)
{
    switch (kind) {
    case TabStop::Right:
        return QTextOption::RightTab;
    case TabStop::Center:
        return QTextOption::CenterTab;
    case TabStop::Decimal:
        return QTextOption::DelimiterTab;
    case TabStop::Left:
        break;
    }
    return QTextOption::LeftTab;
}

QChar leaderCharacter(TabStop::Leader leader)
{
    switch (leader) {
    case TabStop::Dots:
        return u'.';
    case TabStop::MiddleDots:
        return QChar(0x00B7);
    case TabStop::Hyphens:
        return u'-';
    case TabStop::Underline:
        return u'_';
    case TabStop::ThickLine:
        return QChar(0x2501);
    case TabStop::Equals:
        return u'=';
    case TabStop::NoLeader:
        break;
    }
    return u' ';
}

} // namespace

void markAsLink(QTextCharFormat &format, const QString &href)
{
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setForeground(QColor(0, 0, 255));
    format.setFontUnderline(true);
}

QColor Formats::color(int index) const
{
    const std::optional<Rgb> rgb = m_colors.color(index);
    return rgb ? QColor(rgb->red, rgb->green, rgb->blue) : QColor();
}

// A shaded paragraph shows its pattern colour (black when automatic) over its background
// (white when automatic), blended in the pattern's share.
QColor Formats::paragraphShading(const ParaState &p) const
{
    const QColor background = color(p.background);
    if (p.shading == 0)
        return background;
    const QColor base = background.isValid() ? background : QColor(Qt::white);
    const QColor pattern = color(p.pattern).isValid() ? color(p.pattern) : QColor(Qt::black);
    const auto mix = [share = p.shading / 10000.0](int under, int over) {
        return qRound(under + (over - under) * share);
    };
    return QColor(mix(base.red(), pattern.red()), mix(base.green(), pattern.green()),
                  mix(base.blue(), pattern.blue()));
}

QTextCharFormat::VerticalAlignment Formats::verticalAlignment(CellAlign align)
{
    switch (align) {
    case CellAlign::Middle:
        return QTextCharFormat::AlignMiddle;
    case CellAlign::Bottom:
        return QTextCharFormat::AlignBottom;
    case CellAlign::Top:
        break;
    }
    return QTextCharFormat::AlignTop;
}

QTextCharFormat Formats::charFormat(const CharState &s) const
{
    QTextCharFormat f;
    const Font *font = m_fonts.find(s.font);
    // A symbol font's characters are read as Unicode and drawn in the document's face: the
    // view's own face draws Symbol's bullet so wide that the text after it misses its stop.
    if (font && isMappedSymbolFont(font->codePage))
        font = m_fonts.find(-1);
    if (font && !font->family.isEmpty() && !isMappedSymbolFont(font->codePage)) {
        // Qt takes each character from the first family that has it: the Latin font first,
        // then the one a word processor would have fallen back to.
        QStringList families{font->family};
        if (!font->alternative.isEmpty())
            families << font->alternative;
        const Font *eastAsian = s.eastAsianFont >= 0 ? m_fonts.find(s.eastAsianFont) : nullptr;
        if (eastAsian && !eastAsian->family.isEmpty() && !families.contains(eastAsian->family))
            families << eastAsian->family;
        f.setFontFamilies(families);
        if (font->kind != Font::Any)
            f.setFontStyleHint(styleHint(font->kind));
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
    if (s.allCaps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (s.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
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
    // Nothing may be drawn left of the text area: a paragraph whose leftmost line would start
    // there moves right as a whole, its tab stops with it.
    const int shift = std::max({0, -p.left, -(p.left + p.first)});
    b.setLeftMargin(twipsToPixels(p.left + shift));
    b.setRightMargin(twipsToPixels(p.right));
    b.setTextIndent(twipsToPixels(p.labelAlign != LabelLeft ? -p.left : p.first));
    b.setTopMargin(twipsToPixels(p.before));
    b.setBottomMargin(twipsToPixels(p.after));
    setTabs(b, p);
    setBorders(b, p);
    if (const QColor shading = paragraphShading(p); shading.isValid())
        b.setBackground(shading);
    if (p.lineSpacing > 0 && p.lineMultiple)
        b.setLineHeight(p.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        b.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        b.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    return b;
}

// A bordered side keeps its rule and the space inside it clear of the text.
void Formats::setBorders(QTextBlockFormat &format, const ParaState &p) const
{
    for (int side = Top; side <= Right; ++side) {
        const Border &border = p.borders[size_t(side)];
        const QTextFrameFormat::BorderStyle style = qtStyle(border.style);
        if (style == QTextFrameFormat::BorderStyle_None)
            continue;
        const qreal width = borderPixels(border, style);
        const qreal space = twipsToPixels(border.space);
        const QColor colour = color(border.color);
        format.setProperty(kBorderStyle + side, int(style));
        format.setProperty(kBorderWidth + side, width);
        format.setProperty(kBorderBrush + side, QBrush(colour.isValid() ? colour : Qt::black));
        format.setProperty(kBorderSpace + side, space);
        switch (side) {
        case Top:
            format.setTopMargin(format.topMargin() + width + space);
            break;
        case Left:
            format.setLeftMargin(format.leftMargin() + width + space);
            break;
        case Bottom:
            format.setBottomMargin(format.bottomMargin() + width + space);
            break;
        case Right:
            format.setRightMargin(format.rightMargin() + width + space);
            break;
        }
    }
}

// A word processor measures tab stops from the paragraph's left edge and adds one at the
// hanging indent; Qt measures them from where the line starts. Stops are given from the
// first line's start, where list labels put their tabs.
void Formats::setTabs(QTextBlockFormat &format, const ParaState &p) const
{
    // A label aligned on the first line's start is placed by a tab from the indent's edge.
    const bool labelStop = p.labelAlign != LabelLeft;
    const int start = labelStop ? 0 : p.left + p.first;
    if (start == 0 && p.tabCount == 0 && !labelStop)
        return;
    std::vector<TabStop> stops;
    if (labelStop)
        stops.push_back(
            {p.left + p.first, p.labelAlign == LabelRight ? TabStop::Right : TabStop::Center});
    stops.insert(stops.end(), p.tabs.begin(), p.tabs.begin() + p.tabCount);
    if (p.first < 0)
        stops.push_back({p.left, TabStop::Left});
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop &a, const TabStop &b) { return a.position < b.position; });
    QList<QTextOption::Tab> tabs;
    QString leaders;
    int last = start;
    for (const TabStop &stop : stops) {
        if (stop.position <= last)
            continue;
        tabs.append(QTextOption::Tab(twipsToPixels(stop.position - start), tabType(stop.kind),
                                     stop.kind == TabStop::Decimal ? u'.' : QChar()));
        leaders += leaderCharacter(stop.leader);
        last = stop.position;
    }
    if (!leaders.trimmed().isEmpty())
        format.setProperty(kTabLeaders, leaders);
    const int firstDefault =
        last < 0 ? 1 - (m_defaultTab - 1 - last) / m_defaultTab : last / m_defaultTab + 1;
    for (int next = firstDefault * m_defaultTab; next <= start + kTabReach; next += m_defaultTab)
        tabs.append(QTextOption::Tab(twipsToPixels(next - start), QTextOption::LeftTab));
    format.setTabPositions(tabs);
}

QTextTableCellFormat Formats::cellFormat(const RowDef &row, size_t index) const
{
    const CellDef &cell = row.cells[index];
    QTextTableCellFormat f;
    if (const QColor shading = color(cell.shading); shading.isValid())
        f.setBackground(shading);
    f.setVerticalAlignment(verticalAlignment(cell.align));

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
        widths[side] = drawn ? borderPixels(border, styles[side]) : 0;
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
