#pragma once

#include <QTextBlock>
#include <vector>

class QPainter;
class QPointF;
class QRectF;
class QTextDocument;

namespace lesson {

// Draws what Qt's block formats cannot carry but the lesson's paragraphs ask for: borders
// around paragraphs, a run of paragraphs with the same borders sharing one box, and the
// leaders (dots, lines) that fill the room of a tab.
class BlockDecorations
{
public:
    // The document changed: its paragraphs are looked through again before the next paint.
    void invalidate() { m_scanned = false; }
    // Draws over what the view has drawn of the document; exposed is in document coordinates.
    // On paper the layout's pixels are the printer's, but tab stops stay in the format's
    // screen pixels: tabScale turns these into those.
    void paint(QPainter &painter, const QTextDocument &doc, const QRectF &exposed,
               qreal tabScale = 1);

private:
    struct Box
    {
        QTextBlock first;
        QTextBlock last;
    };
    void scan(const QTextDocument &doc);
    static void paintLeaders(QPainter &painter, const QTextBlock &block, const QPointF &origin,
                             qreal tabScale);

    std::vector<Box> m_boxes;
    std::vector<QTextBlock> m_led; // paragraphs with tab leaders
    bool m_scanned = false;
};

} // namespace lesson
