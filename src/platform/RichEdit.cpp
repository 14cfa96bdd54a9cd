#include "platform/RichEdit.h"

#include "platform/LessonAccessible.h"
#include "platform/LessonPictures.h"
#include "platform/LinkOpener.h"
#include "platform/TextZoom.h"
#include "rtf/DocumentPictures.h"
#include "rtf/RtfReader.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <memory>

namespace {
constexpr int kMinZoomSteps = -5;
constexpr int kMaxZoomSteps = 10;
double zoomFactor(int steps)
{
    return 1.0 + steps / 10.0;
}
} // namespace

TRichEdit::TRichEdit(QWidget *parent) : QTextEdit(parent)
{
    lesson::installAccessibility();
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    viewport()->setMouseTracking(true);
    // The bar stays visible but greys out while the whole lesson fits.
    QScrollBar *bar = verticalScrollBar();
    bar->setEnabled(false);
    connect(bar, &QScrollBar::rangeChanged, bar,
            [bar](int min, int max) { bar->setEnabled(max > min); });
    // Lines wrap at the view's width: nothing may scroll the lesson sideways, not even a
    // cursor moved past content that is still too wide.
    QScrollBar *across = horizontalScrollBar();
    connect(across, &QScrollBar::rangeChanged, across, [across](int min, int max) {
        if (min != 0 || max != 0)
            across->setRange(0, 0);
    });
    LessonPictures::install(*document());
    watch(document());
}

void TRichEdit::watch(QTextDocument *doc)
{
    m_scanned = false;
    m_decorations.invalidate();
    connect(doc, &QTextDocument::contentsChange, this, [this] {
        m_scanned = false;
        m_decorations.invalidate();
    });
}

void TRichEdit::Clear()
{
    // The lesson is gone: its pictures are not decoded any further.
    if (auto *pictures = rtf::DocumentPictures::of(*document()))
        pictures->cancel();
    clear();
}

void TRichEdit::LoadFromFile(const QString &path)
{
    std::unique_ptr<QTextDocument> doc;
    rtf::readFile(path,
                  [&](QByteArrayView bytes) { doc = buildLesson(bytes, lessonStyle(), thread()); });
    showLesson(std::move(doc));
}

TRichEdit::LessonStyle TRichEdit::lessonStyle() const
{
    return {font(), document()->defaultTextOption(), m_zoomSteps};
}

std::unique_ptr<QTextDocument> TRichEdit::buildLesson(QByteArrayView bytes,
                                                      const LessonStyle &style, QThread *owner,
                                                      const std::function<bool()> &stopped)
{
    // The lesson is built in a document no view shows yet, so nothing is laid out before
    // its tables are fitted and the view lays out only what it draws.
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(style.font);
    doc->setDefaultTextOption(style.option);
    doc->setUndoRedoEnabled(false);
    rtf::read(*doc, bytes, stopped);
    if (style.zoomSteps != 0)
        setTextZoom(*doc, zoomFactor(style.zoomSteps));

    const QHash<QString, int> bookmarks = lesson::bookmarks(*doc);
    lesson::disarmLinks(*doc, [&bookmarks](const QString &href) {
        const QString bookmark = lesson::bookmarkOf(href);
        return bookmark.isEmpty() ? webAddressOf(href).has_value() : bookmarks.contains(bookmark);
    });
    doc->moveToThread(owner);
    return doc;
}

void TRichEdit::showLesson(std::unique_ptr<QTextDocument> doc)
{
    // The text size may have changed while the lesson was being read.
    doc->setDefaultFont(font());
    if (textZoom(*doc) != zoomFactor(m_zoomSteps))
        setTextZoom(*doc, zoomFactor(m_zoomSteps));
    doc->setTextWidth(viewport()->width());
    lesson::fitTables(*doc);
    LessonPictures::install(*doc);

    // The view's first document goes with the switch; a lesson's own stays until deleted here.
    const QPointer<QTextDocument> old = document();
    doc->setParent(this);
    watch(doc.get());
    setDocument(doc.release());
    if (old && old->parent() == this)
        delete old;
    moveCursor(QTextCursor::Start);
    if (QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
}

void TRichEdit::showLoading()
{
    Clear();
    setPlainText(QStringLiteral("Загрузка…"));
}

const QList<lesson::Link> &TRichEdit::links() const
{
    if (!m_scanned) {
        m_links = lesson::links(*document());
        m_pictures.clear();
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    for (int i = 0; i < it.fragment().length(); ++i)
                        m_pictures << it.fragment().position() + i;
        m_scanned = true;
    }
    return m_links;
}

const QList<int> &TRichEdit::pictures() const
{
    links();
    return m_pictures;
}

std::optional<lesson::Link> TRichEdit::focusedLink() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return std::nullopt;
    for (const lesson::Link &link : links())
        if (link.start <= cursor.selectionStart() && cursor.selectionEnd() <= link.end)
            return link;
    return std::nullopt;
}

