#include "AboutUnit.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "platform/Application.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    return Application->Guard([] {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(MainForm);
        Application->CreateForm(TestForm);
        Application->CreateForm(AboutForm);
        Application->Run();
    });
}
