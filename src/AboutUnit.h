#pragma once

#include "platform/Form.h"

class QLabel;
class QPushButton;
class QShowEvent;

// The About window: the course title, the author and an illustration.
class TAboutForm : public TForm
{
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click(QObject *sender);

    // A teacher's course in place of the built-in title and author; the picture stays.
    void setCourse(const QString &title, const QString &author);
    // The author with no line break between initials and surname.
    static QString keepInitials(const QString &author);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TAboutForm *AboutForm;
