#include "platform/LessonAccessible.h"

#include "platform/LeafAccessible.h"
#include "platform/LessonDocument.h"
#include "platform/LessonPictures.h"
#include "platform/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QGlyphRun>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace lesson {

namespace {

QTextImageFormat imageFormatAt(const QTextDocument &doc, int position)
{
    return formatAt(doc, position).toImageFormat();
}

// A part of the lesson, placed on the screen, lies outside what the view shows.
bool scrolledAway(const TRichEdit &view, const QRect &onScreen)
{
    return !QRect(view.viewport()->mapToGlobal(QPoint()), view.viewport()->size())
                .intersects(onScreen);
}

// A picture of the lesson, known by its position in the view's document.
class PictureAccessible : public LeafAccessible<TRichEdit>
{
public:
    PictureAccessible(TRichEdit *view, int position) : LeafAccessible(view), m_position(position) {}

    bool isValid() const override
    {
        return m_owner && m_position < m_owner->document()->characterCount() - 1 &&
               imageFormatAt(*m_owner->document(), m_position).isValid();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return LessonPictures::accessibleName(imageFormatAt(*m_owner->document(), m_position));
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.readOnly = true;
        state.offscreen = scrolledAway(*m_owner, rect());
        return state;
    }

    // Where the picture is drawn on the screen: on its line's baseline, at its fitted size.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        QTextDocument *doc = m_owner->document();
        const QTextBlock block = doc->findBlock(m_position);
        const QTextLine line =
            block.layout() ? block.layout()->lineForTextPosition(m_position - block.position())
                           : QTextLine();
        QTextObjectInterface *handler =
            doc->documentLayout()->handlerForObject(QTextFormat::ImageObject);
        if (!line.isValid() || !handler)
            return {};
        const QSizeF size =
            handler->intrinsicSize(doc, m_position, imageFormatAt(*doc, m_position));
        const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block);
        QRectF drawn(blockRect.left() + line.cursorToX(m_position - block.position()),
                     blockRect.top() + line.y() + line.ascent() - size.height(), size.width(),
                     size.height());
        drawn.translate(-m_owner->horizontalScrollBar()->value(),
                        -m_owner->verticalScrollBar()->value());
        return QRect(m_owner->viewport()->mapToGlobal(drawn.topLeft().toPoint()),
                     drawn.size().toSize());
    }

private:
    int m_position;
};

// A link of the lesson, known by its characters in the view's document: its text, its
// address, and a press that follows it as a click does. Qt's AT-SPI bridge offers no
// hypertext interface, so links are children of the view, where screen readers list them.
class LinkAccessible : public LeafAccessible<TRichEdit>,
                       public QAccessibleActionInterface,
                       public QAccessibleHyperlinkInterface
{
public:
    LinkAccessible(TRichEdit *view, const Link &link) : LeafAccessible(view), m_link(link) {}

    bool isValid() const override { return m_owner && m_owner->links().contains(m_link); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return anchor();
        case QAccessible::Description:
        case QAccessible::Value:
            return m_link.href;
        default:
            return {};
        }
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.linked = true;
        state.focused = m_owner->hasFocus() && m_owner->focusedLink() == m_link;
        state.offscreen = scrolledAway(*m_owner, rect());
        return state;
    }
    // The union of the places of its characters on the screen.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect drawn;
        for (int position = m_link.start; position < m_link.end; ++position) {
            QTextCursor from(m_owner->document());
            from.setPosition(position);
            QTextCursor to = from;
            to.setPosition(position + 1);
            const QRect left = m_owner->cursorRect(from);
            const QRect right = m_owner->cursorRect(to);
            drawn |= right.top() == left.top() ? left.united(right) : left;
        }
        return QRect(m_owner->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        if (t == QAccessible::HyperlinkInterface)
            return static_cast<QAccessibleHyperlinkInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        return action == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
    }
    void doAction(const QString &action) override
    {
        if (!isValid())
            return;
        if (action == pressAction()) {
            m_owner->followLink(m_link);
        } else if (action == setFocusAction()) {
            QTextCursor cursor(m_owner->document());
            cursor.setPosition(m_link.start);
            cursor.setPosition(m_link.end, QTextCursor::KeepAnchor);
            m_owner->setFocus(Qt::OtherFocusReason);
            m_owner->setTextCursor(cursor);
        }
    }

    QString anchor() const override
    {
        QTextCursor cursor(m_owner->document());
        cursor.setPosition(m_link.start);
        cursor.setPosition(m_link.end, QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }
    QString anchorTarget() const override { return m_link.href; }
    int startIndex() const override { return m_link.start; }
    int endIndex() const override { return m_link.end; }

private:
    Link m_link;
};

