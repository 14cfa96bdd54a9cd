#include "rtf/TextReader.h"

#include "rtf/RtfImporter.h"
#include "rtf/TextSink.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace rtf {

namespace {

// What a QTextDocument's plain text makes of the characters it holds: line and paragraph
// breaks start new lines, and no-break spaces are spaces; picture marks are left out.
QString asShown(QString text)
{
    qsizetype out = 0;
    for (QChar ch : std::as_const(text)) {
        switch (ch.unicode()) {
        case QChar::ObjectReplacementCharacter:
            continue;
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case 0xFDD0: // a table cell's and a frame's start and end in a document
        case 0xFDD1:
            ch = u'\n';
            break;
        case QChar::Nbsp:
            ch = u' ';
            break;
        default:
            break;
        }
        text[out++] = ch;
    }
    text.truncate(out);
    return text;
}

} // namespace

QString decodePlainText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    return cp1251.decode(bytes);
}

QString readText(QByteArrayView bytes)
{
    if (!bytes.startsWith("{\\rtf")) {
        // A document takes "\r\n" and a lone "\r" as paragraph ends too.
        QString text = decodePlainText(bytes);
        text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
        return asShown(std::move(text));
    }
    DocumentTables tables;
    TextSink sink(tables, cellBudget(bytes));
    importRtf(bytes, tables, sink);
    return asShown(sink.takeText());
}

void readFile(const QString &path, const std::function<void(QByteArrayView)> &read)
{
    QFile file(path);
    // A pipe or a device would block the open or never end: only regular files are read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw ReadError("cannot open " + path.toStdString());
    const qint64 size = file.size();
    if (const uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        read(QByteArrayView(mapped, size));
        file.unmap(const_cast<uchar *>(mapped));
        return;
    }
    read(file.readAll());
}

QString loadText(const QString &path)
{
    QString text;
    readFile(path, [&text](QByteArrayView bytes) { text = readText(bytes); });
    return text;
}

} // namespace rtf
