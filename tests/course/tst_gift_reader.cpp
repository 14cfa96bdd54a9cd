#include "course/Question.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using course::Kind;
using course::Question;
using course::TextFormat;

namespace {

// Options as "text+" for a right one and "text-" for a wrong one, joined by '|'.
QString optionsOf(const Question &q)
{
    QStringList out;
    for (const course::Option &o : q.options)
        out << o.text + (o.right() ? u'+' : u'-');
    return out.join(u'|');
}

// Problems as "LINE: message", a '!' after the line marking those that block.
QStringList problemsOf(const course::GiftFile &file)
{
    QStringList out;
    for (const course::Problem &p : file.problems)
        out << QStringLiteral("%1%2: %3").arg(p.line).arg(p.blocking ? "!" : "", p.message);
    return out;
}

const Question &only(const course::GiftFile &file)
{
    if (file.questions.size() != 1)
        qFatal("expected one question, read %d", int(file.questions.size()));
    return file.questions.front();
}

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

QByteArray readData(const QString &name)
{
    QFile file(QStringLiteral(ZELTRAVIN_SOURCE_DIR "/tests/data/gift/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    return file.readAll();
}

} // namespace

class TestGiftReader : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void formats_data();
    void formats();
    void numbers_data();
    void numbers();
    void feedback_data();
    void feedback();
    void encodings_data();
    void encodings();
    void problems_data();
    void problems();
    void survives_data();
    void survives();
    void survivesEveryTruncation();
    void realFiles_data();
    void realFiles();
    void realTexts_data();
    void realTexts();
};

void TestGiftReader::kinds_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("points");

