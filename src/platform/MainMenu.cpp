#include "platform/MainMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace {
// Some styles mark a menu title only while its menu is open; the keyboard's place on the bar
// must show before that too.
class KeyboardMarkStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuBarItem && (option->state & State_Selected)) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem marked = *item;
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};
} // namespace

TMainMenu::TMainMenu(QWidget *window) : QMenuBar(window)
{
    auto *style = new KeyboardMarkStyle;
    style->setParent(this);
    setStyle(style);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    connect(f10, &QShortcut::activated, this, &TMainMenu::toggleKeyboardFocus);
}

void TMainMenu::toggleKeyboardFocus()
{
    // The bar's own lone-Alt handling does the work, so F10 and Alt behave alike: it takes the
    // focus when it sees an Alt press that no other key joins, released. The modifiers given
    // are those held before each event, as the window system reports them.
    QWidget *target = window();
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(target, &release);
}
