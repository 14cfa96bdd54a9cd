#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that a course folder names, whoever made the folder: only a regular file
// inside the folder (links followed and checked), looked at before it is opened and opened
// so that nothing can block, and never more than a limit. Plain functions, usable from any
// thread.
namespace course {

enum class Refusal
{
    None,
    Missing,
    NotRegular, // a folder, pipe, device or socket
    Outside,    // leads out of the folder, through a link or otherwise
    TooLarge,
    Unreadable,
    ControlCharacter, // in the name
};

struct FileLook
{
    Refusal refusal = Refusal::None;
    qint64 size = 0;
    QString resolved; // the file itself, links followed
};

// Looks at the file without opening it: whether it can be read within maxSize bytes.
FileLook lookAtFile(const QString &root, const QString &path, qint64 maxSize);

struct FileRead
{
    FileLook look;
    QByteArray bytes; // empty unless look.refusal is None
};

// Reads the whole file when lookAtFile allows it, checking it again once opened.
FileRead readInside(const QString &root, const QString &path, qint64 maxSize);

// Why the file is refused, in Russian, naming it by what it is ("урока") and its name:
// "Файл урока «a.rtf» — не обычный файл …".
QString refusalText(const FileLook &look, const QString &what, const QString &name, qint64 maxSize);

// The name with each control character written as \uXXXX, so that it stays on one line.
QString printable(const QString &name);
bool hasControlCharacter(const QString &name);

} // namespace course
