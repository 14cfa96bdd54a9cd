#include "common/Answers.h"
#include "course/Review.h"

#include <QTest>
#include <algorithm>
#include <set>

namespace {

using answers::read;
using answers::response;

QStringList texts(const std::vector<course::Text> &list)
{
    QStringList out;
    for (const course::Text &t : list)
        out << t.text;
    return out;
}

// One letter per option: ✓ earns, ✗ loses, R right but not chosen, . nothing.
QString marks(const std::vector<course::OptionMark> &list)
{
    QString out;
    for (course::OptionMark m : list)
        out += m == course::OptionMark::Earns         ? u'✓'
               : m == course::OptionMark::Loses       ? u'✗'
               : m == course::OptionMark::RightMissed ? u'R'
                                                      : u'.';
    return out;
}

std::vector<course::Mark> fiveFourThree()
{
    return {{"5", 85, 1}, {"4", 65, 2}, {"3", 40, 3}};
}

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

private slots:
    void review_data();
    void review();
    void marks_data();
    void marks();
    void checkAddsUp();
    void drawAsksEveryQuestionOnce_data();
    void drawAsksEveryQuestionOnce();
    void shuffleKeepsEveryOption();
    void sameSeedSameAttempt();
};

void TestReview::review_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QStringList>("answers");

    const QByteArray single = "Что? {=a ~%50%b ~c}";
    QTest::newRow("single, right, hidden")
        << single << "100" << false << "✓.." << QStringList() << QStringList{"a"};
    QTest::newRow("single, half, shown")
        << single << "010" << true << "R✓." << QStringList{"a"} << QStringList{"b"};
    QTest::newRow("single, wrong, shown")
        << single << "001" << true << "R.✗" << QStringList{"a"} << QStringList{"c"};
    QTest::newRow("single, nothing, shown")
        << single << "000" << true << "R.." << QStringList{"a"} << QStringList();
    QTest::newRow("single, nothing, hidden")
        << single << "000" << false << "..." << QStringList() << QStringList();
    QTest::newRow("single, two right ones shown")
        << QByteArray("Что? {=a =b ~c}") << "001" << true << "RR✗" << QStringList{"a", "b"}
        << QStringList{"c"};

    const QByteArray multiple = "Что? {~%50%a ~%50%b ~%-100%c}";
    QTest::newRow("multiple, one right, shown")
        << multiple << "100" << true << "✓R." << QStringList{"a", "b"} << QStringList{"a"};
    QTest::newRow("multiple, right and wrong")
        << multiple << "101" << false << "✓.✗" << QStringList() << QStringList{"a", "c"};

    QTest::newRow("true/false, wrong, shown") << QByteArray("Да? {T}") << "01" << true << "R✗"
                                              << QStringList{"Верно"} << QStringList{"Неверно"};

    const QByteArray word = "Кто? {=%50%ёж =ёжик =еж}";
    QTest::newRow("short, half") << word << "ёж" << true << "✓" << QStringList{"ёжик"}
                                 << QStringList{"ёж"};
    QTest::newRow("short, wrong") << word << "кот" << true << "✗" << QStringList{"ёжик"}
                                  << QStringList{"кот"};
    QTest::newRow("short, empty") << word << "" << true << "." << QStringList{"ёжик"}
                                  << QStringList{""};

    QTest::newRow("numerical, tolerance") << QByteArray("Пи? {#3.14:0.01}") << "3" << true << "✗"
                                          << QStringList{"3,14 ± 0,01"} << QStringList{"3"};
    QTest::newRow("numerical, range") << QByteArray("Число? {#1..2.5}") << "2" << true << "✓"
                                      << QStringList{"от 1 до 2,5"} << QStringList{"2"};
    QTest::newRow("numerical, exact") << QByteArray("Год? {#1822}") << "1822" << true << "✓"
                                      << QStringList{"1822"} << QStringList{"1822"};
}

void TestReview::review()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, given);
    QFETCH(bool, show);
    QFETCH(QString, marks);
    QFETCH(QStringList, right);
    QFETCH(QStringList, answers);
    const course::Question q = read(gift);
    const course::QuestionReview r = course::review(q, response(q, given), show);
    QCOMPARE(::marks(r.marks), marks);
    QCOMPARE(texts(r.right), right);
    QCOMPARE(texts(r.answers), answers);
    QCOMPARE(r.possible, 1.0);
}

void TestReview::marks_data()
{
    QTest::addColumn<double>("scored");
    QTest::addColumn<double>("possible");
    QTest::addColumn<QString>("mark");
    QTest::newRow("all") << 6.0 << 6.0 << "5";
    QTest::newRow("at 85") << 8.5 << 10.0 << "5";
    QTest::newRow("just under 85") << 8.49 << 10.0 << "4";
    QTest::newRow("at 65") << 6.5 << 10.0 << "4";
    QTest::newRow("at 40") << 4.0 << 10.0 << "3";
    QTest::newRow("under 40") << 2.5 << 6.0 << "3";
    QTest::newRow("under the lowest") << 2.0 << 6.0 << "2";
    QTest::newRow("none") << 0.0 << 6.0 << "2";
    QTest::newRow("two of three against 66.67") << 2.0 << 3.0 << "4";
}

void TestReview::marks()
{
    QFETCH(double, scored);
    QFETCH(double, possible);
    QFETCH(QString, mark);
    QCOMPARE(course::markFor(fiveFourThree(), scored, possible), mark);
    QCOMPARE(course::markFor({}, scored, possible), QString());
}

