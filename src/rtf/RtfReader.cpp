#include "rtf/RtfReader.h"

#include "rtf/DocumentBuilder.h"
#include "rtf/DocumentPictures.h"
#include "rtf/Formats.h"
#include "rtf/LinkDetector.h"
#include "rtf/RtfImporter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace rtf {

namespace {

void importRtf(QTextDocument &doc, QByteArrayView bytes)
{
    DocumentTables tables;
    DocumentBuilder builder(doc, tables, cellBudget(bytes));
    importRtf(bytes, tables, builder);
}

bool overlapsLink(const QTextBlock &block, qsizetype start, qsizetype end)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const qsizetype from = fragment.position() - block.position();
        if (from >= end)
            break;
        if (from + fragment.length() > start && !fragment.charFormat().anchorHref().isEmpty())
            return true;
    }
    return false;
}

void markLinks(QTextDocument &doc)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const LinkSpan &link : findLinks(text)) {
            if (overlapsLink(block, link.start, link.start + link.length))
                continue;
            QTextCharFormat format;
            markAsLink(format, text.mid(link.start, link.length));
            cursor.setPosition(block.position() + int(link.start));
            cursor.setPosition(block.position() + int(link.start + link.length),
                               QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

} // namespace

void read(QTextDocument &doc, QByteArrayView bytes)
{
    // Loading is not an edit the reader could undo; recording it would double the memory.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    // The previous document's pictures go with it.
    doc.setResourceProvider(nullptr);
    delete DocumentPictures::of(doc);
    // Tabs stop every half inch unless the document says otherwise, as in a word processor.
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(48);
    doc.setDefaultTextOption(option);
    if (bytes.startsWith("{\\rtf"))
        importRtf(doc, bytes);
    else
        doc.setPlainText(decodePlainText(bytes));
    markLinks(doc);
    doc.setUndoRedoEnabled(undo);
}

void loadFile(QTextDocument &doc, const QString &path)
{
    readFile(path, [&doc](QByteArrayView bytes) { read(doc, bytes); });
}

} // namespace rtf
