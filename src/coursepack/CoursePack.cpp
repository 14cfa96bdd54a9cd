#include "coursepack/CoursePack.h"

#include "coursefile/SafeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace course {

namespace {

constexpr zip_uint32_t kUnixTypeMask = S_IFMT;
constexpr zip_uint32_t kUnixLink = S_IFLNK;
constexpr qint64 kBlock = 64 * 1024;

struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

Archive open(const QString &file, int flags, UnpackResult *refused)
{
    int error = 0;
    Archive archive(zip_open(QFile::encodeName(file).constData(), flags, &error));
    if (!archive)
        *refused = {PackProblem::NotReadable, {}};
    return archive;
}

// An entry's name in Unicode. Windows' own packer writes names in the OEM code page without
// saying so; on Russian Windows that is 866, where the library would guess 437.
QString entryName(zip_t *archive, zip_uint64_t index)
{
    const char *raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8(QByteArrayView(raw));
    if (!utf8.hasError())
        return name;
    QStringDecoder oem("IBM866");
    return oem.isValid() ? oem(QByteArrayView(raw)) : QString::fromLatin1(raw);
}

// An entry's name as a path inside the folder, or the problem with it. Backslashes count as
// separators, since archives made on Windows may use them.
PackProblem relativeName(const QString &name, QString *relative)
{
    // A name the course's reading would refuse is refused before anything is written.
    if (name.isEmpty() || hasControlCharacter(name))
        return PackProblem::BadName;
    const QString path = QString(name).replace(u'\\', u'/');
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':' && path[0].isLetter()))
        return PackProblem::Absolute;
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return PackProblem::ClimbsOut;
        if (part != QLatin1String("."))
            parts << part;
    }
    *relative = parts.join(u'/');
    return PackProblem::None;
}

bool isLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixLink;
}

struct Entry
{
    zip_uint64_t index;
    QString name;     // as the archive spells it
    QString relative; // empty for the folder itself
    bool directory;
    zip_uint64_t size;
};

// Writes one entry, counting its bytes against what it declares and what is left of the total.
UnpackResult writeEntry(zip_t *archive, const Entry &entry, const QDir &folder,
                        std::int64_t *total, const PackLimits &limits,
                        const std::atomic<bool> *cancel)
{
    const auto fail = [&entry](PackProblem problem) { return UnpackResult{problem, entry.name}; };
    const QString path = folder.filePath(entry.relative);
    if (entry.directory)
        return folder.mkpath(entry.relative) ? UnpackResult{} : fail(PackProblem::WriteFailed);
    if (!folder.mkpath(QFileInfo(entry.relative).path()))
        return fail(PackProblem::WriteFailed);
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(archive, entry.index, 0));
    if (!in)
        return fail(PackProblem::SizeMismatch);
    // Never an existing file: nothing written before can be replaced or followed.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(PackProblem::WriteFailed);
    QByteArray block(kBlock, Qt::Uninitialized);
    zip_uint64_t written = 0;
    for (;;) {
        if (cancel && cancel->load())
            return fail(PackProblem::Cancelled);
        const zip_int64_t got = zip_fread(in.get(), block.data(), zip_uint64_t(block.size()));
        if (got < 0)
            return fail(PackProblem::SizeMismatch);
        if (got == 0)
            break;
        written += zip_uint64_t(got);
        *total += got;
        if (written > entry.size)
            return fail(PackProblem::SizeMismatch);
        if (*total > limits.totalBytes)
            return fail(PackProblem::TooLarge);
        if (out.write(block.constData(), got) != got)
            return fail(PackProblem::WriteFailed);
    }
    if (written != entry.size)
        return fail(PackProblem::SizeMismatch);
    return out.flush() ? UnpackResult{} : fail(PackProblem::WriteFailed);
}

} // namespace

