#include "common/Answers.h"
#include "course/Question.h"
#include "course/Review.h"

#include <QTest>
#include <cmath>

using answers::read;
using answers::response;

class TestScoring : public QObject
{
    Q_OBJECT

private slots:
    void points_data();
    void points();
    void score_data();
    void score();
    void feedbackFor_data();
    void feedbackFor();
    void feedbackFormats();
    void decimalText_data();
    void decimalText();
};

void TestScoring::points_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<int>("points");

    QTest::newRow("single") << QByteArray("Что? {=a ~b ~c}") << 1;
    QTest::newRow("single, two right") << QByteArray("Что? {=a =b ~c}") << 1;
    QTest::newRow("multiple, two right") << QByteArray("Что? {~%50%a ~%50%b ~c}") << 1;
    QTest::newRow("multiple, three right") << QByteArray("Что? {~%40%a ~%30%b ~%30%c ~d}") << 1;
    QTest::newRow("true/false") << QByteArray("Да? {T}") << 1;
    QTest::newRow("short, two accepted") << QByteArray("Кто? {=a =b}") << 1;
    QTest::newRow("numerical, two accepted") << QByteArray("Сколько? {#=1 =%50%2}") << 1;
    QTest::newRow("skipped") << QByteArray("Эссе {}") << 0;
}

void TestScoring::points()
{
    QFETCH(QByteArray, gift);
    QFETCH(int, points);
    QCOMPARE(read(gift).points(), points);
}