    QTest::newRow("single") << QByteArray("Столица Франции? {=Париж ~Лион ~Марсель}") << "single"
                            << ""
                            << "Столица Франции?"
                            << "Париж+|Лион-|Марсель-" << 1;
    QTest::newRow("single, two right") << QByteArray("Чётное? {=2 =4 ~3}") << "single"
                                       << ""
                                       << "Чётное?"
                                       << "2+|4+|3-" << 1;
    QTest::newRow("single, partial weight counts as right")
        << QByteArray("Выберите {~a ~%50%b =c}") << "single"
        << ""
        << "Выберите"
        << "a-|b+|c+" << 1;
    QTest::newRow("single, answers on lines")
        << QByteArray("::Т1:: Где?\n{\n    ~здесь\n    =там\n}") << "single"
        << "Т1"
        << "Где?"
        << "здесь-|там+" << 1;
    QTest::newRow("multiple, weights")
        << QByteArray("Простые? {~%50%2 ~%50%3 ~%-100%4}") << "multiple"
        << ""
        << "Простые?"
        << "2+|3+|4-" << 1;
    QTest::newRow("multiple, fractional weights")
        << QByteArray("Три из трёх {~%33.33333%a ~%33,33333%b ~%33.3%c ~d}") << "multiple"
        << ""
        << "Три из трёх"
        << "a+|b+|c+|d-" << 1;
    QTest::newRow("multiple, weight without sign of percent is text")
        << QByteArray("Что? {~%x%a ~%50%b}") << "multiple"
        << ""
        << "Что?"
        << "%x%a-|b+" << 1;
    QTest::newRow("true, T") << QByteArray("Земля круглая. {T}") << "truefalse"
                             << ""
                             << "Земля круглая."
                             << "Верно+|Неверно-" << 1;
    QTest::newRow("true, TRUE") << QByteArray("Да? {TRUE}") << "truefalse"
                                << ""
                                << "Да?"
                                << "Верно+|Неверно-" << 1;
    QTest::newRow("false, F") << QByteArray("Нет? {F}") << "truefalse"
                              << ""
                              << "Нет?"
                              << "Верно-|Неверно+" << 1;
    QTest::newRow("false, FALSE, spaced") << QByteArray("Нет? { FALSE }") << "truefalse"
                                          << ""
                                          << "Нет?"
                                          << "Верно-|Неверно+" << 1;
    QTest::newRow("false, lower case") << QByteArray("Нет? {false}") << "truefalse"
                                       << ""
                                       << "Нет?"
                                       << "Верно-|Неверно+" << 1;
    QTest::newRow("short") << QByteArray("Кто? {=никто =Никто}") << "short"
                           << ""
                           << "Кто?"
                           << "никто+|Никто+" << 1;
    QTest::newRow("short, weights") << QByteArray("Кто? {=никто =%50%некто =%0%кто}") << "short"
                                    << ""
                                    << "Кто?"
                                    << "никто+|некто+|кто-" << 1;
    QTest::newRow("short without =") << QByteArray("Столица? {Москва}") << "short"
                                     << ""
                                     << "Столица?"
                                     << "Москва+" << 1;
    QTest::newRow("numerical") << QByteArray("Пи? {#3.14:0.01}") << "numerical"
                               << ""
                               << "Пи?"
                               << "3.14:0.01+" << 1;
    QTest::newRow("matching") << QByteArray("Пары {=кот -> мяу =пёс -> гав}") << "skipped"
                              << ""
                              << "Пары"
                              << "" << 0;
    QTest::newRow("matching, arrows unspaced") << QByteArray("Пары {=a->b =c->d}") << "skipped"
                                               << ""
                                               << "Пары"
                                               << "" << 0;
    QTest::newRow("essay") << QByteArray("::Эссе:: Расскажите о себе. {}") << "skipped"
                           << "Эссе"
                           << "Расскажите о себе."
                           << "" << 0;
    QTest::newRow("essay with general feedback")
        << QByteArray("Расскажите. {####Спасибо}") << "skipped"
        << ""
        << "Расскажите."
        << "" << 0;
    QTest::newRow("missing word") << QByteArray("Мама {=мыла ~пила} раму.") << "single"
                                  << ""
                                  << "Мама _____ раму."
                                  << "мыла+|пила-" << 1;
    QTest::newRow("missing word, short answer, full stop only")
        << QByteArray("Столица Франции {=Париж}.") << "short"
        << ""
        << "Столица Франции _____."
        << "Париж+" << 1;
    QTest::newRow("blank first") << QByteArray("{~кот =пес} лает.") << "single"
                                 << ""
                                 << "_____ лает."
                                 << "кот-|пес+" << 1;
    QTest::newRow("description") << QByteArray("::Введение:: Далее вопросы по теме 1.") << "skipped"
                                 << "Введение"
                                 << "Далее вопросы по теме 1."
                                 << "" << 0;
    QTest::newRow("colon in text") << QByteArray("Время: 5 минут. Итог? {T}") << "truefalse"
                                   << ""
                                   << "Время: 5 минут. Итог?"
                                   << "Верно+|Неверно-" << 1;
    QTest::newRow("double colon inside text")
        << QByteArray("::Т:: Оператор :: в C++? {=область ~ничего}") << "single"
        << "Т"
        << "Оператор :: в C++?"
        << "область+|ничего-" << 1;
    QTest::newRow("escapes in text")
        << QByteArray("::a\\:b:: 1 \\= 1, \\{x\\} \\~ \\# \\\\ \\n конец {T}") << "truefalse"
        << "a:b"
        << "1 = 1, {x} ~ # \\ \n конец"
        << "Верно+|Неверно-" << 1;
    QTest::newRow("escapes in answers")
        << QByteArray("Что? {=a\\=b ~c\\~d ~e\\#f ~g\\{h\\} ~i\\:j}") << "single"
        << ""
        << "Что?"
        << "a=b+|c~d-|e#f-|g{h}-|i:j-" << 1;
    QTest::newRow("unknown escape kept") << QByteArray("Путь C:\\temp\\x? {T}") << "truefalse"
                                         << ""
                                         << "Путь C:\\temp\\x?"
                                         << "Верно+|Неверно-" << 1;
    QTest::newRow("comment inside")
        << QByteArray("// до\nВопрос?\n// внутри\n{=да ~нет}") << "single"
        << ""
        << "Вопрос?"
        << "да+|нет-" << 1;
    QTest::newRow("category line before")
        << QByteArray("$CATEGORY: $course$/Тема\n::В:: Да? {T}") << "truefalse"
        << "В"
        << "Да?"
        << "Верно+|Неверно-" << 1;
    QTest::newRow("text before first marker") << QByteArray("Что? {лишнее ~a =b}") << "single"
                                              << ""
                                              << "Что?"
                                              << "лишнее-|a-|b+" << 1;
}