bool TRichEdit::focusLink(bool next, int from)
{
    const QList<lesson::Link> &all = links();
    const lesson::Link *target = nullptr;
    if (next) {
        for (const lesson::Link &link : all)
            if (link.start >= from) {
                target = &link;
                break;
            }
    } else {
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->end <= from) {
                target = &*it;
                break;
            }
    }
    if (!target)
        return false;
    QTextCursor cursor(document());
    cursor.setPosition(target->start);
    cursor.setPosition(target->end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

bool TRichEdit::focusNextPrevChild(bool next)
{
    if (hasFocus()) {
        const QTextCursor cursor = textCursor();
        int from = next ? cursor.selectionEnd() : cursor.selectionStart();
        // A caret inside a link (after a click) starts from that link.
        if (!cursor.hasSelection())
            for (const lesson::Link &link : links())
                if (link.start < from && from < link.end)
                    from = next ? link.start : link.end;
        if (focusLink(next, from))
            return true;
    }
    return QTextEdit::focusNextPrevChild(next);
}

void TRichEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    // Tabbing in lands on the first link in sight (or the last, going back). The ends of the
    // lesson are taken as they are: a hit test in the page margin finds no line.
    const QScrollBar *bar = verticalScrollBar();
    if (event->reason() == Qt::TabFocusReason) {
        focusLink(true, bar->value() == bar->minimum()
                            ? 0
                            : cursorForPosition(QPoint(0, 0)).block().position());
    } else if (event->reason() == Qt::BacktabFocusReason) {
        const QTextBlock last = cursorForPosition(QPoint(0, viewport()->height() - 1)).block();
        focusLink(false, bar->value() == bar->maximum() ? document()->characterCount()
                                                        : last.position() + last.length());
    }
}

void TRichEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (const std::optional<lesson::Link> link = focusedLink()) {
            event->accept();
            follow(link->href, Qt::NoButton);
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TRichEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    lesson::fitTables(*document());
}

void TRichEdit::follow(const QString &href, Qt::MouseButton button)
{
    const QString bookmark = lesson::bookmarkOf(href);
    if (bookmark.isEmpty()) {
        emit urlClicked(href, button);
        return;
    }
    const int position = lesson::bookmarks(*document()).value(bookmark, -1);
    if (position < 0)
        return;
    // The caret goes along, so Tab goes on from the bookmark.
    QTextCursor cursor(document());
    cursor.setPosition(position);
    setTextCursor(cursor);
    scrollToAnchor(bookmark);
}

void TRichEdit::ZoomIn()
{
    setZoomSteps(m_zoomSteps + 1);
}

void TRichEdit::ZoomOut()
{
    setZoomSteps(m_zoomSteps - 1);
}

void TRichEdit::ZoomReset()
{
    setZoomSteps(0);
}

void TRichEdit::setZoomSteps(int steps)
{
    steps = std::clamp(steps, kMinZoomSteps, kMaxZoomSteps);
    if (steps == m_zoomSteps)
        return;
    if (m_zoomSteps == 0)
        m_ownFontSize = font().pointSizeF();
    m_zoomSteps = steps;
    setTextZoom(*document(), zoomFactor(steps));
    QFont zoomed = font();
    zoomed.setPointSizeF(m_ownFontSize * zoomFactor(steps));
    setFont(zoomed);
}

void TRichEdit::wheelEvent(QWheelEvent *event)
{
    // The lesson's runs carry their own sizes, which QTextEdit's own wheel zoom leaves alone.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            ZoomIn();
        else if (event->angleDelta().y() < 0)
            ZoomOut();
        event->accept();
        return;
    }
    QTextEdit::wheelEvent(event);
}

void TRichEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-scrolled);
    m_decorations.paint(painter, *document(), event->rect().translated(scrolled));
}

void TRichEdit::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink = anchorAt(event->position().toPoint());
    m_pressedButton = event->button();
    QTextEdit::mousePressEvent(event);
}

void TRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = anchorAt(event->position().toPoint());
    const bool clicked = !link.isEmpty() && link == m_pressedLink &&
                         event->button() == m_pressedButton &&
                         (event->button() == Qt::LeftButton || event->button() == Qt::RightButton);
    m_pressedLink.clear();
    m_pressedButton = Qt::NoButton;
    QTextEdit::mouseReleaseEvent(event);
    if (clicked)
        follow(link, event->button());
}

void TRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                          : Qt::PointingHandCursor);
}

void TRichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click on a link is a link click, not a request for the menu.
    if (event->reason() == QContextMenuEvent::Mouse && !anchorAt(event->pos()).isEmpty())
        return;

    // The standard editing commands, in Russian whatever the system's language; those that
    // would change the text are greyed out.
    QMenu menu(this);
    const bool hasSelection = textCursor().hasSelection();
    menu.addAction(QStringLiteral("&Отменить"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Вырезать"))->setEnabled(false);
    QAction *copyAction = menu.addAction(QStringLiteral("&Копировать"), this, &QTextEdit::copy);
    copyAction->setEnabled(hasSelection);
    menu.addAction(QStringLiteral("Вст&авить"))->setEnabled(false);
    menu.addAction(QStringLiteral("&Удалить"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Выделить &всё"), this, &QTextEdit::selectAll);
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}