QString UnpackResult::message() const
{
    static const struct
    {
        PackProblem problem;
        const char16_t *text;
    } texts[] = {
        {PackProblem::NotReadable, u"Файл повреждён или это не упакованный курс (архив ZIP)."},
        {PackProblem::TooManyItems, u"В архиве больше %2 элементов."},
        {PackProblem::TooLarge, u"Распакованный курс занял бы больше %2 МБ (на элементе «%1»)."},
        {PackProblem::ClimbsOut, u"Элемент «%1» выходит за пределы папки курса."},
        {PackProblem::Absolute, u"Элемент «%1» записан полным путём."},
        {PackProblem::BadName, u"Элемент «%1» назван недопустимо."},
        {PackProblem::Link, u"Элемент «%1» — символическая ссылка."},
        {PackProblem::Duplicate, u"Элемент «%1» встречается в архиве дважды."},
        {PackProblem::Encrypted, u"Элемент «%1» защищён паролем."},
        {PackProblem::SizeMismatch,
         u"Элемент «%1» поврежден: его размер или контрольная сумма не совпадают с указанными "
         u"в архиве."},
        {PackProblem::WriteFailed, u"Элемент «%1» не удалось записать во временную папку."},
        {PackProblem::Cancelled, u"Распаковка прервана."},
    };
    for (const auto &t : texts)
        if (t.problem == problem)
            return QString::fromUtf16(t.text).replace(QLatin1String("%1"), entry).replace(
                QLatin1String("%2"), QString::number(limit));
    return {};
}

UnpackResult unpackCourse(const QString &file, const QString &folder, const PackLimits &limits,
                          const std::atomic<bool> *cancel)
{
    // Repeated names are told by name first; the library's own checks come before writing.
    UnpackResult refused;
    Archive archive = open(file, ZIP_RDONLY, &refused);
    if (!archive)
        return refused;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > limits.entries)
        return {PackProblem::TooManyItems, {}, limits.entries};

    // Every entry is looked at before the first byte is written.
    std::vector<Entry> entries;
    QSet<QString> seen;
    std::int64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0)
            return {PackProblem::NotReadable, {}};
        Entry entry{index, entryName(archive.get(), index), {}, false, stat.size};
        if (const PackProblem problem = relativeName(entry.name, &entry.relative);
            problem != PackProblem::None)
            return {problem, entry.name};
        if (isLink(archive.get(), index))
            return {PackProblem::Link, entry.name};
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return {PackProblem::Encrypted, entry.name};
        entry.directory = entry.name.endsWith(u'/') || entry.name.endsWith(u'\\');
        if (entry.relative.isEmpty()) {
            if (!entry.directory)
                return {PackProblem::BadName, entry.name};
            continue;
        }
        if (!entry.directory && seen.contains(entry.relative))
            return {PackProblem::Duplicate, entry.name};
        seen.insert(entry.relative);
        declared += std::int64_t(std::min<zip_uint64_t>(stat.size, zip_uint64_t(INT64_MAX / 2)));
        if (declared > limits.totalBytes)
            return {PackProblem::TooLarge, entry.name, limits.totalBytes >> 20};
        entries.push_back(entry);
    }

    if (!open(file, ZIP_RDONLY | ZIP_CHECKCONS, &refused))
        return refused;
    const QDir target(folder);
    std::int64_t total = 0;
    for (const Entry &entry : entries) {
        UnpackResult result = writeEntry(archive.get(), entry, target, &total, limits, cancel);
        if (result.problem == PackProblem::TooLarge)
            result.limit = limits.totalBytes >> 20;
        if (!result.ok())
            return result;
    }
    return {};
}

QString packCourse(const QString &folder, const QString &file)
{
    const QDir root(folder);
    const QString target = QFileInfo(file).absoluteFilePath();
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !info.isFile() || info.absoluteFilePath() == target)
            continue;
        names << root.relativeFilePath(info.absoluteFilePath());
    }
    // The course file goes first, where a file manager looks to tell a packed course apart.
    names.sort();
    const QString courseFile = QStringLiteral("course.toml");
    if (names.removeOne(courseFile))
        names.prepend(courseFile);

    int error = 0;
    Archive archive(zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE,
                             &error));
    if (!archive)
        return QStringLiteral("Не удалось создать файл «%1».").arg(file);
    for (const QString &name : names) {
        zip_source_t *source = zip_source_file(
            archive.get(), QFile::encodeName(root.filePath(name)).constData(), 0, -1);
        if (!source)
            return QStringLiteral("Не удалось прочитать «%1».").arg(name);
        if (zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) <
            0) {
            zip_source_free(source);
            return QStringLiteral("Не удалось добавить «%1».").arg(name);
        }
    }
    // The library writes beside the file and renames it into place only when all went well.
    if (zip_close(archive.get()) != 0)
        return QStringLiteral("Не удалось записать файл «%1»: %2.")
            .arg(file, QString::fromLocal8Bit(zip_strerror(archive.get())));
    archive.release();
    return {};
}

QString packExtension()
{
    return QStringLiteral("zeltravin");
}

} // namespace course
