#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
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

} // namespace fixture
