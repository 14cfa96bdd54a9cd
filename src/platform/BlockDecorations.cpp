#include "platform/BlockDecorations.h"

#include "rtf/Formats.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace lesson {

namespace {

bool hasBorders(const QTextBlockFormat &format)
{
    for (int side = rtf::Top; side <= rtf::Right; ++side)
        if (format.hasProperty(rtf::kBorderStyle + side))
            return true;
    return false;
}

bool sameBorders(const QTextBlockFormat &a, const QTextBlockFormat &b)
{
    for (int property = rtf::kBorderStyle; property < rtf::kBorderSpace + 4; ++property)
        if (a.property(property) != b.property(property))
            return false;
    return true;
}

Qt::PenStyle penStyle(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Dotted:
        return Qt::DotLine;
    case QTextFrameFormat::BorderStyle_Dashed:
        return Qt::DashLine;
    case QTextFrameFormat::BorderStyle_DotDash:
        return Qt::DashDotLine;
    case QTextFrameFormat::BorderStyle_DotDotDash:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Draws one side's rule filling the rectangle, along its length.
void drawRule(QPainter &painter, const QRectF &rule, bool across, const QTextBlockFormat &format,
              int side)
{
    const auto style = QTextFrameFormat::BorderStyle(format.intProperty(rtf::kBorderStyle + side));
    const QBrush brush = format.brushProperty(rtf::kBorderBrush + side);
    if (style == QTextFrameFormat::BorderStyle_Double) {
        // Two lines, each a third of the width, with a third between them.
        const qreal third = (across ? rule.height() : rule.width()) / 3;
        if (across) {
            painter.fillRect(QRectF(rule.left(), rule.top(), rule.width(), third), brush);
            painter.fillRect(QRectF(rule.left(), rule.bottom() - third, rule.width(), third),
                             brush);
        } else {
            painter.fillRect(QRectF(rule.left(), rule.top(), third, rule.height()), brush);
            painter.fillRect(QRectF(rule.right() - third, rule.top(), third, rule.height()), brush);
        }
        return;
    }
    const Qt::PenStyle pen = penStyle(style);
    if (pen == Qt::SolidLine) {
        painter.fillRect(rule, brush);
        return;
    }
    const qreal width = across ? rule.height() : rule.width();
    painter.setPen(QPen(brush, width, pen, Qt::FlatCap));
    const QPointF centre = rule.center();
    if (across)
        painter.drawLine(QPointF(rule.left(), centre.y()), QPointF(rule.right(), centre.y()));
    else
        painter.drawLine(QPointF(centre.x(), rule.top()), QPointF(centre.x(), rule.bottom()));
}

} // namespace

void BlockDecorations::scan(const QTextDocument &doc)
{
    m_boxes.clear();
    m_led.clear();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().hasProperty(rtf::kTabLeaders))
            m_led.push_back(block);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (!hasBorders(format))
            continue;
        Box box{block, block};
        while (box.last.next().isValid() &&
               QTextCursor(box.last.next()).currentFrame() == QTextCursor(block).currentFrame() &&
               sameBorders(box.last.next().blockFormat(), format))
            box.last = box.last.next();
        m_boxes.push_back(box);
        block = box.last;
    }
    m_scanned = true;
}

