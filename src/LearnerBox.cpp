#include "LearnerBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
LearnerBoxHandler &handler()
{
    static LearnerBoxHandler h;
    return h;
}

QLineEdit *field(const QString &caption, int length, QFormLayout *form, QWidget *owner)
{
    auto *edit = new QLineEdit(owner);
    edit->setMaxLength(length);
    // The label is the field's buddy: Alt with its letter reaches it, and screen readers
    // say the caption as the field's name.
    auto *label = new QLabel(caption, owner);
    label->setBuddy(edit);
    edit->setAccessibleName(QString(caption).remove(u'&'));
    form->addRow(label, edit);
    return edit;
}
} // namespace

TLearnerBox::TLearnerBox(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Тест"));
    if (owner)
        setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *intro =
        new QLabel(QStringLiteral("Результат теста получит учитель. Назовите себя:"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    NameEdit = field(QStringLiteral("&Фамилия и имя"), kNameLength, form, this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    GroupEdit = field(QStringLiteral("&Класс"), kGroupLength, form, this);
    GroupEdit->setObjectName(QStringLiteral("GroupEdit"));

    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("Начать тест"), QDialogButtonBox::AcceptRole);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    buttons->addButton(QStringLiteral("Назад"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Enter does nothing until there is a name; spaces alone are none.
    OkButton->setEnabled(false);
    connect(NameEdit, &QLineEdit::textChanged, this,
            [this] { OkButton->setEnabled(!learner().name.isEmpty()); });
    // Fixed at the size it needs in its fonts, before any window exists.
    setFixedSize(sizeHint());
}

Learner TLearnerBox::learner() const
{
    // Pasted text may bring control characters along; they are nobody's name.
    const auto clean = [](QString text) {
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        return text.simplified();
    };
    return {clean(NameEdit->text()), clean(GroupEdit->text())};
}

std::optional<Learner> AskLearner(QWidget *owner)
{
    if (handler())
        return handler()(owner);
    TLearnerBox box(owner);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.learner();
}

void setLearnerBoxHandler(LearnerBoxHandler h)
{
    handler() = std::move(h);
}
