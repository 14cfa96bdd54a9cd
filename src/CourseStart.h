#pragma once

#include <QString>

// Gives the three windows the teacher's course described in the folder's course file, if
// there is one. Errors are listed in a box as the checker prints them, and the course opens
// with what works; when nothing of it can, the built-in course stays if its lessons are there,
// else the window says that no course could be opened.
void UseCourse(const QString &folder);

// `zeltravin --check-course [DIR]`: prints every problem of the course in the folder, one
// "FILE:LINE: сообщение" a line, and a summary; 0 when the course can be used, else 1.
int CheckCourse(const QString &folder);
