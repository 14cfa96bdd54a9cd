#include "results/Delivery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <chrono>

namespace results {

namespace {
// A kept attempt: the file that goes to the results folder, and that folder.
const QLatin1String kDeliverTo("deliverTo");
const QLatin1String kAttempt("attempt");

// A kept attempt's own size is bounded by what the test window writes; anything far larger
// in the keeping folder is not ours.
constexpr qint64 kMaxKeptSize = 16 * 1024 * 1024;

// Writes the bytes as the folder's file `name`, made whole under a temporary name and renamed
// into place, so that a pulled cable or a full share leaves nothing or the whole file.
bool writeWhole(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Writes under a new name that no file of the folder has.
bool writeNew(const QString &folder, const Attempt &attempt, const QByteArray &bytes, QString *name)
{
    for (int tries = 0; tries < 3; ++tries) {
        *name = attemptFileName(attempt);
        if (!QFileInfo::exists(QDir(folder).filePath(*name)))
            return writeWhole(folder, *name, bytes);
    }
    return false;
}

// Delivers one kept attempt while holding its lock; true when it is in its results folder.
bool deliverOne(const QString &path)
{
    QFile kept(path);
    // Another delivery may have taken it between the listing and the lock.
    if (!kept.open(QIODevice::ReadOnly) || kept.size() > kMaxKeptSize)
        return false;
    const QJsonObject envelope = QJsonDocument::fromJson(kept.readAll()).object();
    kept.close();
    const QString folder = envelope[kDeliverTo].toString();
    const QByteArray bytes = QJsonDocument(envelope[kAttempt].toObject()).toJson();
    if (folder.isEmpty() || !fromJson(bytes))
        return false;
    // The name it was kept under is the name it is delivered under: a file of that name in
    // the results folder is this attempt, delivered by a run cut short before the removal.
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(QDir(folder).filePath(name)) && !writeWhole(folder, name, bytes))
        return false;
    return QFile::remove(path);
}
} // namespace

Saved saveAttempt(const Attempt &attempt, const QString &resultsFolder, const QString &keeping)
{
    const QByteArray bytes = toJson(attempt);
    QString name;
    if (writeNew(resultsFolder, attempt, bytes, &name))
        return Saved::Delivered;
    const QJsonObject envelope{{kDeliverTo, resultsFolder},
                               {kAttempt, QJsonDocument::fromJson(bytes).object()}};
    return writeNew(keeping, attempt, QJsonDocument(envelope).toJson(), &name) ? Saved::Kept
                                                                               : Saved::Lost;
}

int deliverKept(const QString &keeping)
{
    int delivered = 0;
    QDirIterator entries(keeping, {QStringLiteral("*.json")}, QDir::Files);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // One delivery at a time for each attempt, across threads and processes; the lock of
        // a delivery that died with its process is taken over.
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.setStaleLockTime(std::chrono::minutes(10));
        if (!lock.tryLock(0))
            continue;
        delivered += deliverOne(path);
    }
    return delivered;
}

QString keepingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/attempts");
}

} // namespace results
