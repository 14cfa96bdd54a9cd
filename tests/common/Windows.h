#pragma once

#include "AboutUnit.h"
#include "MainUnit.h"
#include "TestUnit.h"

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

} // namespace fixture
