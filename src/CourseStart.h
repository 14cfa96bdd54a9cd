#pragma once

#include <QString>

// Gives the three windows the teacher's course described in the folder's course file, if
// there is one. A course file that cannot be used is explained in a box naming the file,
// line and problem, and the built-in course stays.
void UseCourse(const QString &folder);

// `zeltravin --check-course [DIR]`: prints every problem of the course in the folder, one
// "FILE:LINE: сообщение" a line, and a summary; 0 when the course can be used, else 1.
int CheckCourse(const QString &folder);
