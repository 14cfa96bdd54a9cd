#pragma once

#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QTextDocument>

namespace rtf::fuzz {

// What the fuzzer does with one input, shared with the regression test that replays its
// findings: inputs not already RTF are read as RTF content too, and the result is laid out
// as the lesson view would.
inline void readInput(QByteArrayView input)
{
    QTextDocument doc;
    if (input.startsWith("{\\rtf")) {
        rtf::read(doc, input);
    } else {
        rtf::read(doc, input);
        rtf::read(doc, QByteArray("{\\rtf1 ").append(input));
    }
    doc.setTextWidth(500);
    doc.documentLayout()->documentSize();
    doc.toHtml();
}

} // namespace rtf::fuzz
