#include "coursepack/CoursePack.h"
#include "coursepack/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using fixture::ZipWriter;
using course::PackProblem;

Q_DECLARE_METATYPE(PackProblem)

namespace {
using Entries = QList<ZipWriter::Entry>;

QByteArray zip(const Entries &entries)
{
    ZipWriter writer;
    for (const ZipWriter::Entry &entry : entries)
        writer.add(entry);
    return writer.bytes();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file and folder under the root, relative to it.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

const QByteArray kToml = "title = \"Курс\"\n";
} // namespace

class TestCoursePack : public QObject
{
    Q_OBJECT

private slots:
    void unpacksAGoodArchive()
    {
        QTemporaryDir sandbox;
        write(sandbox.filePath("course.zip"),
              zip({{"course.toml", kToml},
                   {"lessons/", {}, false, 040755},
                   {"lessons/1.rtf", QByteArray("{\\rtf1 x}").repeated(100), true},
                   {"./2.rtf", "{\\rtf1 y}"},
                   // "урок.rtf" as Windows' packer writes it on a Russian system, in code page 866
                   {"\xE3\xE0\xAE\xAA.rtf", "{\\rtf1 z}"}}));
        QDir(sandbox.path()).mkdir("course");
        const course::UnpackResult result =
            course::unpackCourse(sandbox.filePath("course.zip"), sandbox.filePath("course"));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(tree(sandbox.filePath("course")),
                 QStringList({"2.rtf", "course.toml", "lessons", "lessons/1.rtf", "урок.rtf"}));
        QFile lesson(sandbox.filePath("course/lessons/1.rtf"));
        QVERIFY(lesson.open(QIODevice::ReadOnly));
        QCOMPARE(lesson.readAll(), QByteArray("{\\rtf1 x}").repeated(100));
    }

