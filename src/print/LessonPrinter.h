#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

// Prints a lesson as it reads on screen, at its own size: the caption on a header line,
// "стр. N из M" at the foot of each page, and no line or picture split between two pages.
// Returns the number of pages.
int printLesson(const QTextDocument &lesson, const QString &caption, QPrinter &printer);

// Opens a print preview of the lesson; its Print button brings Qt's print dialog. Nothing is
// written unless the learner picks a file there.
void previewLesson(const QTextDocument &lesson, const QString &caption, QWidget *owner);