void TestGiftReader::kinds()
{
    QFETCH(QByteArray, gift);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(int, points);
    const course::GiftFile file = course::readGift(gift);
    const Question &q = only(file);
    QCOMPARE(course::kindName(q.kind), kind);
    QCOMPARE(q.title, title);
    QCOMPARE(q.text, text);
    if (q.kind == Kind::Numerical) {
        QCOMPARE(QStringLiteral("%1:%2%3")
                     .arg(q.options.front().value)
                     .arg(q.options.front().tolerance)
                     .arg(q.options.front().right() ? "+" : "-"),
                 options);
    } else {
        QCOMPARE(optionsOf(q), options);
    }
    QCOMPARE(q.points(), points);
    QVERIFY(!file.cp1251);
}

void TestGiftReader::formats_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("optionFormat");
    QTest::addColumn<QString>("option");

    QTest::newRow("none") << QByteArray("Да? {=да ~нет}") << TextFormat::Plain << "Да?"
                          << TextFormat::Plain << "да";
    QTest::newRow("html, answers follow")
        << QByteArray("::T::[html]<b>Да</b>? {=<i>да</i> ~нет}") << TextFormat::Html << "<b>Да</b>?"
        << TextFormat::Html << "<i>да</i>";
    QTest::newRow("markdown") << QByteArray("[markdown]**Да**? {=да ~нет}") << TextFormat::Markdown
                              << "**Да**?" << TextFormat::Markdown << "да";
    QTest::newRow("plain") << QByteArray("[plain]<b> {=да ~нет}") << TextFormat::Plain << "<b>"
                           << TextFormat::Plain << "да";
    QTest::newRow("moodle reads as plain")
        << QByteArray("[moodle]Да? {=да ~нет}") << TextFormat::Plain << "Да?" << TextFormat::Plain
        << "да";
    QTest::newRow("mark in upper case")
        << QByteArray("[HTML]<p>Да</p> {=да ~нет}") << TextFormat::Html << "<p>Да</p>"
        << TextFormat::Html << "да";
    QTest::newRow("answer's own mark") << QByteArray("[html]Да? {=[plain]<да> ~нет}")
                                       << TextFormat::Html << "Да?" << TextFormat::Plain << "<да>";
    QTest::newRow("answer's mark after weight")
        << QByteArray("Да? {~%100%[html]<b>a</b> ~b}") << TextFormat::Plain << "Да?"
        << TextFormat::Html << "<b>a</b>";
    QTest::newRow("other brackets are text")
        << QByteArray("[1] Да? {=да ~нет}") << TextFormat::Plain << "[1] Да?" << TextFormat::Plain
        << "да";
}

void TestGiftReader::formats()
{
    QFETCH(QByteArray, gift);
    QFETCH(TextFormat, format);
    QFETCH(QString, text);
    QFETCH(TextFormat, optionFormat);
    QFETCH(QString, option);
    const course::GiftFile file = course::readGift(gift);
    const Question &q = only(file);
    QCOMPARE(q.format, format);
    QCOMPARE(q.text, text);
    QCOMPARE(q.options.front().format, optionFormat);
    QCOMPARE(q.options.front().text, option);
}

