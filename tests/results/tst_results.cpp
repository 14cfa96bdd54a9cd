#include "common/Fixtures.h"
#include "common/Tools.h"
#include "results/Attempt.h"
#include "results/Delivery.h"
#include "results/Report.h"
#include "results/Table.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <thread>

using namespace results;

namespace {
const QDateTime kWhen(QDate(2026, 5, 14), QTime(10, 42, 7), Qt::OffsetFromUTC, 3 * 3600);

Attempt attempt(const QString &learner, const QDateTime &finished = kWhen, double points = 1.5)
{
    Attempt a;
    a.course = QStringLiteral("Основы");
    a.learner = learner;
    a.group = QStringLiteral("8В");
    a.started = finished.addSecs(-600);
    a.finished = finished;
    a.points = points;
    a.possible = 3;
    a.questions = {
        {1, QStringLiteral("Столица"), 1, 1, {QStringLiteral("Москва")}},
        {2,
         QStringLiteral("Выбор"),
         points - 1,
         2,
         {QStringLiteral("первый"), QStringLiteral("третий")}},
    };
    return a;
}

QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the attempt into the folder as the program names it.
void put(const QString &folder, const Attempt &a)
{
    QDir().mkpath(folder);
    fixture::writeFile(QDir(folder).filePath(attemptFileName(a)), toJson(a));
}

// A folder of three attempts and files that are not (whole) attempts.
struct ClassFolder
{
    QTemporaryDir dir;
    QStringList damaged;

    ClassFolder()
    {
        Attempt marked = attempt(QStringLiteral("Петрова Анна"), kWhen.addDays(1), 3);
        marked.mark = QStringLiteral("5");
        put(dir.path(), marked);
        put(dir.path(), attempt(QStringLiteral("Иванов Иван"), kWhen, 1.5));
        put(dir.path(), attempt(QStringLiteral("Сидоров; \"Сид\""), kWhen.addSecs(-3600), 1));
        const QByteArray whole = toJson(attempt(QStringLiteral("Обрыв")));
        const QList<std::pair<QString, QByteArray>> others = {
            {"cut.json", whole.left(whole.size() / 2)},
            {"other.json", "{\"a\": 1}"},
            {"later.json", QByteArray(whole).replace("\"version\": 1", "\"version\": 99")},
            {"notes.txt", "Журнал 8В"},
        };
        for (const auto &[name, bytes] : others) {
            fixture::writeFile(dir.filePath(name), bytes);
            damaged << name;
        }
        QDir(dir.path()).mkdir(QStringLiteral("old"));
    }
};

// A results folder on a share that is away, a file standing where it should be, and the
// keeping folder, made beside it unless given.
struct AwayShare
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("share/8в"));
    QString keeping;

    explicit AwayShare(const QString &keepingFolder = {})
        : keeping(keepingFolder.isEmpty() ? dir.filePath(QStringLiteral("keep")) : keepingFolder)
    {
        fixture::writeFile(dir.filePath(QStringLiteral("share")), "away");
    }

    // Saves the attempt, which only the keeping folder takes; the name it is kept under,
    // empty when it was not kept.
    QString keep(const Attempt &a) const
    {
        const QStringList before = files(keeping);
        if (saveAttempt(a, folder, keeping) != Saved::Kept)
            return {};
        for (const QString &name : files(keeping))
            if (!before.contains(name))
                return name;
        return {};
    }

    void comeBack() const { QFile::remove(dir.filePath(QStringLiteral("share"))); }
};

// What the keeping folder should hold once every attempt is delivered: nothing.
void verifyEmpty(const QString &keeping)
{
    QCOMPARE(files(keeping), QStringList());
}
} // namespace

class ResultsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void safeNameOfHostileNames_data()
    {
        QTest::addColumn<QString>("learner");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Иванов Иван"
                               << "Иванов_Иван";
        QTest::newRow("up") << "../x"
                            << "x";
        QTest::newRow("dots only") << ".."
                                   << "без_имени";
        QTest::newRow("device") << "con"
                                << "con_";
        QTest::newRow("device in capitals") << "NUL"
                                            << "NUL_";
        QTest::newRow("numbered device") << "com1"
                                         << "com1_";
        QTest::newRow("device with a dot") << "lpt1."
                                           << "lpt1_";
        QTest::newRow("not a device") << "console"
                                      << "console";
        QTest::newRow("slash") << "a/b"
                               << "a_b";
        QTest::newRow("backslash") << "a\\b"
                                   << "a_b";
        QTest::newRow("drive") << "C:\\Windows"
                               << "C_Windows";
        QTest::newRow("control characters")
            << QStringLiteral("Анна\x01\x1f\nПетрова\t") << "Анна_Петрова";
        QTest::newRow("forbidden on Windows") << "a<b>c:d\"e|f?g*h"
                                              << "a_b_c_d_e_f_g_h";
        QTest::newRow("300 characters") << QString(300, u'я') << QString(kSafeNameLength, u'я');
        QTest::newRow("long, cut at a gap")
            << QString(kSafeNameLength - 1, u'я') + QStringLiteral(" б")
            << QString(kSafeNameLength - 1, u'я');
        QTest::newRow("only spaces") << "     "
                                     << "без_имени";
        QTest::newRow("empty") << ""
                               << "без_имени";
        QTest::newRow("outside the basic plane") << QStringLiteral("Ан\U0001F600на") << "Ан_на";
        QTest::newRow("hyphen kept") << "Римский-Корсаков"
                                     << "Римский-Корсаков";
    }
    void safeNameOfHostileNames()
    {
        QFETCH(QString, learner);
        QFETCH(QString, safe);
        QCOMPARE(safeName(learner), safe);

        Attempt a = attempt(learner);
        const QString name = attemptFileName(a);
        static const QRegularExpression pattern(
            QStringLiteral("^2026-05-14_10-42-07_([\\w-]+)_[0-9a-f]{8}\\.json$"),
            QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch match = pattern.match(name);
        QVERIFY2(match.hasMatch(), qPrintable(name));
        QCOMPARE(match.captured(1), safe);
        QVERIFY(attemptFileName(a) != name);
    }

    void attemptFileHoldsTheAttempt()
    {
        Attempt a = attempt(QStringLiteral("Иванов Иван"));
        a.mark = QStringLiteral("4");
        const QJsonObject o = QJsonDocument::fromJson(toJson(a)).object();
        QCOMPARE(o[u"format"].toString(), QStringLiteral("zeltravin-attempt"));
        QCOMPARE(o[u"version"].toInt(), kFormatVersion);
        QCOMPARE(o[u"course"].toString(), QStringLiteral("Основы"));
        QCOMPARE(o[u"learner"].toString(), QStringLiteral("Иванов Иван"));
        QCOMPARE(o[u"class"].toString(), QStringLiteral("8В"));
        QCOMPARE(o[u"started"].toString(), QStringLiteral("2026-05-14T10:32:07+03:00"));
        QCOMPARE(o[u"finished"].toString(), QStringLiteral("2026-05-14T10:42:07+03:00"));
        QCOMPARE(o[u"points"].toDouble(), 1.5);
        QCOMPARE(o[u"possible"].toDouble(), 3.0);
        QCOMPARE(o[u"mark"].toString(), QStringLiteral("4"));
        const QJsonArray questions = o[u"questions"].toArray();
        QCOMPARE(questions.size(), 2);
        const QJsonObject second = questions[1].toObject();
        QCOMPARE(second[u"number"].toInt(), 2);
        QCOMPARE(second[u"title"].toString(), QStringLiteral("Выбор"));
        QCOMPARE(second[u"points"].toDouble(), 0.5);
        QCOMPARE(second[u"possible"].toDouble(), 2.0);
        QCOMPARE(second[u"answers"].toArray().toVariantList(),
                 QVariantList({QStringLiteral("первый"), QStringLiteral("третий")}));

        const std::optional<Attempt> back = fromJson(toJson(a));
        QVERIFY(back);
        QCOMPARE(back->learner, a.learner);
        QCOMPARE(back->finished, a.finished);
        QCOMPARE(back->finished.offsetFromUtc(), 3 * 3600);
        QCOMPARE(back->mark, a.mark);
        QCOMPARE(back->questions.size(), size_t(2));
        QCOMPARE(back->questions[1].answers, a.questions[1].answers);
    }

    void timesCarryTheirOffset()
    {
        const QDateTime utc(QDate(2026, 5, 14), QTime(7, 42, 7), Qt::UTC);
        QCOMPARE(isoTime(utc), QStringLiteral("2026-05-14T07:42:07+00:00"));
        QCOMPARE(isoTime(kWhen), QStringLiteral("2026-05-14T10:42:07+03:00"));
        QCOMPARE(QDateTime::fromString(isoTime(kWhen.toLocalTime()), Qt::ISODate), kWhen);
    }

    void noMarkNoKey()
    {
        QVERIFY(!QJsonDocument::fromJson(toJson(attempt(QStringLiteral("И"))))
                     .object()
                     .contains(u"mark"));
    }

    void refusesWhatIsNoAttempt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = toJson(attempt(QStringLiteral("Иванов")));
        QTest::newRow("cut short") << whole.left(whole.size() - 10);
        QTest::newRow("not JSON") << QByteArray("Иванов 5");
        QTest::newRow("other JSON") << QByteArray("{\"learner\": \"И\"}");
        QTest::newRow("later version")
            << QByteArray(whole).replace("\"version\": 1", "\"version\": 2");
        QTest::newRow("no learner")
            << QByteArray(whole).replace("\"learner\": \"Иванов\"", "\"learner\": \"\"");
        QTest::newRow("points not a number")
            << QByteArray(whole).replace("\"points\": 1.5", "\"points\": \"много\"");
        QTest::newRow("no end time")
            << QByteArray(whole).replace("\"finished\": \"", "\"finished\": \"x");
        QTest::newRow("question numbered 0")
            << QByteArray(whole).replace("\"number\": 2", "\"number\": 0");
    }
    void refusesWhatIsNoAttempt()
    {
        QFETCH(QByteArray, bytes);
        QString why;
        QVERIFY(!fromJson(bytes, &why));
        QVERIFY(!why.isEmpty());
    }

    void writesANewWholeFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("журнал/8в"));
        const Attempt a = attempt(QStringLiteral("Иванов Иван"));
        QCOMPARE(saveAttempt(a, folder, dir.filePath(QStringLiteral("keep"))), Saved::Delivered);
        QCOMPARE(saveAttempt(a, folder, dir.filePath(QStringLiteral("keep"))), Saved::Delivered);
        // The same attempt twice is two files: nothing is ever written over.
        const QStringList written = files(folder);
        QCOMPARE(written.size(), 2);
        for (const QString &name : written)
            QCOMPARE(read(QDir(folder).filePath(name)), toJson(a));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("keep"))));
    }

    // A file where the folder should be, or a share that is away: the attempt is kept.
    void keepsWhatTheFolderDoesNotTake()
    {
        AwayShare share;
        QVERIFY(!share.keep(attempt(QStringLiteral("Иванов"))).isEmpty());
        QCOMPARE(read(share.dir.filePath(QStringLiteral("share"))), QByteArray("away"));
        // Nothing delivers while the folder stays away, and nothing is lost trying.
        QCOMPARE(deliverKept(share.keeping), 0);
        QCOMPARE(files(share.keeping).size(), 1);

        fixture::writeFile(share.dir.filePath(QStringLiteral("keep2")), "in the way");
        QCOMPARE(saveAttempt(attempt(QStringLiteral("Иванов")), share.folder,
                             share.dir.filePath(QStringLiteral("keep2"))),
                 Saved::Lost);
    }

    void deliversToAFolderThatAppearsLater()
    {
        AwayShare share;
        const Attempt a = attempt(QStringLiteral("Иванов"));
        const QString kept = share.keep(a);
        share.comeBack();
        QCOMPARE(deliverKept(share.keeping), 1);
        QCOMPARE(files(share.folder), QStringList{kept});
        QCOMPARE(read(QDir(share.folder).filePath(kept)), toJson(a));
        verifyEmpty(share.keeping);
        QCOMPARE(deliverKept(share.keeping), 0);
        QCOMPARE(files(share.folder).size(), 1);
    }

    // Kept attempts for two folders, only one of which is back: each goes once it can.
    void deliversWhateverTheOrderOfFailures()
    {
        AwayShare first;
        AwayShare second(first.keeping);
        QVERIFY(!first.keep(attempt(QStringLiteral("Первый"))).isEmpty());
        QVERIFY(!second.keep(attempt(QStringLiteral("Второй"))).isEmpty());
        second.comeBack();
        QCOMPARE(deliverKept(first.keeping), 1);
        QCOMPARE(files(second.folder).size(), 1);
        QCOMPARE(files(first.keeping).size(), 1);
        first.comeBack();
        QCOMPARE(deliverKept(first.keeping), 1);
        QCOMPARE(files(first.folder).size(), 1);
        QCOMPARE(files(second.folder).size(), 1);
        verifyEmpty(first.keeping);
    }

    // A delivery cut short after the copy, before the kept file was removed: the next one
    // removes it without a second copy.
    void deliveryCutShortAfterTheCopy()
    {
        AwayShare share;
        const Attempt a = attempt(QStringLiteral("Иванов"));
        const QString kept = share.keep(a);
        share.comeBack();
        put(share.folder, attempt(QStringLiteral("Другой")));
        fixture::writeFile(QDir(share.folder).filePath(kept), toJson(a));

        QCOMPARE(deliverKept(share.keeping), 1);
        QCOMPARE(files(share.folder).size(), 2);
        verifyEmpty(share.keeping);
    }

    // A delivery whose process died while it held the lock: the next start takes it over.
    void deliveryCutShortByADeadProcess()
    {
        AwayShare share;
        const QString kept = share.keep(attempt(QStringLiteral("Иванов")));
        share.comeBack();

        QProcess gone;
        gone.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        gone.kill();
        QVERIFY(gone.waitForFinished());
        const QByteArray lock =
            QByteArray::number(pid) + "\nzeltravin\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        fixture::writeFile(QDir(share.keeping).filePath(kept + QStringLiteral(".lock")), lock);

        QCOMPARE(deliverKept(share.keeping), 1);
        QCOMPARE(files(share.folder), QStringList{kept});
        verifyEmpty(share.keeping);
    }

    // Two starts at once (or a start and an attempt): each attempt arrives exactly once.
    void deliveriesAtOnceDeliverEachAttemptOnce()
    {
        AwayShare share;
        const int count = 40;
        for (int i = 0; i < count; ++i)
            QVERIFY(!share.keep(attempt(QStringLiteral("Ученик %1").arg(i))).isEmpty());
        share.comeBack();

        std::atomic<int> delivered = 0;
        std::vector<std::thread> starts;
        for (int t = 0; t < 4; ++t)
            starts.emplace_back([&] { delivered += deliverKept(share.keeping); });
        for (std::thread &t : starts)
            t.join();
        QCOMPARE(delivered.load(), count);
        QStringList learners;
        for (const QString &name : files(share.folder))
            learners << fromJson(read(QDir(share.folder).filePath(name)))->learner;
        learners.sort();
        QCOMPARE(learners.size(), count);
        QCOMPARE(learners.removeDuplicates(), 0);
        verifyEmpty(share.keeping);
    }

    void keepingFolderIsTheUsersData()
    {
        QVERIFY(keepingFolder().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    void tableOfAFolder()
    {
        ClassFolder folder;
        QStringList skipped;
        const std::optional<Table> table =
            readFolder(folder.dir.path(), [&](const QString &file, const QString &why) {
                QVERIFY(!why.isEmpty());
                skipped << file;
            });
        QVERIFY(table);
        skipped.sort();
        folder.damaged.sort();
        QCOMPARE(skipped, folder.damaged);
        QCOMPARE(table->rows.size(), size_t(3));
        QCOMPARE(table->rows[0].learner, QStringLiteral("Петрова Анна"));
        QCOMPARE(table->rows[1].learner, QStringLiteral("Иванов Иван"));
        QCOMPARE(table->rows[2].learner, QStringLiteral("Сидоров; \"Сид\""));
        QCOMPARE(table->rows[0].mark, QStringLiteral("5"));
        QCOMPARE(table->lastQuestion, 2);
        QCOMPARE(table->questions.size(), size_t(2));
        QCOMPARE(table->questions[0].share(), 1.0);
        // 2 + 0.5 + 0 of 2 points each.
        QCOMPARE(table->questions[1].share(), 2.5 / 6);
        QCOMPARE(table->questions[1].attempts, 3);
    }

    void folderThatCannotBeRead()
    {
        QTemporaryDir dir;
        QVERIFY(!readFolder(dir.filePath(QStringLiteral("nowhere")), [](auto, auto) {}));
        fixture::writeFile(dir.filePath(QStringLiteral("file")), "");
        QVERIFY(!readFolder(dir.filePath(QStringLiteral("file")), [](auto, auto) {}));
        const std::optional<Table> empty = readFolder(dir.path(), [](auto, auto) {});
        QVERIFY(empty);
        QCOMPARE(terminalLines(*empty), QStringList{QStringLiteral("Попыток нет")});
    }

    void decimalComma_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 7.0 << "7";
        QTest::newRow("half") << 7.5 << "7,5";
        QTest::newRow("third") << 1.0 / 3 << "0,33";
        QTest::newRow("nearly whole") << 2.999 << "3";
        QTest::newRow("negative") << -0.5 << "-0,5";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void decimalComma()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(decimal(value), text);
    }

    void terminalTable()
    {
        ClassFolder folder;
        const QStringList lines = terminalLines(*readFolder(folder.dir.path(), [](auto, auto) {}));
        QCOMPARE(lines.value(0).split(u' ', Qt::SkipEmptyParts),
                 QStringList({"Дата", "Ученик", "Класс", "Курс", "Баллы", "Из", "Оценка"}));
        static const QRegularExpression between(QStringLiteral("\\s{2,}"));
        QCOMPARE(lines.value(1).split(between),
                 QStringList({"15.05.2026 10:42", "Петрова Анна", "8В", "Основы", "3", "3", "5"}));
        QCOMPARE(lines.value(2).split(between),
                 QStringList({"14.05.2026 10:42", "Иванов Иван", "8В", "Основы", "1,5", "3"}));
        // Columns line up: every row's "Курс" starts where the header's does.
        const qsizetype course = lines[0].indexOf(QStringLiteral("Курс"));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(lines[i].indexOf(QStringLiteral("Основы")), course);
        QVERIFY(lines.contains(QStringLiteral("  1. Столица — 100 % (попыток: 3)")));
        QVERIFY(lines.contains(QStringLiteral("  2. Выбор — 42 % (попыток: 3)")));
    }

    void terminalTableShowsNoControlCharacters()
    {
        Table table;
        table.rows.push_back({kWhen, QStringLiteral("\x1b[2JИванов"), {}, {}, 1, 1, {}, {}});
        for (const QString &line : terminalLines(table))
            QVERIFY(!line.contains(QChar(0x1b)));
    }

    void csvForARussianExcel()
    {
        ClassFolder folder;
        Table table = *readFolder(folder.dir.path(), [](auto, auto) {});
        table.rows[1].learner = QStringLiteral("=HYPERLINK(\"x\")");
        const QByteArray bytes = csv(table);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Дата;Ученик;Класс;Курс;Баллы;Из;Оценка;В1;В2"));
        QCOMPARE(lines[1], QStringLiteral("15.05.2026 10:42;Петрова Анна;8В;Основы;3;3;5;1;2"));
        // A name that reads as a formula is kept as text, quoted for its quotes.
        QCOMPARE(
            lines[2],
            QStringLiteral("14.05.2026 10:42;\"'=HYPERLINK(\"\"x\"\")\";8В;Основы;1,5;3;;1;0,5"));
        QCOMPARE(lines[3],
                 QStringLiteral("14.05.2026 09:42;\"Сидоров; \"\"Сид\"\"\";8В;Основы;1;3;;1;0"));
        QCOMPARE(lines[4], QString());
    }

    void htmlReport()
    {
        ClassFolder folder;
        Table table = *readFolder(folder.dir.path(), [](auto, auto) {});
        table.rows[1].learner = QStringLiteral("<script>alert(1)</script>");
        const QString page = QString::fromUtf8(html(table));
        QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Self-contained: no scripts, nothing fetched from elsewhere.
        QVERIFY(!page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        for (const char *outside : {"src=", "href=", "url(", "@import"})
            QVERIFY2(!page.contains(QLatin1String(outside)), outside);
        QVERIFY(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
        QVERIFY(page.contains(QStringLiteral("Сидоров; &quot;Сид&quot;")));
        // One bar a question, as long as its share: the whole 300 and 42 % of it.
        QCOMPARE(page.count(QStringLiteral("height=\"16\" fill=\"#eee\"")), 2);
        QVERIFY(page.contains(QStringLiteral("width=\"300\" height=\"16\" fill=\"#2e7d32\"")));
        QVERIFY(page.contains(QStringLiteral("width=\"125\" height=\"16\" fill=\"#c62828\"")));
        QVERIFY(page.contains(QStringLiteral(">1. Столица</text>")));
        // The marks' spread: one attempt with a mark, two without.
        QVERIFY(page.contains(QStringLiteral(">5</text>")));
        QVERIFY(page.contains(QStringLiteral(">—</text>")));
        QCOMPARE(page.count(QStringLiteral("<tr>")), 4);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>(
            "arguments"); // after --results; FOLDER, CSV and HTML stand in
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::newRow("table") << QStringList{"FOLDER"} << 0 << "Петрова Анна";
        QTest::newRow("csv and html")
            << QStringList{"FOLDER", "--csv", "CSV", "--html", "HTML"} << 0 << "Иванов Иван";
        QTest::newRow("options first") << QStringList{"--csv", "CSV", "FOLDER"} << 0 << "Основы";
        QTest::newRow("no folder") << QStringList{} << 1 << "";
        QTest::newRow("missing folder") << QStringList{"FOLDER/nowhere"} << 1 << "";
        QTest::newRow("option without file") << QStringList{"FOLDER", "--csv"} << 1 << "";
        QTest::newRow("unknown option") << QStringList{"FOLDER", "--pdf", "x"} << 1 << "";
        QTest::newRow("file not written")
            << QStringList{"FOLDER", "--csv", "FOLDER/old"} << 1 << "Петрова Анна";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        ClassFolder folder;
        QTemporaryDir out;
        for (QString &a : arguments)
            a.replace(QStringLiteral("FOLDER"), folder.dir.path())
                .replace(QStringLiteral("CSV"), out.filePath(QStringLiteral("t.csv")))
                .replace(QStringLiteral("HTML"), out.filePath(QStringLiteral("t.html")));
        // As the teacher runs it: no display.
        const fixture::ToolRun run =
            fixture::runTool(QStringLiteral(ZELTRAVIN_BINARY_DIR "/bin/zeltravin"),
                             QStringList{QStringLiteral("--results")} + arguments);
        QCOMPARE(run.exitCode, status);
        const QString &text = run.out;
        const QString &errors = run.errors;
        QVERIFY2(text.contains(output), qPrintable(text));
        if (status == 0) {
            // Every damaged file is named, and only those.
            for (const QString &name : folder.damaged)
                QVERIFY2(errors.contains(name + QStringLiteral(": пропущен: ")),
                         qPrintable(errors));
            QCOMPARE(errors.count(u'\n'), folder.damaged.size());
        }
        for (const QString &a : arguments)
            if (a.startsWith(out.path()) && status == 0)
                QVERIFY(QFileInfo(a).size() > 0);
    }
};

QTEST_GUILESS_MAIN(ResultsTest)
#include "tst_results.moc"
