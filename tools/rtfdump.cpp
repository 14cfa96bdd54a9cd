#include "rtf/TextReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <cstring>

namespace {

// The document with its formatting needs Qt Gui, which the text alone does not: rtfhtml,
// beside this program, prints it.
int printHtml(int argc, char **argv, const char *path)
{
    QCoreApplication app(argc, argv);
    QProcess html;
    html.setProcessChannelMode(QProcess::ForwardedChannels);
    html.start(QDir(QCoreApplication::applicationDirPath()).filePath("rtfhtml"),
               {QString::fromLocal8Bit(path)});
    if (!html.waitForFinished(-1) || html.exitStatus() != QProcess::NormalExit) {
        std::fputs("rtfdump: rtfhtml did not run\n", stderr);
        return 1;
    }
    return html.exitCode();
}

} // namespace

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
    if (html)
        return printHtml(argc, argv, path);
    QString text;
    try {
        text = rtf::loadText(QString::fromLocal8Bit(path));
    } catch (const rtf::ReadError &error) {
        std::fprintf(stderr, "rtfdump: %s\n", error.what());
        return 1;
    }
    if (!text.endsWith(u'\n'))
        text += u'\n';
    const QByteArray out = text.toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
