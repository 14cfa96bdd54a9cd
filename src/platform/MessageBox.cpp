#include "platform/MessageBox.h"

#include <QMessageBox>

namespace {
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}
} // namespace

void setMessageBoxHandler(MessageBoxHandler h)
{
    handler() = std::move(h);
}

int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned style)
{
    if (handler())
        return handler()({owner, text, caption, style});

    const bool yesNo = (style & 0x0F) == MB_YESNO;
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon((style & 0xF0) == MB_ICONQUESTION ? QMessageBox::Question
                : (style & 0xF0) == MB_ICONERROR  ? QMessageBox::Critical
                                                  : QMessageBox::NoIcon);
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        return IDCANCEL;
    }
}
