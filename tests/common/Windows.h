#pragma once

#include "AboutUnit.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "platform/Application.h"

#include <QTest>

namespace fixture {

// The program's three windows, made afresh for one test.
struct Windows
{
    TMainForm main;
    TTestForm test;
    TAboutForm about;

    Windows()
    {
        MainForm = &main;
        TestForm = &test;
        AboutForm = &about;
    }
    ~Windows() { MainForm = nullptr, TestForm = nullptr, AboutForm = nullptr; }
};

// The three windows as the program makes them, owned by the application object for the whole
// run (as a course opened at run time needs them), the main one shown.
inline void createProgramWindows()
{
    Application->Initialize();
    Application->CreateForm(MainForm);
    Application->CreateForm(TestForm);
    Application->CreateForm(AboutForm);
    MainForm->show();
}

// Waits for the lesson chosen to be read, as a person waits for «Загрузка…» to go.
inline bool lessonRead()
{
    return QTest::qWaitFor([] { return !MainForm->lessonLoading(); }, 20000);
}

} // namespace fixture
