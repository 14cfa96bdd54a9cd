#include "AboutUnit.h"
#include "CourseStart.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "platform/Application.h"
#include "results/Report.h"

#include <cstring>

int main(int argc, char **argv)
{
    // The checker runs before any application object, so it never needs a display.
    if (argc > 1 && std::strcmp(argv[1], "--check-course") == 0)
        return CheckCourse(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("files"));
    if (argc > 1 && std::strcmp(argv[1], "--results") == 0) {
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return results::runResults(arguments);
    }
    TApplication application(argc, argv);
    return Application->Guard([] {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(MainForm);
        Application->CreateForm(TestForm);
        Application->CreateForm(AboutForm);
        UseCourse(QStringLiteral("files"));
        Application->Run();
    });
}
