#include "rtf/Formats.h"

#include "rtf/ColorTable.h"
#include "rtf/Fields.h"
#include "rtf/FontTable.h"
#include "rtf/RtfImporter.h"

#include <QList>

namespace rtf {

namespace {

constexpr int kTabReach = 21600; // default tab stops are laid down to 15 inches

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

} // namespace rtf
