#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where a secondary window appears the first time it is shown; afterwards it reopens
// where it was when it last closed.
enum class FormPosition
{
    DesktopCenter,
    MainFormCenter
};

// Title-bar buttons besides close, as the layouts list them.
enum BorderIcon : unsigned
{
    biSystemMenu = 0x1,
    biMinimize = 0x2,
    biMaximize = 0x4
};

// A fixed-size secondary window shown modally and hidden, never destroyed, on close.
// Escape does not close it, as with the original platform's forms.
class TForm : public QDialog
{
public:
    explicit TForm(QWidget *parent = nullptr);

    // Fixes the client area (single border, not resizable).
    void setClientSize(int width, int height);
    void setBorderIcons(unsigned icons);
    void setPosition(FormPosition position) { m_position = position; }

    // Shows the window modally and returns when it has closed.
    int ShowModal();

    // The first place of a window centred on the main window: halves round toward zero
    // and the window never starts left of or above the desktop's edge.
    static QPoint mainFormCenter(const QRect &mainFrame, const QSize &frame, const QRect &desktop);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeFirstTime();

    FormPosition m_position = FormPosition::DesktopCenter;
    std::optional<QPoint> m_lastPlace;
};
