#include "CourseStart.h"

#include "AboutUnit.h"
#include "MainUnit.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "coursefile/CourseCheck.h"
#include "coursefile/Limits.h"

#include <QStringList>
#include <cstdio>

void UseCourse(const QString &folder)
{
    // Without a course file the built-in course starts after no more than this one look.
    const course::FileLook look = course::lookAtFile(folder, course::courseFilePath(folder),
                                                     course::limits::kCourseFileBytes);
    if (look.refusal == course::Refusal::Missing)
        return;
    // The same verdict as the checker's, from the same function.
    course::CourseReport report = course::checkCourse(folder);
    CourseOutcome outcome = CourseOutcome::WhatWorks;
    if (report.opens()) {
        course::Course &shown = report.course;
        // A test that gives no question is not offered.
        if (report.questions == 0)
            shown.testPath.clear();
        MainForm->setCourse(shown);
        AboutForm->setCourse(shown.title, shown.author);
        TestForm->setTest(shown.testPath, folder);
    } else {
        outcome = MainForm->lessonsPresent() ? CourseOutcome::BuiltIn : CourseOutcome::Nothing;
    }
    if (!report.usable())
        ShowCourseProblems(report.problemLines(), outcome, MainForm);
    if (outcome == CourseOutcome::Nothing)
        MainForm->showCourseFailure(report.problemLines().join(u'\n'));
}

int CheckCourse(const QString &folder)
{
    const course::CourseReport report = course::checkCourse(folder);
    for (const QString &line : report.lines())
        std::fputs(qUtf8Printable(line + u'\n'), stdout);
    return report.usable() ? 0 : 1;
}