void TestGiftReader::numbers_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QList<double>>("expected"); // value, tolerance, weight for each answer

    QTest::newRow("exact") << QByteArray("Год? {#1822}") << QList<double>{1822, 0, 100};
    QTest::newRow("tolerance") << QByteArray("Пи? {#3.14:0.01}") << QList<double>{3.14, 0.01, 100};
    QTest::newRow("decimal comma")
        << QByteArray("Пи? {#3,14:0,01}") << QList<double>{3.14, 0.01, 100};
    QTest::newRow("range") << QByteArray("От 1 до 2? {#1..2}") << QList<double>{1.5, 0.5, 100};
    QTest::newRow("range, commas")
        << QByteArray("Около? {#1,5..2,5}") << QList<double>{2, 0.5, 100};
    QTest::newRow("range, negative")
        << QByteArray("Мороз? {#-20..-10}") << QList<double>{-15, 5, 100};
    QTest::newRow("range, reversed") << QByteArray("Что? {#2..1}") << QList<double>{1.5, 0.5, 100};
    QTest::newRow("negative tolerance") << QByteArray("Что? {#5:-1}") << QList<double>{5, 1, 100};
    QTest::newRow("several, weighted")
        << QByteArray("Сколько? {#=5 =%50%6}") << QList<double>{5, 0, 100, 6, 0, 50};
    QTest::newRow("several, on lines, feedback")
        << QByteArray("Год? {#\n    =1822:0 #Верно\n    =%50%1822:2 #Почти\n}")
        << QList<double>{1822, 0, 100, 1822, 2, 50};
    QTest::newRow("exponent") << QByteArray("Заряд? {#1.6e-19:1e-20}")
                              << QList<double>{1.6e-19, 1e-20, 100};
}

void TestGiftReader::numbers()
{
    QFETCH(QByteArray, gift);
    QFETCH(QList<double>, expected);
    const course::GiftFile file = course::readGift(gift);
    const Question &q = only(file);
    QCOMPARE(q.kind, Kind::Numerical);
    QCOMPARE(q.options.size(), std::size_t(expected.size() / 3));
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        QCOMPARE(q.options[i].value, expected[int(3 * i)]);
        QCOMPARE(q.options[i].tolerance, expected[int(3 * i + 1)]);
        QCOMPARE(q.options[i].weight, expected[int(3 * i + 2)]);
    }
}

void TestGiftReader::feedback_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QStringList>("feedback"); // each option's, then the general one

    QTest::newRow("choices") << QByteArray("Что? {=да#Верно! ~нет # Подумайте ~может}")
                             << QStringList{"Верно!", "Подумайте", "", ""};
    QTest::newRow("general") << QByteArray("Что? {=да ~нет ####Смотрите урок 2.}")
                             << QStringList{"", "", "Смотрите урок 2."};
    QTest::newRow("general after answer feedback")
        << QByteArray("Что? {=да#хорошо ~нет#плохо####Урок 2}")
        << QStringList{"хорошо", "плохо", "Урок 2"};
    QTest::newRow("general on its own line")
        << QByteArray("Что? {\n=да\n~нет\n####Урок 2\n}") << QStringList{"", "", "Урок 2"};
    QTest::newRow("feedback over lines")
        << QByteArray("Что? {\n=да #Верно,\n   и вот почему.\n~нет}")
        << QStringList{"Верно,\n   и вот почему.", "", ""};
    QTest::newRow("feedback with a format mark")
        << QByteArray("Что? {=да#[html]<b>Да</b> ~нет}") << QStringList{"<b>Да</b>", "", ""};
    QTest::newRow("escaped hash is no feedback")
        << QByteArray("Что? {=C\\# ~Java}") << QStringList{"", "", ""};
    QTest::newRow("true: wrong, then right")
        << QByteArray("Земля плоская? {F#Нет, круглая.#Правильно.####Урок 1}")
        << QStringList{"Нет, круглая.", "Правильно.", "Урок 1"};
    QTest::newRow("true: right option gets the second")
        << QByteArray("Земля круглая? {TRUE#Подумайте.#Да.}")
        << QStringList{"Да.", "Подумайте.", ""};
    QTest::newRow("true: one feedback is for the wrong answer")
        << QByteArray("Земля круглая? {T#Подумайте.}") << QStringList{"", "Подумайте.", ""};
    QTest::newRow("true: feedback holding a hash")
        << QByteArray("Да? {T#нет#да, и #1}") << QStringList{"да, и #1", "нет", ""};
    QTest::newRow("short") << QByteArray("Кто? {=никто#Да =%0%кто#Нет}")
                           << QStringList{"Да", "Нет", ""};
    QTest::newRow("numerical, any other number")
        << QByteArray("Сколько? {#3:2~#Совсем не так}") << QStringList{"", "Совсем не так", ""};
    QTest::newRow("empty feedback") << QByteArray("Кто? {=%100%Moodler#}") << QStringList{"", ""};
}

