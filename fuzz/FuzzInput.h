#pragma once

#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace rtf::fuzz {

// What the fuzzer does with one input, shared with the regression test that replays its
// findings: inputs not already RTF are read as RTF content too, and the result is laid out
// as the lesson view would, pictures included; the text path reads it too.
inline void readInput(QByteArrayView input)
{
    QTextDocument doc;
    if (input.startsWith("{\\rtf")) {
        rtf::read(doc, input);
        rtf::readText(input);
    } else {
        rtf::read(doc, input);
        const QByteArray rtf = QByteArray("{\\rtf1 ").append(input);
        rtf::read(doc, rtf);
        rtf::readText(rtf);
    }
    doc.setTextWidth(500);
    doc.documentLayout()->documentSize();
    doc.toHtml();
    // Pictures are decoded when first drawn: ask for each as drawing would.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                doc.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        }
    }
}

} // namespace rtf::fuzz
