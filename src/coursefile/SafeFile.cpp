#include "coursefile/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace course {

namespace {
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool insideRoot(const QString &root, const QString &resolved)
{
    const QString base = QFileInfo(root).canonicalFilePath();
    return !base.isEmpty() && resolved.startsWith(base + u'/');
}

FileLook judge(const struct stat &info, const QString &resolved, qint64 maxSize)
{
    FileLook look;
    look.resolved = resolved;
    look.size = qint64(info.st_size);
    if (!S_ISREG(info.st_mode))
        look.refusal = Refusal::NotRegular;
    else if (look.size > maxSize)
        look.refusal = Refusal::TooLarge;
    return look;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', bytes < (10 << 20) ? 1 : 0);
}
} // namespace

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.begin(), name.end(), isControl);
}

QString printable(const QString &name)
{
    if (!hasControlCharacter(name))
        return name;
    QString out;
    for (const QChar c : name)
        out += isControl(c) ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                            : QString(c);
    return out;
}

FileLook lookAtFile(const QString &root, const QString &path, qint64 maxSize)
{
    FileLook look;
    if (hasControlCharacter(path)) {
        look.refusal = Refusal::ControlCharacter;
        return look;
    }
    struct stat own
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &own) != 0) {
        look.refusal = errno == ENOENT || errno == ENOTDIR ? Refusal::Missing : Refusal::Unreadable;
        return look;
    }
    // realpath() follows links by reading them, never by opening what they lead to.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty()) {
        look.refusal = Refusal::Missing;
        return look;
    }
    if (!insideRoot(root, resolved)) {
        look.refusal = Refusal::Outside;
        return look;
    }
    struct stat target
    {
    };
    if (::stat(QFile::encodeName(resolved).constData(), &target) != 0) {
        look.refusal = Refusal::Unreadable;
        return look;
    }
    return judge(target, resolved, maxSize);
}

FileRead readInside(const QString &root, const QString &path, qint64 maxSize)
{
    FileRead read;
    read.look = lookAtFile(root, path, maxSize);
    if (read.look.refusal != Refusal::None)
        return read;
    // Whatever took the file's place since the look cannot block the open or the reads.
    const int fd = ::open(QFile::encodeName(read.look.resolved).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        read.look.refusal = Refusal::Unreadable;
        return read;
    }
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0) {
        read.look.refusal = Refusal::Unreadable;
    } else {
        read.look = judge(opened, read.look.resolved, maxSize);
    }
    if (read.look.refusal == Refusal::None) {
        // One byte more than the limit tells a file that grew past it.
        QByteArray bytes(qsizetype(std::min(read.look.size, maxSize) + 1), Qt::Uninitialized);
        qsizetype have = 0;
        while (have < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got < 0)
                    read.look.refusal = Refusal::Unreadable;
                break;
            }
            have += got;
        }
        bytes.truncate(have);
        if (have > maxSize)
            read.look.refusal = Refusal::TooLarge;
        else if (read.look.refusal == Refusal::None)
            read.bytes = std::move(bytes);
    }
    ::close(fd);
    return read;
}

QString refusalText(const FileLook &look, const QString &what, const QString &name, qint64 maxSize)
{
    // "Файл урока «a.rtf»": the sentences below start with it.
    const QString file = QStringLiteral("Файл %1 «%2»").arg(what, printable(name));
    switch (look.refusal) {
    case Refusal::None:
        return {};
    case Refusal::Missing:
        return QStringLiteral("Нет файла %1 «%2»").arg(what, printable(name));
    case Refusal::NotRegular:
        return QStringLiteral("%1 — не обычный файл (папка, канал или устройство): программа его "
                              "не открывает")
            .arg(file);
    case Refusal::Outside:
        return QStringLiteral("%1 ведёт вне папки курса: указывайте файлы, которые лежат в ней "
                              "самой или в её подпапках")
            .arg(file);
    case Refusal::TooLarge:
        return QStringLiteral("%1 слишком велик: %2 МБ, программа читает не больше %3 МБ")
            .arg(file, megabytes(look.size), megabytes(maxSize));
    case Refusal::Unreadable:
        return QStringLiteral("%1 не читается (нет прав или ошибка диска)").arg(file);
    case Refusal::ControlCharacter:
        return QStringLiteral("В имени файла %1 «%2» управляющий символ: переименуйте файл")
            .arg(what, printable(name));
    }
    return {};
}

} // namespace course
