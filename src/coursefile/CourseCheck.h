#pragma once

#include "course/Question.h"
#include "coursefile/CourseFile.h"
#include "coursefile/SafeFile.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace course {

// The test file as the test window asks it: questions that cannot be used (unclosed, with no
// right answer) left out, and no more than the limit of questions.
struct TestRead
{
    FileLook look;                // why the file was not read, if it was not
    std::optional<GiftFile> test; // read when look allows
    int leftOut = 0;              // questions past the limit
};
TestRead readTest(const QString &folder, const QString &path);
// The same, nothing when the file cannot be read.
std::optional<GiftFile> loadTest(const QString &folder, const QString &path);

// Everything wrong with the course in the folder, found as the program finds it: the course
// file, every lesson file (looked at, not read) and the test. Start-up and the checker both
// take their verdict from here: an error (blocking) means the course cannot be used as
// written, a remark that it can.
struct CourseReport
{
    Course course; // what of the course can be shown
    bool parsed = false;
    std::vector<FileProblem> problems;
    int lessons = 0;
    int questions = 0; // those the test window shows

    bool usable() const;
    // Whether anything of the course can be shown: the course file was read, has its title
    // and names a lesson.
    bool opens() const;
    // The problems, one "FILE:LINE: сообщение" line each, as the checker prints them and the
    // start-up box lists them.
    QStringList problemLines() const;
    // The problem lines, then a summary line.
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

    // A picture of that name there: a regular file inside the folder, within the size the
    // test window decodes; empty when there is none.
    QString find(const QString &name);
    // The bytes of that picture, read as any file the course names; empty when there is none.
    QByteArray read(const QString &name);

private:
    const QStringList &paths(const QString &name);

    QString m_folder;
    std::optional<QHash<QString, QStringList>> m_files;
};

} // namespace course
