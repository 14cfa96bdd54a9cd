#pragma once

#include "platform/Form.h"

// The About window: the course title, the author and an illustration.
class TAboutForm : public TForm
{
public:
    explicit TAboutForm(QWidget *parent = nullptr);
};

extern TAboutForm *AboutForm;