void TestScoring::score_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("given");
    QTest::addColumn<double>("score");

    const QByteArray single = "Что? {~a =b ~c}";
    QTest::newRow("single, right") << single << "010" << 1.0;
    QTest::newRow("single, wrong") << single << "100" << 0.0;
    QTest::newRow("single, nothing") << single << "000" << 0.0;
    QTest::newRow("single, no flags at all") << single << "" << 0.0;
    QTest::newRow("single, right and wrong") << single << "110" << 0.0;
    const QByteArray twoRight = "Что? {=a ~b =c}";
    QTest::newRow("single, the second right one") << twoRight << "001" << 1.0;
    QTest::newRow("single, the first right one") << twoRight << "100" << 1.0;

    QTest::newRow("true, right") << QByteArray("Да? {T}") << "10" << 1.0;
    QTest::newRow("true, wrong") << QByteArray("Да? {T}") << "01" << 0.0;
    QTest::newRow("false, right") << QByteArray("Нет? {F}") << "01" << 1.0;
    QTest::newRow("false, wrong") << QByteArray("Нет? {F}") << "10" << 0.0;
    QTest::newRow("false, nothing") << QByteArray("Нет? {F}") << "00" << 0.0;

    const QByteArray multiple = "Что? {~%50%a ~%50%b ~%-100%c ~d}";
    QTest::newRow("multiple, all right") << multiple << "1100" << 1.0;
    QTest::newRow("multiple, one right") << multiple << "0100" << 0.5;
    QTest::newRow("multiple, nothing") << multiple << "0000" << 0.0;
    QTest::newRow("multiple, right and a negative one") << multiple << "1110" << 0.0;
    QTest::newRow("multiple, one right and a negative one") << multiple << "1010" << 0.0;
    QTest::newRow("multiple, right and a zero one") << multiple << "1101" << 1.0;
    QTest::newRow("multiple, one right and a zero one") << multiple << "0101" << 0.5;
    QTest::newRow("multiple, only wrong") << multiple << "0011" << 0.0;
    QTest::newRow("multiple, fewer flags than boxes") << multiple << "1" << 0.5;
    const QByteArray units = "Единицы? {~%50%бит ~%50%байт ~%-100%герц}";
    QTest::newRow("multiple, бит alone") << units << "100" << 0.5;
    QTest::newRow("multiple, бит and герц") << units << "101" << 0.0;
    QTest::newRow("multiple, held to 1") << QByteArray("Что? {~%60%a ~%60%b ~c}") << "110" << 1.0;
    QTest::newRow("multiple, thirds")
        << QByteArray("Что? {~%33.33333%a ~%33.33333%b ~%33.33333%c ~d}") << "111" << 0.9999999;

    const QByteArray weighted = "Что? {=a ~%50%b ~%-50%c ~d}";
    QTest::newRow("single, half weight") << weighted << "0100" << 0.5;
    QTest::newRow("single, negative weight") << weighted << "0010" << 0.0;
    QTest::newRow("single, full weight") << weighted << "1000" << 1.0;
    QTest::newRow("single, a weight over 100 is read as 100")
        << QByteArray("Что? {~%1000%a ~b}") << "10" << 1.0;

    const QByteArray word = "Кто? {=Ёжик =%50%ёж =%0%кот}";
    QTest::newRow("short, exact") << word << "Ёжик" << 1.0;
    QTest::newRow("short, other case") << word << "ЁЖИК" << 1.0;
    QTest::newRow("short, spaces around") << word << "  ёжик \t" << 1.0;
    QTest::newRow("short, е for ё") << word << "Ежик" << 1.0;
    QTest::newRow("short, ё for е") << QByteArray("Что? {=елка}") << "Ёлка" << 1.0;
    QTest::newRow("short, partial weight") << word << "еж" << 0.5;
    QTest::newRow("short, zero weight") << word << "кот" << 0.0;
    QTest::newRow("short, other word") << word << "заяц" << 0.0;
    QTest::newRow("short, a part") << word << "Ёжи" << 0.0;
    QTest::newRow("short, inner spaces count") << QByteArray("Кто? {=никто}") << "ник то" << 0.0;
    QTest::newRow("short, empty") << word << "" << 0.0;
    QTest::newRow("short, spaces only") << word << "   " << 0.0;
    QTest::newRow("short, wildcard") << QByteArray("Кто? {=*ёж*}") << "морской ёжик" << 1.0;
    QTest::newRow("short, wildcard misses") << QByteArray("Кто? {=*ёж*}") << "заяц" << 0.0;
    QTest::newRow("short, star escaped") << QByteArray("Что? {=a\\*b}") << "a*b" << 1.0;
    QTest::newRow("short, escaped star is no wildcard")
        << QByteArray("Что? {=a\\*b}") << "axb" << 0.0;
    QTest::newRow("short, regex characters are plain") << QByteArray("Что? {=a.b}") << "axb" << 0.0;

    const QByteArray pi = "Пи? {#3.14:0.01}";
    QTest::newRow("numerical, exact") << pi << "3.14" << 1.0;
    QTest::newRow("numerical, within") << pi << "3.145" << 1.0;
    QTest::newRow("numerical, at the edge") << pi << "3.15" << 1.0;
    QTest::newRow("numerical, at the lower edge") << pi << "3.13" << 1.0;
    QTest::newRow("numerical, outside") << pi << "3.16" << 0.0;
    QTest::newRow("numerical, comma") << pi << "3,141" << 1.0;
    QTest::newRow("numerical, spaces") << pi << " 3.14 " << 1.0;
    QTest::newRow("numerical, not a number") << pi << "пи" << 0.0;
    QTest::newRow("numerical, empty") << pi << "" << 0.0;
    QTest::newRow("numerical, comma in the answer")
        << QByteArray("Пи? {#3,14:0,01}") << "3.14" << 1.0;
    QTest::newRow("numerical, exact only") << QByteArray("Год? {#1822}") << "1822" << 1.0;
    QTest::newRow("numerical, exact only, off") << QByteArray("Год? {#1822}") << "1823" << 0.0;
    QTest::newRow("numerical, range inside") << QByteArray("Число? {#1..2}") << "1.2" << 1.0;
    QTest::newRow("numerical, range end") << QByteArray("Число? {#1..2}") << "2" << 1.0;
    QTest::newRow("numerical, range outside") << QByteArray("Число? {#1..2}") << "2.1" << 0.0;
    QTest::newRow("numerical, second answer") << QByteArray("Сколько? {#=5 =%50%6}") << "6" << 0.5;
    QTest::newRow("short, a figure for half")
        << QByteArray("Сколько? {=восемь =%50%8}") << "8" << 0.5;
    QTest::newRow("short, the first match counts")
        << QByteArray("Кто? {=%50%*ёж* =ёжик}") << "ёжик" << 0.5;
    QTest::newRow("numerical, the first match counts")
        << QByteArray("Сколько? {#=%50%5:2 =5}") << "5" << 0.5;
    QTest::newRow("numerical, zero-weight answer")
        << QByteArray("Сколько? {#=5 =%0%6}") << "6" << 0.0;
    QTest::newRow("numerical, other number with feedback")
        << QByteArray("Сколько? {#3:2~#мимо}") << "10" << 0.0;

    QTest::newRow("skipped") << QByteArray("Эссе {}") << "" << 0.0;
}

