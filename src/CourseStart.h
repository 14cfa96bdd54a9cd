#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Gives the three windows the teacher's course described in the folder's course file, if
// there is one. Errors are listed in a box as the checker prints them, and the course opens
// with what works; when nothing of it can, the built-in course stays if its lessons are there,
// else the window says that no course could be opened.
void UseCourse(const QString &folder);

// The course at start-up: the one given (as OpenCourse takes it), else the one in files/
// under the working directory, as UseCourse reads it.
void StartCourse(const QString &course);

// `zeltravin --check-course [DIR]`: prints every problem of the course in the folder, one
// "FILE:LINE: сообщение" a line, and a summary; 0 when the course can be used, else 1.
int CheckCourse(const QString &folder);

// `zeltravin --pack FOLDER FILE`: checks the course as CheckCourse does and, when it can be
// used, writes its lessons' folder into FILE as one packed course; 0 when written, else 1.
int PackCourse(const QString &folder, const QString &file);

// Where a course lies: the lessons' folder, and the folder the built-in course's
// "files\..." paths start from.
struct CoursePlace
{
    QString root;
    QString lessons;
};

// The course in a folder: the folder that holds files/, or the lessons' folder itself (one
// with a course file, or named files). Nothing when the folder is neither.
std::optional<CoursePlace> locateCourse(const QString &folder);

// Shows the course at `path` (a course folder, its course file or a packed course) in the
// three windows as if the program had started with it: the previous course's test window
// and find bar close first. A packed course is unpacked off the window's thread into a
// private temporary folder, removed when another course opens or the program ends. What
// cannot be opened is explained in a box, and the course shown stays.
void OpenCourse(const QString &path);
// Where the course shown lies (a packed one: its temporary folder); nothing before the first
// OpenCourse.
std::optional<CoursePlace> ShownCourse();
// Whether a packed course is being unpacked; another OpenCourse waits for nothing and is
// ignored meanwhile.
bool CourseOpening();

// The courses opened last, newest first, at most five, as they were given.
QStringList RecentCourses();

// Asks for a course with Qt's file dialog: a packed file, a course file or a course folder.
// Empty when the learner cancels.
QString ChooseCourse(QWidget *owner);
// Tests choose without a person: while a handler is set, ChooseCourse returns its answer.
using CourseDialogHandler = std::function<QString(QWidget *owner)>;
void setCourseDialogHandler(CourseDialogHandler handler);
