#include "common/Fixtures.h"
#include "common/Tools.h"
#include "coursefile/Limits.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The giftdump tool as teachers and scripts run it: no display, no platform plugin.
class TestGiftDump : public QObject
{
    Q_OBJECT

private slots:
    void prints_data();
    void prints();
    void linesAreJson();
    void failures_data();
    void failures();

private:
    QString run(const QStringList &args, int *exitCode = nullptr, QString *errors = nullptr);
    QString write(const QByteArray &content);

    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestGiftDump::run(const QStringList &args, int *exitCode, QString *errors)
{
    const fixture::ToolRun run = fixture::runTool(qEnvironmentVariable("GIFTDUMP"), args);
    if (exitCode)
        *exitCode = run.exitCode;
    if (errors)
        *errors = run.errors;
    return run.out;
}

QString TestGiftDump::write(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("test%1.gift").arg(++m_files));
    fixture::writeFile(path, content);
    return path;
}

void TestGiftDump::prints_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single")
        << QByteArray("::Т1:: Столица? {=Москва ~Тверь ####Урок 1}")
        << R"({"line": 1, "kind": "single", "title": "Т1", "text": "Столица?", )"
           R"("options": [{"text": "Москва", "right": true, "weight": 100, "feedback": ""}, )"
           R"({"text": "Тверь", "right": false, "weight": 0, "feedback": ""}], "points": 1, )"
           R"("feedback": "Урок 1"})"
           "\n";
    QTest::newRow("multiple") << QByteArray("\n\nЧто? {~%50%a ~%50%b ~c}")
                              << R"({"line": 3, "kind": "multiple", "title": "", "text": "Что?", )"
                                 R"("options": [{"text": "a", "right": true, "weight": 50, "feedback": ""}, )"
                                 R"({"text": "b", "right": true, "weight": 50, "feedback": ""}, )"
                                 R"({"text": "c", "right": false, "weight": 0, "feedback": ""}], )"
                                 R"("points": 1, )"
                                 R"("feedback": ""})"
                                 "\n";
    QTest::newRow("true/false") << QByteArray("Да? {F}")
                                << R"({"line": 1, "kind": "truefalse", "title": "", "text": )"
                                   R"("Да?", "options": [{"text": "Верно", "right": false, "weight": 0, )"
                                   R"("feedback": ""}, {"text": "Неверно", "right": true, )"
                                   R"("weight": 100, "feedback": ""}], "points": 1, )"
                                   R"("feedback": ""})"
                                   "\n";
    QTest::newRow("fields: what each answer accepts, and its feedback")
        << QByteArray("Кто? {=никто#Верно =%50%кто-то}\n\nСколько? {#1..2 =%50%3:0.5 ~#Нет}")
        << R"({"line": 1, "kind": "short", "title": "", "text": "Кто?", "options": [)"
           R"({"text": "никто", "right": true, "weight": 100, "feedback": "Верно"}, )"
           R"({"text": "кто-то", "right": true, "weight": 50, "feedback": ""}], )"
           R"("points": 1, "feedback": ""})"
           "\n"
           R"({"line": 3, "kind": "numerical", "title": "", "text": "Сколько?", "options": [)"
           R"({"text": "1..2", "right": true, "weight": 100, "value": 1.5, "tolerance": 0.5, )"
           R"("min": 1, "max": 2, "feedback": ""}, {"text": "3:0.5", "right": true, )"
           R"("weight": 50, "value": 3, "tolerance": 0.5, "min": 2.5, "max": 3.5, )"
           R"("feedback": ""}, {"text": "", "right": false, "weight": 0, "value": 0, )"
           R"("tolerance": null, "min": null, "max": null, "feedback": "Нет"}], )"
           R"("points": 1, "feedback": ""})"
           "\n";
    QTest::newRow("skipped ones say why, a missing word is taken")
        << QByteArray("Пары {=a -> b}\n\nЭссе {}\n\nМама {=мыла} раму\n\nОписание\n\nСбой {")
        << R"({"line": 1, "kind": "skipped", "title": "", "text": "Пары", "options": [], )"
           R"("points": 0, "feedback": "", "why": "matching"})"
           "\n"
           R"({"line": 3, "kind": "skipped", "title": "", "text": "Эссе", "options": [], )"
           R"("points": 0, "feedback": "", "why": "essay"})"
           "\n"
           R"({"line": 5, "kind": "short", "title": "", "text": "Мама _____ раму", )"
           R"("options": [{"text": "мыла", "right": true, "weight": 100, "feedback": ""}], )"
           R"("points": 1, "feedback": ""})"
           "\n"
           R"({"line": 7, "kind": "skipped", "title": "", "text": "Описание", "options": [], )"
           R"("points": 0, "feedback": "", "why": "description"})"
           "\n"
           R"({"line": 9, "kind": "skipped", "title": "", "text": "Сбой", "options": [], )"
           R"("points": 0, "feedback": "", "why": "malformed"})"
           "\n";
    QTest::newRow("quotes, backslashes and line breaks escaped")
        << QByteArray("[html]<a href\\=\"x\">\\\\</a>\\nдва {T}")
        << R"({"line": 1, "kind": "truefalse", "title": "", "text": "<a href=\"x\">\\</a>\n)"
           R"(два", "options": [{"text": "Верно", "right": true, "weight": 100, "feedback": ""}, )"
           R"({"text": "Неверно", "right": false, "weight": 0, "feedback": ""}], "points": 1, )"
           R"("feedback": ""})"
           "\n";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestGiftDump::prints()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, expected);
    int exitCode = -1;
    QString errors;
    QCOMPARE(run({write(gift)}, &exitCode, &errors), expected);
    QCOMPARE(exitCode, 0);
    QCOMPARE(errors, QString());
}

// Each line stands alone as JSON, even for text with every kind of character in it.
void TestGiftDump::linesAreJson()
{
    const QByteArray gift = "::\"\\{\\}\":: \t\x01 «»\\\\ \\n {=\"a\" ~\\#b}\n\n"
                            "\xEF\xBF\xBF\xF0\x9F\x98\x80? {T}";
    const QStringList lines = run({write(gift)}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        QVERIFY(doc.isObject());
    }
    QCOMPARE(QJsonDocument::fromJson(lines[0].toUtf8()).object().value("title").toString(),
             QStringLiteral("\"{}\""));
}

void TestGiftDump::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no file named") << QStringList{} << 2;
    QTest::newRow("two files named") << QStringList{"a.gift", "b.gift"} << 2;
    QTest::newRow("missing file") << QStringList{m_dir.filePath("none.gift")} << 1;
    QTest::newRow("directory") << QStringList{m_dir.path()} << 1;
    // Refused unopened, as the program refuses them: a pipe would never end.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.gift"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QTest::newRow("named pipe") << QStringList{pipe} << 1;
    const QString large = write(QByteArray("Да? {T}\n"));
    QVERIFY(QFile::resize(large, course::limits::kTestBytes + 1));
    QTest::newRow("larger than a test") << QStringList{large} << 1;
}

void TestGiftDump::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    int actual = -1;
    QString errors;
    QCOMPARE(run(args, &actual, &errors), QString());
    QCOMPARE(actual, exitCode);
    QVERIFY(errors.startsWith(exitCode == 2 ? "usage: giftdump" : "giftdump: "));
}

QTEST_GUILESS_MAIN(TestGiftDump)
#include "tst_giftdump.moc"
