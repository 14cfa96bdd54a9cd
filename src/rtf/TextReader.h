#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <stdexcept>

namespace rtf {

// Raised when a file cannot be read at all; content problems never raise.
class ReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text of the bytes as the lesson view shows it, one line per paragraph and per table
// cell, without pictures: RTF when they start with "{\rtf", otherwise plain text (UTF-8 when
// valid, else Windows-1251). Needs no GUI.
QString readText(QByteArrayView bytes);

// The text of the file at path, as readText gives it; throws ReadError when it cannot be opened.
QString loadText(const QString &path);

// Plain text bytes: UTF-8 when valid, else Windows-1251.
QString decodePlainText(QByteArrayView bytes);

// Calls read with the bytes of the file at path, mapped into memory where possible; throws
// ReadError when it cannot be opened.
void readFile(const QString &path, const std::function<void(QByteArrayView)> &read);

// A reader's cell budget for the bytes: each table cell costs one, whatever builds it.
inline qint64 cellBudget(QByteArrayView bytes)
{
    return bytes.size() / 8 + 1024;
}

} // namespace rtf
