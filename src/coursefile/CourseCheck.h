#pragma once

#include "course/Question.h"
#include "coursefile/CourseFile.h"

#include <QHash>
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
// The files of the lessons' folder and the folders under it, by name, read in one walk when
// first asked, so that a test with many pictures does not walk the folder for each.
class PictureFolder
{
public:
    explicit PictureFolder(const QString &folder) : m_folder(folder) {}

    // A picture of that name there, never a link out of the folder; empty when there is none.
    QString find(const QString &name);

private:
    QString m_folder;
    std::optional<QHash<QString, QStringList>> m_files;
};

} // namespace course
