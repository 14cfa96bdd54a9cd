#pragma once

#include <QByteArrayView>
#include <QString>
#include <stdexcept>

class QTextDocument;

namespace rtf {

// Raised when a file cannot be read at all; content problems never raise.
class ReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Replaces the document's content with the bytes: RTF when they start with "{\rtf",
// otherwise plain text (UTF-8 when valid, else Windows-1251). Web addresses become anchors.
void read(QTextDocument &doc, QByteArrayView bytes);

// Reads the file at path into the document; throws ReadError when it cannot be opened.
void loadFile(QTextDocument &doc, const QString &path);

} // namespace rtf
