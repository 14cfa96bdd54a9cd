#include "Verdict.h"

#include <QtTest>

class VerdictTest : public QObject
{
    Q_OBJECT

private slots:
    void points_data();
    void points();
    void verdict_data();
    void verdict();
    void sharedPoints_data();
    void sharedPoints();
    void reviewVerdict_data();
    void reviewVerdict();
    void result_data();
    void result();
};

void VerdictTest::points_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("0 баллов");
    QTest::newRow("1") << 1 << QStringLiteral("1 балл");
    QTest::newRow("2") << 2 << QStringLiteral("2 балла");
    QTest::newRow("4") << 4 << QStringLiteral("4 балла");
    QTest::newRow("5") << 5 << QStringLiteral("5 баллов");
    QTest::newRow("11") << 11 << QStringLiteral("11 баллов");
    QTest::newRow("12") << 12 << QStringLiteral("12 баллов");
    QTest::newRow("14") << 14 << QStringLiteral("14 баллов");
    QTest::newRow("21") << 21 << QStringLiteral("21 балл");
    QTest::newRow("22") << 22 << QStringLiteral("22 балла");
    QTest::newRow("100") << 100 << QStringLiteral("100 баллов");
    QTest::newRow("111") << 111 << QStringLiteral("111 баллов");
    QTest::newRow("101") << 101 << QStringLiteral("101 балл");
}

void VerdictTest::points()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(pointsText(count), text);
}

void VerdictTest::verdict_data()
{
    QTest::addColumn<int>("scored");
    QTest::addColumn<int>("possible");
    QTest::addColumn<QString>("text");
    QTest::newRow("all of two") << 2 << 2 << QStringLiteral("верно, 2 балла из 2");
    QTest::newRow("one of two") << 1 << 2 << QStringLiteral("частично верно, 1 балл из 2");
    QTest::newRow("none of one") << 0 << 1 << QStringLiteral("неверно, 0 баллов из 1");
    QTest::newRow("none of two") << 0 << 2 << QStringLiteral("неверно, 0 баллов из 2");
    QTest::newRow("one of one") << 1 << 1 << QStringLiteral("верно, 1 балл из 1");
    QTest::newRow("five of eleven") << 5 << 11 << QStringLiteral("частично верно, 5 баллов из 11");
    QTest::newRow("eleven of eleven") << 11 << 11 << QStringLiteral("верно, 11 баллов из 11");
}

void VerdictTest::verdict()
{
    QFETCH(int, scored);
    QFETCH(int, possible);
    QFETCH(QString, text);
    QCOMPARE(verdictText(scored, possible), text);
}

void VerdictTest::sharedPoints_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << QStringLiteral("0 баллов");
    QTest::newRow("1") << 1.0 << QStringLiteral("1 балл");
    QTest::newRow("0,5") << 0.5 << QStringLiteral("0,5 балла");
    QTest::newRow("2,5") << 2.5 << QStringLiteral("2,5 балла");
    QTest::newRow("1,25") << 1.25 << QStringLiteral("1,25 балла");
    QTest::newRow("0,33") << 1.0 / 3 << QStringLiteral("0,33 балла");
    QTest::newRow("21") << 21.0 << QStringLiteral("21 балл");
    QTest::newRow("near 2") << 1.999999 << QStringLiteral("2 балла");
}

void VerdictTest::sharedPoints()
{
    QFETCH(double, points);
    QFETCH(QString, text);
    QCOMPARE(pointsText(points), text);
}

void VerdictTest::reviewVerdict_data()
{
    QTest::addColumn<double>("earned");
    QTest::addColumn<QString>("text");
    QTest::newRow("right") << 1.0 << QStringLiteral("Верно: 1 балл из 1");
    QTest::newRow("half") << 0.5 << QStringLiteral("Частично верно: 0,5 балла из 1");
    QTest::newRow("wrong") << 0.0 << QStringLiteral("Неверно: 0 баллов из 1");
    QTest::newRow("thirds add up to right") << 0.9999999 << QStringLiteral("Верно: 1 балл из 1");
}

void VerdictTest::reviewVerdict()
{
    QFETCH(double, earned);
    QFETCH(QString, text);
    QCOMPARE(reviewVerdictText(earned, 1), text);
}

void VerdictTest::result_data()
{
    QTest::addColumn<double>("scored");
    QTest::addColumn<double>("possible");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("built-in") << 7.0 << 11.0 << QString()
                              << QStringLiteral("Количество баллов: 7 из 11");
    QTest::newRow("a share") << 2.5 << 6.0 << QString()
                             << QStringLiteral("Количество баллов: 2,5 из 6");
    QTest::newRow("with a mark") << 2.5 << 6.0 << QStringLiteral("3")
                                 << QStringLiteral("Количество баллов: 2,5 из 6. Оценка: 3");
}

void VerdictTest::result()
{
    QFETCH(double, scored);
    QFETCH(double, possible);
    QFETCH(QString, mark);
    QFETCH(QString, text);
    QCOMPARE(resultText(scored, possible, mark), text);
}

QTEST_GUILESS_MAIN(VerdictTest)
#include "tst_verdict.moc"
