#pragma once

#include "platform/Form.h"

// The self-test window.
class TTestForm : public TForm
{
public:
    explicit TTestForm(QWidget *parent = nullptr);
};

extern TTestForm *TestForm;
