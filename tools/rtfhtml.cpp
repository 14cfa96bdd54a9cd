#include "rtf/RtfReader.h"

#include <QTextDocument>
#include <cstdio>

// rtfhtml FILE: prints the document the reader makes of FILE as HTML; rtfdump --html runs it.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: rtfhtml FILE\n", stderr);
        return 2;
    }
    QTextDocument doc;
    try {
        rtf::loadFile(doc, QString::fromLocal8Bit(argv[1]));
    } catch (const rtf::ReadError &error) {
        std::fprintf(stderr, "rtfhtml: %s\n", error.what());
        return 1;
    }
    QString html = doc.toHtml();
    if (!html.endsWith(u'\n'))
        html += u'\n';
    const QByteArray out = html.toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
