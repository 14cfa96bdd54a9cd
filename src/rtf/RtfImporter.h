#pragma once

#include <QByteArrayView>

class QString;
class QTextCharFormat;
class QTextDocument;

namespace rtf {

// Appends the RTF content of bytes to an empty document; any input ends in a document.
void importRtf(QTextDocument &doc, QByteArrayView bytes);

// Makes the format a link to href, drawn as a word processor draws links: blue, underlined.
void markAsLink(QTextCharFormat &format, const QString &href);

} // namespace rtf