void TestGiftReader::feedback()
{
    QFETCH(QByteArray, gift);
    QFETCH(QStringList, feedback);
    const course::GiftFile file = course::readGift(gift);
    const Question &q = only(file);
    QStringList actual;
    for (const course::Option &o : q.options)
        actual << o.feedback;
    actual << q.generalFeedback;
    QCOMPARE(actual, feedback);
}

void TestGiftReader::encodings_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<bool>("cp1251");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("lastText");

    const QString text = QStringLiteral("// тест\n::1:: Ёлка? {T}\n\nЧто? {=да ~нет}\n");
    QTest::newRow("utf-8") << text.toUtf8() << false << QList<int>{2, 4} << "Что?";
    QTest::newRow("utf-8 with BOM")
        << "\xEF\xBB\xBF" + text.toUtf8() << false << QList<int>{2, 4} << "Что?";
    QTest::newRow("BOM before a title")
        << QByteArray("\xEF\xBB\xBF::T:: Да? {T}") << false << QList<int>{1} << "Да?";
    QTest::newRow("CR LF") << QString(text).replace("\n", "\r\n").toUtf8() << false
                           << QList<int>{2, 4} << "Что?";
    QTest::newRow("CR LF, blank line with spaces")
        << QByteArray("Да? {T}\r\n \t \r\nНет? {F}\r\n") << false << QList<int>{1, 3} << "Нет?";
    QTest::newRow("CR alone") << QString(text).replace("\n", "\r").toUtf8() << false
                              << QList<int>{2, 4} << "Что?";
    QTest::newRow("CR LF inside a question")
        << QByteArray("Что?\r\n{\r\n=да\r\n~нет\r\n}\r\n\r\nЕщё? {T}") << false << QList<int>{1, 7}
        << "Ещё?";
    QTest::newRow("windows-1251") << cp1251(text) << true << QList<int>{2, 4} << "Что?";
    QTest::newRow("windows-1251, CR LF")
        << cp1251(QString(text).replace("\n", "\r\n")) << true << QList<int>{2, 4} << "Что?";
    QTest::newRow("no line end at the end")
        << QByteArray("Да? {T}\n\nНет? {F}") << false << QList<int>{1, 3} << "Нет?";
    QTest::newRow("many blank lines") << QByteArray("\n\n\nДа? {T}\n\n\n\n\nНет? {F}\n\n\n")
                                      << false << QList<int>{4, 9} << "Нет?";
}

void TestGiftReader::encodings()
{
    QFETCH(QByteArray, gift);
    QFETCH(bool, cp1251);
    QFETCH(QList<int>, lines);
    QFETCH(QString, lastText);
    const course::GiftFile file = course::readGift(gift);
    QCOMPARE(file.cp1251, cp1251);
    QList<int> actual;
    for (const Question &q : file.questions)
        actual << q.line;
    QCOMPARE(actual, lines);
    QCOMPARE(file.questions.back().text, lastText);
    if (file.questions.front().title == u"1")
        QCOMPARE(file.questions.front().text, QStringLiteral("Ёлка?"));
    QCOMPARE(problemsOf(file), QStringList());
}

