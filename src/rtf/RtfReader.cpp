#include "rtf/RtfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace rtf {

void read(QTextDocument &doc, QByteArrayView bytes)
{
    doc.setPlainText(QString::fromUtf8(bytes));
}

void loadFile(QTextDocument &doc, const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw ReadError("cannot open " + path.toStdString());
    read(doc, file.readAll());
}

} // namespace rtf
