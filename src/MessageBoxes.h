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

// What opens after the teacher's course was found to have errors.
enum class CourseOutcome
{
    WhatWorks, // the teacher's course, without what does not work
    BuiltIn,   // the course file cannot be used at all; the built-in course is whole
    Nothing,   // neither
};

// The teacher's course has errors: one "FILE:LINE: problem" a line, as the checker prints
// them, then what opens.
void ShowCourseProblems(const QStringList &problems, CourseOutcome outcome, QWidget *owner);

// A teacher's lesson cannot be shown: the usual notice with the file and the reason.
void ShowLessonMissing(const QString &reason, QWidget *owner);

// The course the learner chose was not opened: the path, then one problem a line. The course
// shown stays.
void ShowCourseNotOpened(const QString &path, const QStringList &problems, QWidget *owner);

// Says that no program took the link's address, showing the address so that it can be copied.
void ShowLinkNotOpened(const QString &address, QWidget *owner);

// Asks the question; only Yes goes on, any other answer (or a failed box) means stop.
bool Confirm(Message message, QWidget *owner);
