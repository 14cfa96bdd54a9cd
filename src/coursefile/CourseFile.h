#pragma once

#include "course/Review.h"

#include <QString>
#include <vector>

namespace course {

// A problem in one of a course's files, with the line it is on (0 when it is the whole file).
// A blocking problem makes the course unusable as written.
struct FileProblem
{
    QString file;
    int line = 0;
    QString message;
    bool blocking = false;
};

// "FILE:LINE: message", or "FILE: message" for the whole file.
QString formatProblem(const FileProblem &problem);
// How many of the problems are blocking ones.
int errorCount(const std::vector<FileProblem> &problems);

struct Lesson
{
    QString caption;
    QString file;     // as the course file names it, inside the lessons' folder
    QString path;     // the folder and the file: what the lesson view loads
    int line = 0;     // of its [[lesson]] header
    int fileLine = 0; // of its "file =" key, where a problem with the file is told
};

// What a teacher's course.toml describes.
struct Course
{
    QString folder; // the lessons' folder, which every path below starts with
    QString title;
    QString author;
    std::vector<Lesson> lessons;
    QString testFile; // empty when the course has no test
    QString testPath;
    int testLine = 0;
    TestSettings testSettings;
    // Where each attempt at the test is written: the folder as given, one relative to the
    // course folder (the one that holds the lessons' folder) resolved; empty when not asked.
    QString results;
};

struct CourseLoad
{
    Course course;
    std::vector<FileProblem> problems;
    bool parsed = false; // the file was read as TOML, whatever its problems
};

// The name of the course file inside the lessons' folder.
QString courseFileName();
// The course file of a lessons' folder: "files/course.toml".
QString courseFilePath(const QString &folder);
// Whether the folder has a course file at all, usable or not; without one it holds the
// built-in course. Looked at, never opened.
bool hasCourseFile(const QString &folder);

// Reads the course file of the folder: a regular file inside it within the size limit, looked
// at before it is opened. Paths in it are checked by their spelling only, so that nothing but
// this one file is touched.
CourseLoad loadCourse(const QString &folder);
// The same from the file's bytes (UTF-8, with or without a byte-order mark, LF or CR LF).
CourseLoad parseCourse(const QByteArray &text, const QString &folder);

// Whether the file the path names, followed through links, lies inside the folder.
bool staysInside(const QString &folder, const QString &path);

} // namespace course
