#pragma once

#include <QString>
#include <functional>

class QFont;
class QIcon;
class QWidget;

// Styles and results with the values the message-box call of the original platform uses.
enum MessageBoxStyle : unsigned
{
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
};
enum MessageBoxResult : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7
};

struct MessageBoxRequest
{
    QWidget *owner = nullptr;
    QString text;
    QString caption;
    unsigned style = MB_OK;
};

// Shows a modal box and returns the button that closed it (IDCANCEL when it was dismissed).
// The buttons read "Да", "Нет" and "ОК" whatever the system's language.
int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned style);

// Tests answer boxes without a person: while a handler is set, MessageBox calls it
// instead of showing anything. Pass an empty function to restore real boxes.
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// The narrowest box whose title bar still shows the whole caption beside the window
// manager's buttons, allowing for a title font larger and bolder than the given one.
int captionFitWidth(const QString &caption, const QFont &titleFont);

// The box's icon for an MB_ICON* style, drawn afresh for every size and density asked.
QIcon messageBoxIcon(unsigned style);
