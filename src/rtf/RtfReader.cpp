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

// Plain text past kMaxParagraphs lines is left out, as the document builder leaves RTF out.
QString withinParagraphs(QString text)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' || ++lines < kMaxParagraphs)
            continue;
        const qsizetype leftOut = text.count(u'\n') - lines + 1;
        text.truncate(i + 1);
        return text + leftOutNote(leftOut);
    }
    return text;
}

void importRtf(QTextDocument &doc, QByteArrayView bytes, const std::function<bool()> &stopped)
{
    DocumentTables tables;
    DocumentBuilder builder(doc, tables, cellBudget(bytes));
    builder.stopWhen(stopped);
    importRtf(bytes, tables, builder);
}

// The characters of the block that already belong to a link, in order.
std::vector<std::pair<qsizetype, qsizetype>> linkedRanges(const QTextBlock &block)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().anchorHref().isEmpty())
            continue;
        const qsizetype from = fragment.position() - block.position();
        ranges.emplace_back(from, from + fragment.length());
    }
    return ranges;
}

// One pass over each paragraph: its text, its links, and the addresses found in it, both in
// order, so the work grows with the text and not with the number of links times their runs.
void markLinks(QTextDocument &doc)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const std::vector<LinkSpan> found = findLinks(text);
        if (found.empty())
            continue;
        const std::vector<std::pair<qsizetype, qsizetype>> linked = linkedRanges(block);
        auto next = linked.begin();
        for (const LinkSpan &link : found) {
            const qsizetype end = link.start + link.length;
            while (next != linked.end() && next->second <= link.start)
                ++next;
            if (next != linked.end() && next->first < end)
                continue;
            QTextCharFormat format;
            markAsLink(format, text.mid(link.start, link.length));
            cursor.setPosition(block.position() + int(link.start));
            cursor.setPosition(block.position() + int(end), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

} // namespace

void read(QTextDocument &doc, QByteArrayView bytes, const std::function<bool()> &stopped)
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
        importRtf(doc, bytes, stopped);
    else
        doc.setPlainText(withinParagraphs(decodePlainText(bytes)));
    if (!stopped || !stopped())
        markLinks(doc);
    doc.setUndoRedoEnabled(undo);
}

void loadFile(QTextDocument &doc, const QString &path)
{
    readFile(path, [&doc](QByteArrayView bytes) { read(doc, bytes); });
}

} // namespace rtf
