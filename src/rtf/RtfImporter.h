#pragma once

#include <QByteArrayView>

class QTextDocument;

namespace rtf {

// Appends the RTF content of bytes to an empty document; any input ends in a document.
void importRtf(QTextDocument &doc, QByteArrayView bytes);

} // namespace rtf
