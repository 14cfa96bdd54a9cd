#pragma once

#include <QMenuBar>

// A window's menu bar that the keyboard reaches as desktop users expect: F10 or a lone Alt
// puts the focus on it with the first menu highlighted, Alt with an underlined letter opens
// that menu, and Esc hands the focus back.
class TMainMenu : public QMenuBar
{
public:
    explicit TMainMenu(QWidget *window);

    // Highlights the first menu and takes the focus, or leaves the bar when it has it.
    void toggleKeyboardFocus();
};
