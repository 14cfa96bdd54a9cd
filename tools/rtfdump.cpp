#include "rtf/RtfReader.h"

#include <QTextDocument>
#include <cstdio>
#include <cstring>

// rtfdump [--html] FILE: prints what the reader makes of FILE, one paragraph per line.
int main(int argc, char **argv)
{
    bool html = false;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0)
            html = true;
        else
            path = argv[i];
    }
    if (!path) {
        std::fputs("usage: rtfdump [--html] FILE\n", stderr);
        return 2;
    }
    QTextDocument doc;
    try {
        rtf::loadFile(doc, QString::fromLocal8Bit(path));
    } catch (const rtf::ReadError &error) {
        std::fprintf(stderr, "rtfdump: %s\n", error.what());
        return 1;
    }
    QString text =
        html ? doc.toHtml() : doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
    if (!text.endsWith(u'\n'))
        text += u'\n';
    const QByteArray out = text.toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