// The document's characters from start to end as screen readers get them: a picture is
// U+FFFC; a paragraph's end and a table's edges are line feeds.
QString plainText(QTextDocument &doc, int start, int end)
{
    // Block by block: a cursor's selection would grow to whole table cells.
    const int last = doc.characterCount() - 1;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    QString text;
    for (QTextBlock block = doc.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QString chars = block.text() + doc.characterAt(block.position() + block.length() - 1);
        const int from = std::max(start - block.position(), 0);
        const int to = std::min(end - block.position(), int(chars.size()));
        text += QStringView(chars).mid(from, to - from);
    }
    for (const QChar mark : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator),
                             QChar(0xfdd0), QChar(0xfdd1)})
        text.replace(mark, QLatin1Char('\n'));
    return text;
}

// Characters, words and sentences never run across a paragraph's end, so they are looked
// for in the paragraph at the offset and its neighbours rather than in the whole lesson.
class Paragraphs : public QAccessibleTextInterface
{
public:
    Paragraphs(QTextDocument &doc, int offset)
    {
        const QTextBlock block = doc.findBlock(offset);
        const QTextBlock first = block.previous().isValid() ? block.previous() : block;
        const QTextBlock last = block.next().isValid() ? block.next() : block;
        m_from = first.position();
        m_text = plainText(doc, m_from, last.position() + last.length());
    }