void TestGiftReader::problems_data()
{
    QTest::addColumn<QByteArray>("gift");
    QTest::addColumn<QStringList>("problems");

    const QString empty = "0!: В тесте нет ни одного вопроса";
    QTest::newRow("clean") << QByteArray("Да? {T}") << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{empty};
    QTest::newRow("only comments and a category")
        << QByteArray("// один\n$CATEGORY: x\n\n// два\n") << QStringList{empty};
    QTest::newRow("unclosed brace") << QByteArray("Да? {T}\n\n::Б:: Что?\n{\n=да\n~нет\n\nНет? {F}")
                                    << QStringList{"4!: Нет закрывающей фигурной скобки «}»"};
    QTest::newRow("stray closing brace")
        << QByteArray("Да? {T}\n\nЧто-то }\nещё")
        << QStringList{"3!: Лишняя закрывающая фигурная скобка «}»"};
    QTest::newRow("closing brace before the opening one")
        << QByteArray("Что\n} это {T}")
        << QStringList{"2!: Лишняя закрывающая фигурная скобка «}»", empty};
    QTest::newRow("no answers") << QByteArray("Что? {=}\n\nДа? {T}")
                                << QStringList{"1!: Нет ни одного ответа"};
    QTest::newRow("no answers, tilde")
        << QByteArray("Что? {~ ~}\n\nДа? {T}") << QStringList{"1!: Нет ни одного ответа"};
    QTest::newRow("no answers, number")
        << QByteArray("Что? {#}\n\nДа? {T}") << QStringList{"1!: Нет ни одного ответа"};
    QTest::newRow("empty answer among others")
        << QByteArray("Что?\n{=да ~ ~нет}") << QStringList{"2: Пустой ответ пропущен"};
    QTest::newRow("not a number") << QByteArray("Да? {T}\n\nСколько? {#пять}")
                                  << QStringList{"3!: Ответ «пять» не число"};
    QTest::newRow("not a number in a range")
        << QByteArray("Сколько? {#1..x}\n\nДа? {T}") << QStringList{"1!: Ответ «1..x» не число"};
    QTest::newRow("no right answer") << QByteArray("Да? {T}\n\nЧто?\n{~a ~b}")
                                     << QStringList{"4!: Нет ни одного верного ответа"};
    QTest::newRow("no right answer, negative weights")
        << QByteArray("Что? {~%-50%a ~%0%b}") << QStringList{"1!: Нет ни одного верного ответа"};
    QTest::newRow("no right short answer")
        << QByteArray("Что? {=%0%a}") << QStringList{"1!: Нет ни одного верного ответа"};
    QTest::newRow("single with two right answers")
        << QByteArray("Что? {=a =b ~c}")
        << QStringList{"1: Несколько верных ответов: засчитывается любой из них"};
    QTest::newRow("skipped kinds")
        << QByteArray("Да? {T}\n\nПары {=a -> b =c -> d}\n\nЭссе {}\n\nМама {=мыла} раму\n\n"
                      "Описание")
        << QStringList{"3: Вопрос пропущен: программа не задаёт вопросы вида «на соответствие»",
                       "5: Вопрос пропущен: программа не задаёт вопросы вида «эссе»",
                       "9: Вопрос пропущен: программа не задаёт вопросы вида «описание без "
                       "ответов»"};
    QTest::newRow("only skipped") << QByteArray("Эссе {}")
                                  << QStringList{
                                         "1: Вопрос пропущен: программа не задаёт вопросы вида "
                                         "«эссе»",
                                         empty};
    QTest::newRow("title not closed") << QByteArray("::Без конца Да? {T}")
                                      << QStringList{"1: Название вопроса не закрыто знаками «::»"};
    QTest::newRow("no question text")
        << QByteArray("::T:: {T}") << QStringList{"1: У вопроса нет текста"};
    QTest::newRow("line after comments") << QByteArray("// a\n// b\nЧто? {~a ~b}")
                                         << QStringList{"3!: Нет ни одного верного ответа"};
}

void TestGiftReader::problems()
{
    QFETCH(QByteArray, gift);
    QFETCH(QStringList, problems);
    QCOMPARE(problemsOf(course::readGift(gift)), problems);
}

