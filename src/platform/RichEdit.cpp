#include "platform/RichEdit.h"

#include "rtf/RtfReader.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

TRichEdit::TRichEdit(QWidget *parent) : QTextEdit(parent)
{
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
}

void TRichEdit::Clear()
{
    clear();
}

void TRichEdit::LoadFromFile(const QString &path)
{
    rtf::loadFile(*document(), path);
    moveCursor(QTextCursor::Start);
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
        emit urlClicked(link, event->button());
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

    // The standard editing commands; those that would change the text are greyed out.
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("QWidgetTextControl", text);
    };
    QMenu menu(this);
    const bool hasSelection = textCursor().hasSelection();
    menu.addAction(tr("&Undo"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(tr("Cu&t"))->setEnabled(false);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, &QTextEdit::copy);
    copyAction->setEnabled(hasSelection);
    menu.addAction(tr("&Paste"))->setEnabled(false);
    menu.addAction(tr("Delete"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &QTextEdit::selectAll);
    menu.exec(event->globalPos());
}