    QString at(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
    {
        return shifted(textAtOffset(offset - m_from, type, start, end), start, end);
    }
    QString before(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
    {
        return shifted(textBeforeOffset(offset - m_from, type, start, end), start, end);
    }
    QString after(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
    {
        return shifted(textAfterOffset(offset - m_from, type, start, end), start, end);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_text.size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString shifted(const QString &found, int *start, int *end) const
    {
        if (*start >= 0)
            *start += m_from;
        if (*end >= 0)
            *end += m_from;
        return found;
    }

    int m_from = 0;
    QString m_text;
};

// The view as read-only multi-line text whose children are its pictures.
class LessonViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LessonViewAccessible(TRichEdit *view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }
    ~LessonViewAccessible() override { dropChildren(); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The view's own children (its scroll bars), then its pictures, then its links.
    int childCount() const override
    {
        sync();
        return QAccessibleWidget::childCount() + int(m_pictures.size() + m_links.size());
    }
    QAccessibleInterface *child(int index) const override
    {
        sync();
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const qsizetype picture = index - own;
        if (picture < m_pictures.size()) {
            if (!m_pictures[picture])
                m_pictures[picture] = new PictureAccessible(view(), m_positions[picture]);
            return m_pictures[picture];
        }
        const qsizetype link = picture - m_pictures.size();
        if (link >= m_links.size())
            return nullptr;
        if (!m_links[link])
            m_links[link] = new LinkAccessible(view(), m_linkList[link]);
        return m_links[link];
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        sync();
        const int own = QAccessibleWidget::childCount();
        if (const qsizetype picture = m_pictures.indexOf(child); picture >= 0)
            return own + int(picture);
        if (const qsizetype link = m_links.indexOf(child); link >= 0)
            return own + int(m_pictures.size() + link);
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = QAccessibleWidget::childCount(); i < childCount(); ++i)
            if (QAccessibleInterface *inside = child(i); inside->rect().contains(x, y))
                return inside;
        return QAccessibleWidget::childAt(x, y);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return plainText(*view()->document(), startOffset, endOffset);
    }
    // The value is the whole text, as Qt gives it for any text edit.
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? view()->toPlainText() : QAccessibleWidget::text(t);
    }
    int characterCount() const override { return view()->document()->characterCount() - 1; }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = view()->textCursor();
        const bool has = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = has ? cursor.selectionStart() : 0;
        *endOffset = has ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override
    {
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        view()->setTextCursor(cursorFor(startOffset, endOffset));
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        view()->setTextCursor(cursorFor(position, position));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        view()->setTextCursor(cursorFor(startIndex, endIndex));
        view()->ensureCursorVisible();
    }

    // Where the character's glyph is drawn: from the glyph's own place in its line, as
    // QTextLine::cursorToX stops at the line's edge when a first line hangs out of the view.
    QRect characterRect(int offset) const override
    {
        QTextDocument *doc = view()->document();
        offset = std::clamp(offset, 0, characterCount());
        const QTextBlock block = doc->findBlock(offset);
        const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block);
        const int at = offset - block.position();
        const QTextLine line =
            block.layout() ? block.layout()->lineForTextPosition(at) : QTextLine();
        if (!line.isValid())
            return {};
        QRectF glyph;
        if (at < block.length() - 1)
            for (const QGlyphRun &run : block.layout()->glyphRuns(at, 1))
                glyph |= run.boundingRect();
        qreal left = glyph.left();
        qreal width = glyph.width();
        if (width <= 0) {
            const qreal from = line.cursorToX(at);
            left = from;
            width = at < line.textStart() + line.textLength() ? line.cursorToX(at + 1) - from : 0;
            if (width <= 0)
                width = view()->fontMetrics().averageCharWidth();
        }
        QRectF drawn(blockRect.left() + left, blockRect.top() + line.y(), width, line.height());
        drawn.translate(-view()->horizontalScrollBar()->value(),
                        -view()->verticalScrollBar()->value());
        return QRect(view()->viewport()->mapToGlobal(drawn.topLeft().toPoint()),
                     drawn.size().toSize());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        if (!view()->viewport()->rect().contains(local))
            return -1;
        return view()->cursorForPosition(local).position();
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = std::min(offset + 1, characterCount());
        return {};
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        if (boundaryType == QAccessible::LineBoundary) {
            lineAround(offset, startOffset, endOffset);
            return text(*startOffset, *endOffset);
        }
        return Paragraphs(*view()->document(), offset)
            .at(offset, boundaryType, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        if (boundaryType == QAccessible::LineBoundary) {
            int start = 0, end = 0;
            lineAround(offset, &start, &end);
            if (start == 0) {
                *startOffset = *endOffset = -1;
                return {};
            }
            lineAround(start - 1, startOffset, endOffset);
            return text(*startOffset, *endOffset);
        }
        return Paragraphs(*view()->document(), offset)
            .before(offset, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        if (boundaryType == QAccessible::LineBoundary) {
            int start = 0, end = 0;
            lineAround(offset, &start, &end);
            if (end >= characterCount()) {
                *startOffset = *endOffset = -1;
                return {};
            }
            // A wrapped line goes on where this one stops; a paragraph after its end.
            const QTextBlock block = view()->document()->findBlock(end);
            lineAround(end == block.position() + block.length() - 1 ? end + 1 : end, startOffset,
                       endOffset);
            return text(*startOffset, *endOffset);
        }
        return Paragraphs(*view()->document(), offset)
            .after(offset, boundaryType, startOffset, endOffset);
    }

private:
    TRichEdit *view() const { return static_cast<TRichEdit *>(widget()); }

    QTextCursor cursorFor(int start, int end) const
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(std::clamp(start, 0, characterCount()));
        cursor.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        return cursor;
    }

    // The laid-out line holding the offset; the whole paragraph before it is laid out.
    void lineAround(int offset, int *startOffset, int *endOffset) const
    {
        offset = std::clamp(offset, 0, characterCount());
        const QTextBlock block = view()->document()->findBlock(offset);
        view()->document()->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()
                                   ? block.layout()->lineForTextPosition(offset - block.position())
                                   : QTextLine();
        if (!line.isValid()) {
            *startOffset = block.position();
            *endOffset = block.position() + block.length() - 1;
            return;
        }
        *startOffset = block.position() + line.textStart();
        *endOffset = *startOffset + line.textLength();
    }

    // The children follow the view's pictures and links; a new lesson gives new ones.
    void sync() const
    {
        const QList<int> &pictures = view()->pictures();
        const QList<Link> &links = view()->links();
        if (pictures == m_positions && links == m_linkList)
            return;
        const_cast<LessonViewAccessible *>(this)->dropChildren();
        m_positions = pictures;
        m_pictures.fill(nullptr, pictures.size());
        m_linkList = links;
        m_links.fill(nullptr, links.size());
    }
    void dropChildren()
    {
        for (const auto *list : {&m_pictures, &m_links})
            for (QAccessibleInterface *child : *list)
                if (child)
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
        m_pictures.clear();
        m_positions.clear();
        m_links.clear();
        m_linkList.clear();
    }

    mutable QList<int> m_positions;
    mutable QList<QAccessibleInterface *> m_pictures;
    mutable QList<Link> m_linkList;
    mutable QList<QAccessibleInterface *> m_links;
};

QAccessibleInterface *lessonViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TRichEdit"))
        if (auto *view = qobject_cast<TRichEdit *>(object))
            return new LessonViewAccessible(view);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(lessonViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lesson
