#pragma once

#include "platform/Form.h"

class QLabel;
class QPushButton;

// The self-test window: nine question groups, the result label and "Готово".
class TTestForm : public TForm
{
public:
    explicit TTestForm(QWidget *parent = nullptr);

    QLabel *Label10 = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click(QObject *Sender);

    struct Points
    {
        int scored = 0;
        int possible = 0;
    };

    // Colours every question group by its verdict and counts the points afresh.
    Points CheckAnswers();

private:
    void buildQuestions();
};

extern TTestForm *TestForm;
