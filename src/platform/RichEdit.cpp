#include "platform/RichEdit.h"

#include "platform/TextZoom.h"
#include "rtf/RtfReader.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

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
    if (m_zoomSteps != 0)
        setTextZoom(*document(), zoomFactor(m_zoomSteps));
    moveCursor(QTextCursor::Start);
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
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}
