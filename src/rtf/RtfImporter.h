#pragma once

#include <QByteArrayView>

namespace rtf {

class Output;
struct DocumentTables;

// Reads the RTF bytes into the output, filling the tables as the document defines them; any
// input ends in a finished output.
void importRtf(QByteArrayView bytes, DocumentTables &tables, Output &out);

} // namespace rtf
