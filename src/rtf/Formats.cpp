#include "rtf/Formats.h"

#include "rtf/ColorTable.h"
#include "rtf/Fields.h"
#include "rtf/FontTable.h"

#include <QColor>
#include <QList>

namespace rtf {

namespace {

constexpr int kTabReach = 21600; // default tab stops are laid down to 15 inches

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
    if (font && !font->family.isEmpty() && font->codePage != kSymbolCodePage) {
        f.setFontFamilies({font->family});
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
    if (s.caps == Caps::All)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (s.caps == Caps::Small)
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
    const int start = p.left + p.first;
    if (start == 0 && p.tabCount == 0)
        return;
    std::vector<TabStop> stops(p.tabs.begin(), p.tabs.begin() + p.tabCount);
    if (p.first < 0)
        stops.push_back({p.left, TabStop::Left});
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop &a, const TabStop &b) { return a.position < b.position; });
    QList<QTextOption::Tab> tabs;
    int last = start;
    for (const TabStop &stop : stops) {
        if (stop.position <= last)
            continue;
        tabs.append(QTextOption::Tab(twipsToPixels(stop.position - start), tabType(stop.kind),
                                     stop.kind == TabStop::Decimal ? u'.' : QChar()));
        last = stop.position;
    }
    const int firstDefault =
        last < 0 ? 1 - (m_defaultTab - 1 - last) / m_defaultTab : last / m_defaultTab + 1;
    for (int next = firstDefault * m_defaultTab; next <= start + kTabReach;
         next += m_defaultTab)
        tabs.append(QTextOption::Tab(twipsToPixels(next - start), QTextOption::LeftTab));
    format.setTabPositions(tabs);
}

} // namespace rtf
