#include "TestUnit.h"

TTestForm *TestForm = nullptr;

TTestForm::TTestForm(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("TestForm"));
    setWindowTitle(QStringLiteral("Проверочный тест"));
    setBorderIcons(biSystemMenu | biMinimize);
    setClientSize(746, 387);
}
