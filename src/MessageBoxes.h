#pragma once

class QString;
class QWidget;

// The program's message boxes, each with its fixed text, caption, icon and buttons.
enum class Message
{
    MissingFiles, // a lesson could not be loaded
    StartTest,    // before the self-test opens
    CheckAnswers, // before the answers are checked
};

// Shows the box modal to its owner; the result of the notice is of no interest.
void ShowMessage(Message message, QWidget *owner);

// Says that no program took the link's address, showing the address so that it can be copied.
void ShowLinkNotOpened(const QString &address, QWidget *owner);

// Asks the question; only Yes goes on, any other answer (or a failed box) means stop.
bool Confirm(Message message, QWidget *owner);
