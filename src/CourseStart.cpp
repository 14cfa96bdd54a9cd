#include "CourseStart.h"

#include "AboutUnit.h"
#include "Attempts.h"
#include "MainUnit.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "coursefile/CourseCheck.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>

void UseCourse(const QString &folder)
{
    // Attempts of any course kept on this computer go on at start, whatever course opens.
    DeliverKeptAttempts();
    // Without a course file the built-in course starts after no more than this one look.
    if (!QFileInfo::exists(course::courseFilePath(folder)))
        return;
    const course::CourseLoad load = course::loadCourse(folder);
    if (!load.usable()) {
        QStringList problems;
        for (const course::FileProblem &problem : load.problems)
            if (problem.blocking)
                problems << course::formatProblem(problem);
        ShowCourseProblems(problems, MainForm);
        return;
    }
    MainForm->setCourse(load.course);
    AboutForm->setCourse(load.course.title, load.course.author);
    TestForm->setTest(load.course.testPath, folder, load.course.testSettings);
    TestForm->setResults(load.course.title, load.course.results);
}

int CheckCourse(const QString &folder)
{
    const course::CourseReport report = course::checkCourse(folder);
    for (const QString &line : report.lines())
        std::fputs(qUtf8Printable(line + u'\n'), stdout);
    return report.usable() ? 0 : 1;
}
