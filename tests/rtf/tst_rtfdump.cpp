#include "common/Tools.h"

#include <QTemporaryDir>
#include <QTest>

// The rtfdump tool as authors run it: no display, no platform plugin.
class TestRtfDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prints_data();
    void prints();
    void failures_data();
    void failures();

private:
    QString run(const QStringList &args, int *exitCode = nullptr);

    QTemporaryDir m_dir;
    QString m_lesson;
};

QString TestRtfDump::run(const QStringList &args, int *exitCode)
{
    const fixture::ToolRun run = fixture::runTool(qEnvironmentVariable("RTFDUMP"), args);
    if (exitCode)
        *exitCode = run.exitCode;
    return run.out;
}

void TestRtfDump::initTestCase()
{
    QVERIFY(!qEnvironmentVariable("RTFDUMP").isEmpty());
    m_lesson = m_dir.filePath("lesson.rtf");
    QFile file(m_lesson);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        R"({\rtf1\ansi\ansicpg1251{\b \'d3\'f0\'ee\'ea}\par see www.example.ru\par)"
        R"(\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row\pard end{\pict\pngblip 00}\par})");
}

void TestRtfDump::prints_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QStringList{m_lesson} << "Урок\nsee www.example.ru\nA\nB\nend\n";
    QTest::newRow("html") << QStringList{"--html", m_lesson} << "<a href=\"www.example.ru\">";
}

void TestRtfDump::prints()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    int exitCode = -1;
    const QString out = run(args, &exitCode);
    QCOMPARE(exitCode, 0);
    if (args.contains("--html"))
        QVERIFY2(out.contains(expected), qPrintable(out));
    else
        QCOMPARE(out, expected);
}

void TestRtfDump::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no file named") << QStringList{} << 2;
    QTest::newRow("missing file") << QStringList{m_dir.filePath("none.rtf")} << 1;
    QTest::newRow("directory") << QStringList{m_dir.path()} << 1;
}

void TestRtfDump::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    int actual = -1;
    QCOMPARE(run(args, &actual), QString());
    QCOMPARE(actual, exitCode);
}

QTEST_GUILESS_MAIN(TestRtfDump)
#include "tst_rtfdump.moc"
