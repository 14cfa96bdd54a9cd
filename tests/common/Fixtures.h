#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Small documents and files the suites build for themselves.
namespace fixture {

// An RTF document of one paragraph holding the text, every letter beyond ASCII as a Unicode
// escape; `controls` go before it, e.g. "\\fs24".
inline QByteArray rtf(const QString &text, const QByteArray &controls = {})
{
    QByteArray body = "{\\rtf1\\ansi" + controls + ' ';
    for (QChar c : text)
        body += c.unicode() < 128 ? QByteArray(1, char(c.unicode()))
                                  : "\\u" + QByteArray::number(c.unicode()) + '?';
    return body + '}';
}

inline QByteArray png(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A working directory holding a lessons' folder "files" made of name → content pairs, current
// while the object lives. A content starting with "->" makes a link to the path after it,
// taken from the working directory.
struct CourseFolder
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    explicit CourseFolder(const QMap<QString, QByteArray> &files)
    {
        QDir(dir.path()).mkpath(QStringLiteral("files"));
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = dir.filePath(QStringLiteral("files/") + it.key());
            QDir().mkpath(QFileInfo(path).path());
            if (it.value().startsWith("->"))
                QFile::link(dir.filePath(QString::fromUtf8(it.value().mid(2))), path);
            else
                writeFile(path, it.value());
        }
        QDir::setCurrent(dir.path());
    }
    ~CourseFolder() { QDir::setCurrent(previous); }
};

#ifdef QT_WIDGETS_LIB
// Types like a person, one key per letter; QTest::keyClicks takes only ASCII.
inline void type(QWidget *target, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
#endif

} // namespace fixture
