#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

// Who takes the test, asked before a teacher's test that collects results.
struct Learner
{
    QString name;  // trimmed, never empty
    QString group; // the class, trimmed; may be empty
};

// «Фамилия и имя» (required) and «Класс»; Enter goes on once a name is typed, Esc goes back.
class TLearnerBox : public QDialog
{
public:
    explicit TLearnerBox(QWidget *owner = nullptr);

    static constexpr int kNameLength = 100;
    static constexpr int kGroupLength = 20;

    QLineEdit *NameEdit = nullptr;
    QLineEdit *GroupEdit = nullptr;
    QPushButton *OkButton = nullptr;

    Learner learner() const;
};

// Shows the box modal to its owner; nothing when the learner goes back.
std::optional<Learner> AskLearner(QWidget *owner);

// Tests answer the box without a person: while a handler is set, AskLearner calls it
// instead of showing anything. Pass an empty function to restore the real box.
using LearnerBoxHandler = std::function<std::optional<Learner>(QWidget *owner)>;
void setLearnerBoxHandler(LearnerBoxHandler handler);