    void refusesHostileArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("entryLimit");
        QTest::addColumn<PackProblem>("problem");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name, const Entries &entries, PackProblem problem,
                            const QString &message, int entryLimit = 10000) {
            QTest::newRow(name) << zip(entries) << entryLimit << problem << message;
        };
        const QByteArray evil = "{\\rtf1 evil}";
        row("climbs out", {{"course.toml", kToml}, {"../evil.rtf", evil}},
            PackProblem::ClimbsOut, "Элемент «../evil.rtf» выходит за пределы папки курса.");
        row("climbs out from a folder", {{"a/../../evil.rtf", evil}}, PackProblem::ClimbsOut,
            "Элемент «a/../../evil.rtf» выходит за пределы папки курса.");
        row("climbs out by backslashes", {{"..\\evil.rtf", evil}}, PackProblem::ClimbsOut,
            "Элемент «..\\evil.rtf» выходит за пределы папки курса.");
        row("absolute", {{"/tmp/evil.rtf", evil}}, PackProblem::Absolute,
            "Элемент «/tmp/evil.rtf» записан полным путём.");
        row("drive letter", {{"C:evil.rtf", evil}}, PackProblem::Absolute,
            "Элемент «C:evil.rtf» записан полным путём.");
        row("drive letter and backslash", {{"c:\\Уроки\\evil.rtf", evil}}, PackProblem::Absolute,
            "Элемент «c:\\Уроки\\evil.rtf» записан полным путём.");
        row("link", {{"course.toml", kToml}, {"lesson.rtf", "../../evil.rtf", false, 0120777}},
            PackProblem::Link, "Элемент «lesson.rtf» — символическая ссылка.");
        row("duplicate", {{"course.toml", kToml}, {"course.toml", "title = \"Другой\"\n"}},
            PackProblem::Duplicate, "Элемент «course.toml» встречается в архиве дважды.");
        row("duplicate spelt otherwise", {{"a/1.rtf", evil}, {"a//./1.rtf", evil}},
            PackProblem::Duplicate, "Элемент «a//./1.rtf» встречается в архиве дважды.");
        row("control character", {{"a\n.rtf", evil}}, PackProblem::BadName,
            "Элемент «a\n.rtf» назван недопустимо.");
        row("line separator", {{"a\u2028.rtf", evil}}, PackProblem::BadName,
            "Элемент «a\u2028.rtf» назван недопустимо.");
        const QString lying = "Элемент «1.rtf» поврежден: его размер или контрольная сумма не "
                              "совпадают с указанными в архиве.";
        row("stored, larger than declared", {{"1.rtf", evil.repeated(100), false, 0100644, 10}},
            PackProblem::SizeMismatch, lying);
        row("deflated, larger than declared", {{"1.rtf", evil.repeated(100), true, 0100644, 10}},
            PackProblem::SizeMismatch, lying);
        row("smaller than declared", {{"1.rtf", evil, true, 0100644, 5000}},
            PackProblem::SizeMismatch, lying);
        row("bomb, declared", {{"course.toml", kToml}, {"1.rtf", {}, true, 0100644, -1, 1 << 30}},
            PackProblem::TooLarge, "Распакованный курс занял бы больше 512 МБ (на элементе «1.rtf»).");
        row("bomb, declared small", {{"1.rtf", {}, true, 0100644, 1000, 1 << 30}},
            PackProblem::SizeMismatch, lying);
        row("too many entries", {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}},
            PackProblem::TooManyItems, "В архиве больше 3 элементов.", 3);
        QTest::newRow("not an archive")
            << QByteArray("{\\rtf1 not a zip}") << 10000 << PackProblem::NotReadable
            << "Файл повреждён или это не упакованный курс (архив ZIP).";
    }

    void refusesHostileArchives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, entryLimit);
        QFETCH(PackProblem, problem);
        QFETCH(QString, message);
        // The archive sits in a folder of its own, beside the folder it unpacks into.
        QTemporaryDir sandbox;
        write(sandbox.filePath("course.zip"), archive);
        QDir(sandbox.path()).mkpath("out/course");
        course::PackLimits limits;
        limits.entries = entryLimit;
        const course::UnpackResult result = course::unpackCourse(
            sandbox.filePath("course.zip"), sandbox.filePath("out/course"), limits);
        QCOMPARE(result.problem, problem);
        QCOMPARE(result.message(), message);
        // Nothing outside the folder, and no file at all where names were refused up front.
        QStringList outside = tree(sandbox.path());
        outside.removeIf([](const QString &path) { return path.startsWith("out/course/"); });
        QCOMPARE(outside, QStringList({"course.zip", "out", "out/course"}));
        if (problem != PackProblem::SizeMismatch)
            QCOMPARE(tree(sandbox.filePath("out/course")), QStringList());
    }

    void cancelStopsUnpacking()
    {
        QTemporaryDir sandbox;
        write(sandbox.filePath("course.zip"), zip({{"1.rtf", "{\\rtf1 x}"}}));
        const std::atomic<bool> cancel = true;
        const course::UnpackResult result = course::unpackCourse(
            sandbox.filePath("course.zip"), sandbox.path(), {}, &cancel);
        QCOMPARE(result.problem, PackProblem::Cancelled);
    }

    void packsWhatUnpacks()
    {
        QTemporaryDir sandbox;
        QDir root(sandbox.path());
        root.mkpath("course/pictures");
        write(root.filePath("course/1.rtf"), "{\\rtf1 one}");
        write(root.filePath("course/pictures/a.png"), "png");
        write(root.filePath("course/pictures/рисунок 1.png"), "png");
        write(root.filePath("course/course.toml"), kToml);
        write(root.filePath("secret.txt"), "secret");
        QVERIFY(QFile::link(root.filePath("secret.txt"), root.filePath("course/link.rtf")));

        QCOMPARE(course::packCourse(root.filePath("course"), root.filePath("course.pack")),
                 QString());
        // The course file comes first, where the packed course's file type is recognised.
        QFile packed(root.filePath("course.pack"));
        QVERIFY(packed.open(QIODevice::ReadOnly));
        const QByteArray head = packed.read(41);
        QCOMPARE(head.mid(30), QByteArray("course.toml"));
        // It starts as a ZIP archive does.
        QCOMPARE(head.first(4), QByteArrayLiteral("PK\x03\x04"));

        root.mkdir("out");
        QVERIFY(course::unpackCourse(root.filePath("course.pack"), root.filePath("out")).ok());
        QCOMPARE(tree(root.filePath("out")),
                 QStringList({"1.rtf", "course.toml", "pictures", "pictures/a.png",
                              "pictures/рисунок 1.png"}));
    }

    void packingIntoAMissingFolderFails()
    {
        QTemporaryDir sandbox;
        write(sandbox.filePath("course.toml"), kToml);
        QVERIFY(!course::packCourse(sandbox.path(), sandbox.filePath("no/such/course.pack"))
                     .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCoursePack)
#include "tst_coursepack.moc"