void TestGiftReader::survives_data()
{
    QTest::addColumn<QByteArray>("gift");

    QTest::newRow("lone brace") << QByteArray("{");
    QTest::newRow("lone closing brace") << QByteArray("}");
    QTest::newRow("braces only") << QByteArray("{}{}{}}}{{");
    QTest::newRow("backslash at the end") << QByteArray("Что? {=a\\");
    QTest::newRow("colons") << QByteArray("::");
    QTest::newRow("four colons") << QByteArray("::::");
    QTest::newRow("number sign only") << QByteArray("{#");
    QTest::newRow("range without ends") << QByteArray("{#..}");
    QTest::newRow("tolerance without ends") << QByteArray("{#:}");
    QTest::newRow("percent signs") << QByteArray("{~% =%%% ~%%}");
    QTest::newRow("hashes") << QByteArray("{########}");
    QTest::newRow("true with hashes only") << QByteArray("{T###}");
    QTest::newRow("brackets") << QByteArray("[html] {=[ ~]}");
    QTest::newRow("noncharacters")
        << QString(QChar(0xFDD0)).append(QChar(0xFDD5)).toUtf8() + "{=\\= ~a}";
    QTest::newRow("NUL bytes") << QByteArray("Что\0? {=a\0 ~b}", 16);
    QTest::newRow("binary") << QByteArray("\xFF\xFE\x00\x01{\x80}\x9F::", 11);
    QTest::newRow("huge number") << QByteArray("Что? {#1e400:1e400}");
    QTest::newRow("nan") << QByteArray("Что? {#nan:inf}");
    QTest::newRow("a million opening braces") << QByteArray(1 << 20, '{');
    QTest::newRow("a million lines of one question")
        << QByteArray(1 << 20, '\n').replace(QByteArray("\n\n"), QByteArray("~a\n"));
    QTest::newRow("a hundred thousand questions") << QByteArray("Да? {T}\n\n").repeated(100000);
}

void TestGiftReader::survives()
{
    QFETCH(QByteArray, gift);
    const course::GiftFile file = course::readGift(gift);
    const int lines = int(gift.count('\n') + gift.count('\r')) + 1;
    for (const course::Problem &p : file.problems) {
        QVERIFY2(p.line >= 0 && p.line <= lines, qPrintable(p.message));
        QVERIFY(!p.message.isEmpty());
    }
    for (const Question &q : file.questions) {
        QVERIFY(q.line >= 1 && q.line <= lines);
        if (q.kind != Kind::Skipped)
            QVERIFY(!q.options.empty());
        QVERIFY(!q.text.contains(QChar(0xFDD0)));
    }
}

// A file cut anywhere, as a failed copy leaves it, still reads.
void TestGiftReader::survivesEveryTruncation()
{
    const QByteArray full =
        QStringLiteral("$CATEGORY: тема\n// вопрос\n::Т\\:1::[html]<b>Что</b>? {\n"
                       "  =%100%да#верно ~%-50%нет#[plain]нет\n  ####общий\n}\n\n"
                       "Сколько? {#=3,5:0,5 =%50%1..2 ~#мимо}\n\nДа? {TRUE#а#б}\n\n"
                       "Кто? {=никто =%50%*то}\n\nПары {=a -> b}\n\nЭссе {}\n")
            .toUtf8();
    for (qsizetype size = 0; size <= full.size(); ++size) {
        const course::GiftFile file = course::readGift(full.left(size));
        for (const Question &q : file.questions)
            if (q.kind != Kind::Skipped)
                QVERIFY2(!q.options.empty(), qPrintable(QString::number(size)));
    }
}