void TestScoring::score()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, given);
    QFETCH(double, score);
    const course::Question q = read(gift);
    QVERIFY2(std::fabs(course::score(q, response(q, given)) - score) < 1e-9,
             qPrintable(QString::number(course::score(q, response(q, given)))));
}

void TestScoring::feedbackFor_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("feedback");

    const QByteArray single = "Что? {~a#не a =b#верно ~c ####См. урок 2}";
    QTest::newRow("single, right") << single << "010"
                                   << "верно\nСм. урок 2";
    QTest::newRow("single, wrong") << single << "100"
                                   << "не a\nСм. урок 2";
    QTest::newRow("single, wrong without its own") << single << "001"
                                                   << "См. урок 2";
    QTest::newRow("single, nothing chosen") << single << "000"
                                            << "См. урок 2";
    QTest::newRow("no feedback at all") << QByteArray("Что? {~a =b}") << "10"
                                        << "";

    const QByteArray tf = "Земля плоская? {F#Нет, круглая.#Правильно.####Урок 1}";
    QTest::newRow("false, right") << tf << "01"
                                  << "Правильно.\nУрок 1";
    QTest::newRow("false, wrong") << tf << "10"
                                  << "Нет, круглая.\nУрок 1";

    const QByteArray multiple = "Что? {~%50%a#да, a ~%50%b#да, b ~%-100%c#не c}";
    QTest::newRow("multiple, all right") << multiple << "110"
                                         << "да, a\nда, b";
    QTest::newRow("multiple, a wrong box") << multiple << "101"
                                           << "да, a\nне c";
    QTest::newRow("multiple, not all right ones") << multiple << "010"
                                                  << "да, b";

    const QByteArray word = "Кто? {=никто#да =%0%кто-то#нет, никто ####Урок 3}";
    QTest::newRow("short, right") << word << "Никто"
                                  << "да\nУрок 3";
    QTest::newRow("short, a known wrong answer") << word << "кто-то"
                                                 << "нет, никто\nУрок 3";
    QTest::newRow("short, an unknown answer") << word << "всякий"
                                              << "Урок 3";

    const QByteArray number = "Сколько? {#3:2#точно~#Совсем не так}";
    QTest::newRow("numerical, right") << number << "4"
                                      << "точно";
    QTest::newRow("numerical, any other") << number << "10"
                                          << "Совсем не так";
    QTest::newRow("numerical, not a number") << number << "три"
                                             << "";
}

void TestScoring::feedbackFor()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, given);
    QFETCH(QString, feedback);
    const course::Question q = read(gift);
    QStringList texts;
    for (const course::Text &t : course::feedbackFor(q, response(q, given)))
        texts << t.text;
    QCOMPARE(texts.join(u'\n'), feedback);
}

// Feedback keeps the format it was written in, else the question's.
void TestScoring::feedbackFormats()
{
    const course::Question q =
        read("[html]Что? {=<b>a</b>#[markdown]**да** ~b#<i>нет</i> ####[plain]<см. урок>}");
    course::Response r;
    r.checked = {true, false};
    QCOMPARE(course::feedbackFor(q, r),
             (std::vector<course::Text>{{"**да**", course::TextFormat::Markdown},
                                        {"<см. урок>", course::TextFormat::Plain}}));
    r.checked = {false, true};
    QCOMPARE(course::feedbackFor(q, r).front(),
             (course::Text{"<i>нет</i>", course::TextFormat::Html}));
}

void TestScoring::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 7.0 << "7";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("half") << 2.5 << "2,5";
    QTest::newRow("two places") << 0.25 << "0,25";
    QTest::newRow("rounded to two places") << 1.0 / 3 << "0,33";
    QTest::newRow("rounded up") << 0.666666 << "0,67";
    QTest::newRow("a whole after rounding") << 5.999999 << "6";
    QTest::newRow("no trailing zero") << 1.10 << "1,1";
    QTest::newRow("large") << 300.5 << "300,5";
}

void TestScoring::decimalText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(course::decimalText(value), text);
}

QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