// Partial weights add up to «2,5 из 6» and the mark of that share.
void TestReview::checkAddsUp()
{
    const course::GiftFile file = course::readGift("Один? {=a ~%50%b ~c}\n\n"
                                                   "Два? {~%50%a ~%50%b ~%-100%c}\n\n"
                                                   "Три? {T}\n\n"
                                                   "Четыре? {=восемь =%50%8}\n\n"
                                                   "Пять? {#=5 =%50%6}\n\n"
                                                   "Шесть? {=a ~b}\n");
    QCOMPARE(file.questions.size(), size_t(6));
    std::vector<course::Response> given(6);
    given[0].checked = {false, true, false}; // 0.5
    given[1].checked = {true, false, false}; // 0.5
    given[2].checked = {true, false};        // 1
    given[3].typed = QStringLiteral("8");    // 0.5
    given[4].typed = QStringLiteral("7");    // 0
    given[5].checked = {false, true};        // 0
    course::TestSettings settings;
    settings.marks = fiveFourThree();
    const course::Outcome outcome = course::check(file.questions, given, settings);
    QCOMPARE(course::decimalText(outcome.scored), QStringLiteral("2,5"));
    QCOMPARE(outcome.possible, 6.0);
    QCOMPARE(outcome.mark, QStringLiteral("3"));
    QCOMPARE(outcome.questions.size(), size_t(6));
    QCOMPARE(outcome.questions[0].earned, 0.5);
    QCOMPARE(course::verdictOf(outcome.questions[0].earned), course::Verdict::Partial);
    QCOMPARE(course::verdictOf(outcome.questions[2].earned), course::Verdict::Right);
    QCOMPARE(course::verdictOf(outcome.questions[5].earned), course::Verdict::Wrong);
    // Without settings, no right answers and no mark.
    const course::Outcome plain = course::check(file.questions, given, {});
    QVERIFY(plain.mark.isEmpty());
    QVERIFY(plain.questions[0].right.empty());
}

void TestReview::drawAsksEveryQuestionOnce_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("expected");
    QTest::newRow("all by default") << 0 << 10;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("more than there are") << 20 << 10;
}

void TestReview::drawAsksEveryQuestionOnce()
{
    QFETCH(int, asked);
    QFETCH(int, expected);
    QByteArray gift;
    for (int i = 0; i < 10; ++i)
        gift += "Вопрос " + QByteArray::number(i) + " {=a ~b}\n\n";
    const std::vector<course::Question> test = course::readGift(gift).questions;
    course::TestSettings settings;
    settings.questions = asked;
    QRandomGenerator random(7);
    std::set<QString> seenOverAll;
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::vector<course::Question> drawn = course::drawAttempt(test, settings, random);
        QCOMPARE(int(drawn.size()), expected);
        std::vector<int> lines;
        for (const course::Question &q : drawn)
            lines.push_back(q.line);
        // Each at most once, in the file's order.
        QVERIFY(std::is_sorted(lines.begin(), lines.end()));
        QVERIFY(std::adjacent_find(lines.begin(), lines.end()) == lines.end());
        for (const course::Question &q : drawn)
            seenOverAll.insert(q.text);
    }
    // Over thirty attempts every question comes up.
    QCOMPARE(int(seenOverAll.size()), 10);
}

void TestReview::shuffleKeepsEveryOption()
{
    const std::vector<course::Question> test =
        course::readGift("Что? {=a ~b ~c ~d ~e}\n\nДа? {T}\n\nЧто? {~%50%a ~%50%b ~c ~d}\n")
            .questions;
    course::TestSettings settings;
    settings.shuffleAnswers = true;
    QRandomGenerator random(11);
    bool reordered = false;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::vector<course::Question> drawn = course::drawAttempt(test, settings, random);
        QCOMPARE(drawn.size(), test.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            QStringList before, after;
            for (const course::Option &o : test[i].options)
                before << o.text + QString::number(o.weight);
            for (const course::Option &o : drawn[i].options)
                after << o.text + QString::number(o.weight);
            reordered |= before != after;
            // True/false keeps «Верно», «Неверно».
            if (test[i].kind == course::Kind::TrueFalse)
                QCOMPARE(after, before);
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            QCOMPARE(after, before);
        }
    }
    QVERIFY(reordered);
    // Without the setting, the teacher's order.
    const std::vector<course::Question> kept = course::drawAttempt(test, {}, random);
    QCOMPARE(kept[0].options[0].text, QStringLiteral("a"));
    QCOMPARE(kept[0].options[4].text, QStringLiteral("e"));
}

void TestReview::sameSeedSameAttempt()
{
    QByteArray gift;
    for (int i = 0; i < 10; ++i)
        gift += "Вопрос " + QByteArray::number(i) + " {=a ~b ~c ~d}\n\n";
    const std::vector<course::Question> test = course::readGift(gift).questions;
    course::TestSettings settings;
    settings.questions = 4;
    settings.shuffleAnswers = true;
    QRandomGenerator first(5), second(5);
    const auto a = course::drawAttempt(test, settings, first);
    const auto b = course::drawAttempt(test, settings, second);
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].line, b[i].line);
        for (size_t j = 0; j < a[i].options.size(); ++j)
            QCOMPARE(a[i].options[j].text, b[i].options[j].text);
    }
}

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
