#pragma once

#include <QStringList>

class QWidget;

// The program's message boxes, each with its fixed text, caption, icon and buttons.
enum class Message
{
    MissingFiles, // a lesson could not be loaded
    StartTest,    // before the self-test opens
    CheckAnswers, // before the answers are checked
    ResultKept,   // the teacher's results folder could not be written; the attempt waits here
    ResultLost,   // nor could the attempt be kept on this computer
};

// Shows the box modal to its owner; the result of the notice is of no interest.
void ShowMessage(Message message, QWidget *owner);

// The teacher's course file cannot be used: one "FILE:LINE: problem" a line, then the word
// that the built-in course opens instead.
void ShowCourseProblems(const QStringList &problems, QWidget *owner);

// The course the learner chose was not opened: the path, then one problem a line. The course
// shown stays.
void ShowCourseNotOpened(const QString &path, const QStringList &problems, QWidget *owner);

// Says that no program took the link's address, showing the address so that it can be copied.
void ShowLinkNotOpened(const QString &address, QWidget *owner);

// Asks the question; only Yes goes on, any other answer (or a failed box) means stop.
bool Confirm(Message message, QWidget *owner);
