#include "coursepack/CoursePack.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

// Any bytes as a packed course, unpacked into a folder of its own inside a sandbox: it must
// end without a fault, write nothing beside that folder and stay within the limits.
//   build-fuzz/bin/pack_fuzzer WORKDIR -max_len=4096
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir sandbox;
    const QString archive = sandbox.filePath(QStringLiteral("course.zip"));
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    const QString folder = sandbox.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    course::PackLimits limits;
    limits.totalBytes = 1 << 20;
    limits.entries = 64;
    course::unpackCourse(archive, folder, limits);

    qint64 written = 0;
    QDirIterator all(sandbox.path(), QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QFileInfo info(all.nextFileInfo());
        if (info.filePath() != archive && info.filePath() != folder &&
            !info.filePath().startsWith(folder + u'/'))
            __builtin_trap();
        if (info.isSymLink())
            __builtin_trap();
        if (info.isFile() && info.filePath() != archive)
            written += info.size();
    }
    if (written > limits.totalBytes)
        __builtin_trap();
    QDir(folder).removeRecursively();
    return 0;
}
