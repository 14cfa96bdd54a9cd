#include "platform/Form.h"

#include "platform/Application.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

TForm::TForm(QWidget *parent) : QDialog(parent)
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setBorderIcons(biSystemMenu);
}

void TForm::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TForm::setBorderIcons(unsigned icons)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

QPoint TForm::mainFormCenter(const QRect &mainFrame, const QSize &frame, const QRect &desktop)
{
    // Integer division in C++ rounds toward zero, as the placement rule asks.
    const int left = mainFrame.left() + (mainFrame.width() - frame.width()) / 2;
    const int top = mainFrame.top() + (mainFrame.height() - frame.height()) / 2;
    return {std::max(left, desktop.left()), std::max(top, desktop.top())};
}

void TForm::placeFirstTime()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QWidget *main = Application ? Application->MainForm() : nullptr;
    // Before the first show the frame is unknown; the main window's frame margins stand in.
    const QMargins margins =
        main ? QMargins(main->geometry().left() - main->frameGeometry().left(),
                        main->geometry().top() - main->frameGeometry().top(),
                        main->frameGeometry().right() - main->geometry().right(),
                        main->frameGeometry().bottom() - main->geometry().bottom())
             : QMargins();
    const QSize frame = size().grownBy(margins);
    QPoint frameTopLeft;
    if (m_position == FormPosition::MainFormCenter && main)
        frameTopLeft = mainFormCenter(main->frameGeometry(), frame, desktop);
    else
        frameTopLeft = desktop.center() - QPoint(frame.width() / 2, frame.height() / 2);
    move(frameTopLeft);
}

int TForm::ShowModal()
{
    if (m_lastPlace)
        move(*m_lastPlace);
    else
        placeFirstTime();
    QWidget *main = Application ? Application->MainForm() : nullptr;
    if (main == this)
        main = nullptr;
    if (main && Application->MainFormOnTaskBar) {
        // The main window keeps the taskbar button; this window stays above it.
        winId();
        if (windowHandle() && main->windowHandle())
            windowHandle()->setTransientParent(main->windowHandle());
    }
    const int result = exec();
    // As with owned windows on Windows, closing hands the activation back to the main window
    // instead of leaving it to the window system, which may give it to nobody.
    if (main)
        main->activateWindow();
    return result;
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm::hideEvent(QHideEvent *event)
{
    m_lastPlace = pos();
    QDialog::hideEvent(event);
}
