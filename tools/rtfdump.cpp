#include "rtf/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QTextDocument doc;
    rtf::loadFile(doc, QString::fromLocal8Bit(argv[argc - 1]));
    std::fputs(doc.toPlainText().toUtf8().constData(), stdout);
    return 0;
}
