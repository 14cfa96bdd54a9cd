#pragma once

#include "course/Question.h"
#include "coursefile/CourseFile.h"

#include <QStringList>
#include <optional>

namespace course {

// The test file read as the test window reads it; nothing when it cannot be opened.
std::optional<GiftFile> loadTest(const QString &path);

// Everything wrong with the course in the folder, found as the program would find it:
// the course file, every lesson file and the test.
struct CourseReport
{
    std::vector<FileProblem> problems;
    int lessons = 0;
    int questions = 0; // those the test window shows

    bool usable() const;
    // One line per problem, then a summary line.
    QStringList lines() const;
};

CourseReport checkCourse(const QString &folder);

// The names of the pictures a text takes from Moodle's files (`@@PLUGINFILE@@/name.png`).
QStringList pictureNames(const QString &text);
// A picture of that name in the lessons' folder or a folder under it, never a link out of it;
// an empty path when there is none.
QString findPicture(const QString &folder, const QString &name);

} // namespace course