void TestGiftReader::realFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("blocking");

    // A question whose text goes on after the answers is taken with a blank, as Moodle shows it.
    QTest::newRow("Moodle's examples") << "moodle-examples.gift"
                                       << "single 16, multiple 2, truefalse 5, short 9, "
                                          "numerical 8, skipped 3"
                                       << 0;
    QTest::newRow("Moodle's fixture") << "moodle-questions.gift"
                                      << "single 1, multiple 1, truefalse 3, short 1, "
                                         "numerical 1, skipped 2"
                                      << 0;
    QTest::newRow("Moodle's fixture with a category")
        << "moodle-questions-in-category.gift"
        << "single 1, multiple 0, truefalse 1, short 1, numerical 0, skipped 1" << 0;
    QTest::newRow("HTML answers") << "peg-format-examples.gift"
                                  << "single 1, multiple 0, truefalse 0, short 0, numerical 0, "
                                     "skipped 1"
                                  << 0;
    QTest::newRow("every escape") << "peg-escape-all.gift"
                                  << "single 1, multiple 0, truefalse 0, short 0, numerical 0, "
                                     "skipped 0"
                                  << 0;
}

void TestGiftReader::realFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, counts);
    QFETCH(int, blocking);
    const course::GiftFile file = course::readGift(readData(name));
    QStringList actual;
    for (Kind kind : {Kind::Single, Kind::Multiple, Kind::TrueFalse, Kind::Short, Kind::Numerical,
                      Kind::Skipped}) {
        const auto n = std::count_if(file.questions.begin(), file.questions.end(),
                                     [kind](const Question &q) { return q.kind == kind; });
        actual << QStringLiteral("%1 %2").arg(course::kindName(kind)).arg(n);
    }
    QCOMPARE(actual.join(", "), counts);
    const auto blockingProblems =
        std::count_if(file.problems.begin(), file.problems.end(),
                      [](const course::Problem &p) { return p.blocking; });
    QCOMPARE(int(blockingProblems), blocking);
    QVERIFY(!file.cp1251);
}

void TestGiftReader::realTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");

    QTest::newRow("title over two lines")
        << "moodle-examples.gift" << 20 << 90 << "Kanji Origins"
        << "Japanese characters originally\ncame from what country?"
        << "China+";
    QTest::newRow("escaped equals signs") << "moodle-examples.gift" << 31 << 143 << ""
                                          << "Which answer equals 5?"
                                          << "= 2 + 2-|= 2 + 3+|= 2 + 4-";
    QTest::newRow("escaped controls and a backslash")
        << "moodle-examples.gift" << 32 << 148 << "GIFT Control Characters"
        << "Which of the following is NOT a control character for the GIFT import format?"
        << "~-|=-|#-|{-|}-|\\+";
    QTest::newRow("markdown kept as written") << "moodle-examples.gift" << 24 << 108 << ""
                                              << "Who's buried in **Grant's tomb**?"
                                              << "no one+|nobody+";
    QTest::newRow("weights and formats") << "moodle-questions.gift" << 3 << 22 << "colours"
                                         << "What's between orange and green in the spectrum?"
                                         << "yellow+|red-|off-beige+|blue-";
    QTest::newRow("wildcard answer") << "moodle-questions.gift" << 5 << 34 << "Shortanswer"
                                     << "Which is the best animal?"
                                     << "Frog+|Cat+|*-";
    QTest::newRow("escaped HTML attributes")
        << "moodle-questions-in-category.gift" << 1 << 14 << "Greeting"
        << "<a href=\"http://demo.moodle.net/file.php/5/media/bonjour.mp3\">Listen to this "
           "greeting:</a><br /><br />What language is being spoken?"
        << "English-|French+|German-|Spanish-";
    QTest::newRow("a lone backslash")
        << "peg-escape-all.gift" << 0 << 1 << "GIFT Control Characters"
        << "Which of the following is NOT a control character for "
           "the GIFT import format?"
        << "~-|=-|#-|{-|}-|:-|\\+";
}

void TestGiftReader::realTexts()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, line);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, options);
    const course::GiftFile file = course::readGift(readData(name));
    QVERIFY(std::size_t(index) < file.questions.size());
    const Question &q = file.questions[std::size_t(index)];
    QCOMPARE(q.line, line);
    QCOMPARE(q.title, title);
    QCOMPARE(q.text, text);
    QCOMPARE(optionsOf(q), options);
}

QTEST_GUILESS_MAIN(TestGiftReader)
#include "tst_gift_reader.moc"