void BlockDecorations::paint(QPainter &painter, const QTextDocument &doc, const QRectF &exposed,
                             qreal tabScale)
{
    if (!m_scanned)
        scan(doc);
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (const Box &box : m_boxes) {
        const QTextLayout *first = box.first.layout();
        const QTextLayout *last = box.last.layout();
        if (!first || !last || first->lineCount() == 0 || last->lineCount() == 0)
            continue;
        const QTextBlockFormat format = box.first.blockFormat();
        const auto room = [&format](int side) {
            return format.doubleProperty(rtf::kBorderWidth + side) +
                   format.doubleProperty(rtf::kBorderSpace + side);
        };
        // Layouts place their lines from the block's origin; the rules go around the lines,
        // as far out as each side's width and space.
        const QPointF origin = layout->blockBoundingRect(box.first).topLeft();
        const QTextLine firstLine = first->lineAt(0);
        const QTextLine lastLine = last->lineAt(last->lineCount() - 1);
        // Qt leaves out the top margin of a document's first paragraph: its rule goes in the
        // document's own margin instead, as far as that reaches.
        qreal top = origin.y() + firstLine.y() - room(rtf::Top);
        if (box.first == box.first.document()->begin())
            top = std::max(top, 0.0);
        const qreal bottom = layout->blockBoundingRect(box.last).top() + lastLine.y() +
                             lastLine.height() + room(rtf::Bottom);
        // A hanging first line (a list label) is inside the box, as Word draws it.
        const qreal left =
            origin.x() + format.leftMargin() + std::min(0.0, format.textIndent()) - room(rtf::Left);
        const qreal right = origin.x() + lastLine.x() + lastLine.width() + room(rtf::Right);
        const QRectF outer(QPointF(left, top), QPointF(right, bottom));
        if (!outer.intersects(exposed))
            continue;
        painter.save();
        for (int side = rtf::Top; side <= rtf::Right; ++side) {
            if (!format.hasProperty(rtf::kBorderStyle + side))
                continue;
            const qreal width = format.doubleProperty(rtf::kBorderWidth + side);
            QRectF rule = outer;
            if (side == rtf::Top)
                rule.setHeight(width);
            else if (side == rtf::Bottom)
                rule.setTop(outer.bottom() - width);
            else if (side == rtf::Left)
                rule.setWidth(width);
            else
                rule.setLeft(outer.right() - width);
            drawRule(painter, rule, side == rtf::Top || side == rtf::Bottom, format, side);
        }
        painter.restore();
    }
    for (const QTextBlock &block : m_led) {
        const QRectF bounds = layout->blockBoundingRect(block);
        if (bounds.intersects(exposed))
            paintLeaders(painter, block, bounds.topLeft(), tabScale);
    }
}

// A leader fills a tab's room with its character in the tab's font, ending a little before
// the text after the tab, as a word processor lines the dots of a table of contents up.
void BlockDecorations::paintLeaders(QPainter &painter, const QTextBlock &block,
                                    const QPointF &origin, qreal tabScale)
{
    const QTextLayout *layout = block.layout();
    const QString leaders = block.blockFormat().stringProperty(rtf::kTabLeaders);
    const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
    const QString text = block.text();
    painter.save();
    for (int at = text.indexOf(u'\t'); at >= 0; at = text.indexOf(u'\t', at + 1)) {
        const QTextLine line = layout->lineForTextPosition(at);
        if (!line.isValid())
            continue;
        const qreal from = line.cursorToX(at);
        const qreal to = line.cursorToX(at + 1);
        // Tab stops count from where the line starts; the tab reaches the first beyond it.
        const auto stop = std::find_if(tabs.begin(), tabs.end(), [&](const QTextOption::Tab &tab) {
            return tab.position * tabScale > from - line.x() + 0.01;
        });
        const qsizetype index = stop - tabs.begin();
        if (index >= leaders.size() || leaders[index] == u' ')
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + at + 1);
        const QTextCharFormat format = cursor.charFormat();
        const QFont font = format.font();
        const QFontMetricsF metrics(font, painter.device()); // the screen's, or the paper's
        const QChar leader = leaders[index];
        const qreal advance = metrics.horizontalAdvance(leader);
        const qreal gap = metrics.horizontalAdvance(u' ') / 2;
        const int count = advance > 0 ? int((to - from - 2 * gap) / advance) : 0;
        if (count <= 0)
            continue;
        painter.setFont(font);
        painter.setPen(format.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                                  : format.foreground().color());
        painter.drawText(
            QPointF(origin.x() + to - gap - count * advance, origin.y() + line.y() + line.ascent()),
            QString(count, leader));
    }
    painter.restore();
}

} // namespace lesson
