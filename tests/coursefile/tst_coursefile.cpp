#include "common/Fixtures.h"
#include "coursefile/CourseCheck.h"
#include "coursefile/CourseFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace course;

using Files = QMap<QString, QByteArray>;

namespace {
const QByteArray kTwoLessons = "title = \"Курс\"\n"
                               "author = \"И. И. Петрова\"\n"
                               "\n"
                               "[[lesson]]\n"
                               "caption = \"Введение\"\n"
                               "file = \"intro.rtf\"\n"
                               "\n"
                               "[[lesson]]\n"
                               "caption = \"Второй\"\n"
                               "file = \"2.rtf\"\n";

QStringList formatted(const std::vector<FileProblem> &problems)
{
    QStringList lines;
    for (const FileProblem &p : problems)
        lines << formatProblem(p) + (p.blocking ? QStringLiteral(" [!]") : QString());
    return lines;
}

QByteArray oneLesson(const QByteArray &lessonFile)
{
    return "title = \"Т\"\n[[lesson]]\ncaption = \"У\"\nfile = \"" + lessonFile + "\"\n";
}

using fixture::CourseFolder;
} // namespace

class CourseFileTest : public QObject
{
    Q_OBJECT
private slots:
    void readsTheCourse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("LF") << kTwoLessons;
        QTest::newRow("CR LF") << QByteArray(kTwoLessons).replace("\n", "\r\n");
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + kTwoLessons;
        QTest::newRow("mark and CR LF")
            << "\xEF\xBB\xBF" + QByteArray(kTwoLessons).replace("\n", "\r\n");
    }
    void readsTheCourse()
    {
        QFETCH(QByteArray, text);
        const CourseLoad load = parseCourse(text, QStringLiteral("files"));
        QCOMPARE(formatted(load.problems), QStringList());
        QCOMPARE(load.course.title, QStringLiteral("Курс"));
        QCOMPARE(load.course.author, QStringLiteral("И. И. Петрова"));
        QCOMPARE(load.course.lessons.size(), size_t(2));
        QCOMPARE(load.course.lessons[0].caption, QStringLiteral("Введение"));
        QCOMPARE(load.course.lessons[0].path, QStringLiteral("files/intro.rtf"));
        QCOMPARE(load.course.lessons[0].line, 4);
        QCOMPARE(load.course.lessons[1].path, QStringLiteral("files/2.rtf"));
        QCOMPARE(load.course.lessons[1].line, 8);
        QVERIFY(load.course.testPath.isEmpty());
        QVERIFY(load.usable());
    }

    void lessonPaths_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("path"); // empty when refused
        QTest::newRow("plain") << QByteArray("a.rtf") << "files/a.rtf";
        QTest::newRow("subfolder") << QByteArray("part/a.rtf") << "files/part/a.rtf";
        QTest::newRow("backslashes") << QByteArray("part\\\\a.rtf") << "files/part/a.rtf";
        QTest::newRow("dot") << QByteArray("./a.rtf") << "files/a.rtf";
        QTest::newRow("up") << QByteArray("../a.rtf") << "";
        QTest::newRow("up inside") << QByteArray("part/../../a.rtf") << "";
        QTest::newRow("up with backslash") << QByteArray("..\\\\a.rtf") << "";
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << "";
        QTest::newRow("drive") << QByteArray("C:\\\\lessons\\\\a.rtf") << "";
        QTest::newRow("drive relative") << QByteArray("C:a.rtf") << "";
        QTest::newRow("root of drive") << QByteArray("\\\\a.rtf") << "";
    }
    void lessonPaths()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, path);
        const CourseLoad load = parseCourse(oneLesson(file), QStringLiteral("files"));
        QCOMPARE(load.course.lessons.size(), size_t(1));
        QCOMPARE(load.course.lessons[0].path, path);
        QCOMPARE(load.usable(), !path.isEmpty());
        if (path.isEmpty())
            QVERIFY2(formatted(load.problems)
                         .value(0)
                         .startsWith(QStringLiteral("files/course.toml:4: Файл «")),
                     qPrintable(formatted(load.problems).join(u'\n')));
    }

    // Every problem of the course file itself, with its line; blocking ones marked [!].
    void courseFileProblems_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("unknown keys are only noted")
            << QByteArray(
                   "title = \"Т\"\ncolour = 3\n[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n"
                   "icon = 4\n")
            << QStringList{
                   "files/course.toml:2: Неизвестный ключ «colour»: программа его не читает",
                   "files/course.toml:6: Неизвестный ключ «icon» в уроке: программа его не "
                   "читает"};
        QTest::newRow("no title")
            << QByteArray("[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n")
            << QStringList{"files/course.toml:1: Не задан ключ «title» (название курса) [!]"};
        QTest::newRow("title not a string")
            << QByteArray("title = 5\n[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n")
            << QStringList{
                   "files/course.toml:1: Значение «title» должно быть строкой в кавычках [!]"};
        QTest::newRow("no lessons")
            << QByteArray("title = \"Т\"\n")
            << QStringList{"files/course.toml:1: В курсе нет ни одного урока: добавьте "
                           "разделы [[lesson]] [!]"};
        QTest::newRow("lesson without file")
            << QByteArray("title = \"Т\"\n\n[[lesson]]\ncaption = \"У\"\n")
            << QStringList{"files/course.toml:3: Не задан ключ «file» (файл урока) [!]"};
        QTest::newRow("lesson as a plain table")
            << QByteArray("title = \"Т\"\n[lesson]\ncaption = \"У\"\nfile = \"a.rtf\"\n")
            << QStringList{"files/course.toml:2: Уроки записываются разделами [[lesson]] [!]"};
        QTest::newRow("test outside")
            << QByteArray(
                   "title = \"Т\"\ntest = \"../t.gift\"\n[[lesson]]\ncaption = \"У\"\nfile = "
                   "\"a.rtf\"\n")
            << QStringList{"files/course.toml:2: Файл «../t.gift» лежит вне папки files: "
                           "указывайте файлы, которые лежат в ней самой или в её подпапках [!]"};
    }
    void courseFileProblems()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, problems);
        QCOMPARE(formatted(parseCourse(text, QStringLiteral("files")).problems), problems);
    }

    // toml++'s own account of a syntax error, placed at its line and column.
    void badTomlNamesLineAndColumn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("start");
        QTest::newRow("unclosed string") << QByteArray("title = \"Т\"\nauthor = \"П\n")
                                         << "files/course.toml:2: Ошибка записи TOML в столбце ";
        QTest::newRow("missing equals") << QByteArray("title = \"Т\"\n\n\nauthor \"П\"\n")
                                        << "files/course.toml:4: Ошибка записи TOML в столбце 8: ";
        QTest::newRow("not UTF-8") << QByteArray("title = \"\xcf\xf0\xe8\"\n")
                                   << "files/course.toml:1: Ошибка записи TOML в столбце ";
    }
    void badTomlNamesLineAndColumn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, start);
        const QStringList problems = formatted(parseCourse(text, QStringLiteral("files")).problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(start) && problems[0].endsWith(QStringLiteral(" [!]")),
                 qPrintable(problems[0]));
    }

    // The checker over whole folders: what it prints and whether the course can be used. The
    // lines marked [!] are errors, the others remarks: the one classification start-up shares.
    void checker_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("usable");
        const auto counts = [](int lessons, int questions, int errors, int remarks) {
            return QStringLiteral("(уроков: %1, вопросов в тесте: %2, ошибок: %3, замечаний: %4)")
                .arg(lessons)
                .arg(questions)
                .arg(errors)
                .arg(remarks);
        };
        const QString ready = QStringLiteral("Курс готов к работе ");
        const QString opensWithErrors =
            QStringLiteral("В курсе есть ошибки: при запуске программа покажет их этим же списком "
                           "и откроет то, что в курсе работает ");
        const QString closed = QStringLiteral("Курс нельзя открыть, пока не исправлены ошибки: при "
                                              "запуске программа покажет этот же список ");
        const QString notice = QStringLiteral("; урок покажет «Отсутствуют необходимые файлы» [!]");
        const QString outside = QStringLiteral("ведёт вне папки курса: указывайте файлы, которые "
                                               "лежат в ней самой или в её подпапках");
        const QByteArray lesson = fixture::rtf(QStringLiteral("Урок"));
        QTest::newRow("good")
            << Files{{"course.toml", kTwoLessons}, {"intro.rtf", lesson}, {"2.rtf", lesson}}
            << QStringList{ready + counts(2, 0, 0, 0)} << true;
        QTest::newRow("missing lesson, at its file line")
            << Files{{"course.toml", kTwoLessons}, {"2.rtf", lesson}}
            << QStringList{"files/course.toml:6: Нет файла урока «intro.rtf»" + notice,
                           opensWithErrors + counts(2, 0, 1, 0)}
            << false;
        QTest::newRow("lesson is a folder")
            << Files{{"course.toml", oneLesson("part")}, {"part/a.rtf", lesson}}
            << QStringList{"files/course.toml:4: Файл урока «part» — не обычный файл (папка, канал "
                           "или устройство): программа его не открывает" +
                               notice,
                           opensWithErrors + counts(1, 0, 1, 0)}
            << false;
        QTest::newRow("link out of the folder")
            << Files{{"course.toml", oneLesson("a.rtf")},
                     {"a.rtf", "->secret.rtf"},
                     {"../secret.rtf", lesson}}
            << QStringList{"files/course.toml:4: Файл урока «a.rtf» " + outside + notice,
                           opensWithErrors + counts(1, 0, 1, 0)}
            << false;
        QTest::newRow("link inside the folder")
            << Files{{"course.toml", oneLesson("a.rtf")},
                     {"a.rtf", "->files/real/a.rtf"},
                     {"real/a.rtf", lesson}}
            << QStringList{ready + counts(1, 0, 0, 0)} << true;
        QTest::newRow("missing test")
            << Files{{"course.toml", "test = \"t.gift\"\n" + oneLesson("a.rtf")}, {"a.rtf", lesson}}
            << QStringList{"files/course.toml:1: Нет файла теста «t.gift» [!]",
                           opensWithErrors + counts(1, 0, 1, 0)}
            << false;
        const QByteArray withTest = "test = \"t.gift\"\n" + oneLesson("a.rtf");
        QTest::newRow("test with problems")
            << Files{{"course.toml", withTest},
                     {"a.rtf", lesson},
                     {"t.gift", "Да? {T}\n\nСопоставьте {=a -> 1 =b -> 2 =c -> 3}\n\nНет "
                                "верного {~a ~b}\n\nДва верных {=a =b ~c}\n\nНе закрыта {=a ~b\n"}}
            << QStringList{"files/t.gift:3: Вопрос пропущен: программа не задаёт вопросы вида «на "
                           "соответствие»",
                           "files/t.gift:5: Нет ни одного верного ответа [!]",
                           "files/t.gift:7: Несколько верных ответов: засчитывается любой из них",
                           "files/t.gift:9: Нет закрывающей фигурной скобки «}» [!]",
                           opensWithErrors + counts(1, 2, 2, 2)}
            << false;
        QTest::newRow("test in Windows-1251")
            << Files{{"course.toml", withTest}, {"a.rtf", lesson}, {"t.gift", "\xc4\xe0? {T}\n"}}
            << QStringList{"files/t.gift: Файл записан не в UTF-8; прочитан как Windows-1251 "
                           "(кириллица Блокнота)",
                           ready + counts(1, 1, 0, 1)}
            << true;
        QTest::newRow("empty test")
            << Files{{"course.toml", withTest}, {"a.rtf", lesson}, {"t.gift", "// пусто\n"}}
            << QStringList{"files/t.gift: В тесте нет ни одного вопроса [!]",
                           opensWithErrors + counts(1, 0, 1, 0)}
            << false;
        QTest::newRow("test link out of the folder")
            << Files{{"course.toml", withTest},
                     {"a.rtf", lesson},
                     {"t.gift", "->t.gift"},
                     {"../t.gift", "Да? {T}\n"}}
            << QStringList{"files/course.toml:1: Файл теста «t.gift» " + outside + " [!]",
                           opensWithErrors + counts(1, 0, 1, 0)}
            << false;
        QTest::newRow("bad TOML")
            << Files{{"course.toml", "title = \"Т\"\nauthor = \"П\n"}}
            << QStringList{"files/course.toml:2: Ошибка записи TOML в столбце 12: строка не "
                           "закрыта: нет закрывающей кавычки до конца строки [!]",
                           closed + counts(0, 0, 1, 0)}
            << false;
        QTest::newRow("unknown key is a remark")
            << Files{{"course.toml", "colour = 1\n" + oneLesson("a.rtf")}, {"a.rtf", lesson}}
            << QStringList{"files/course.toml:1: Неизвестный ключ «colour»: программа его не "
                           "читает",
                           ready + counts(1, 0, 0, 1)}
            << true;
        QTest::newRow("no course file")
            << Files{{QStringLiteral("a.rtf"), lesson}}
            << QStringList{"files/course.toml: Нет файла описания курса: программа покажет "
                           "встроенный курс [!]",
                           closed + counts(0, 0, 1, 0)}
            << false;
    }
    void checker()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, lines);
        QFETCH(bool, usable);
        CourseFolder folder(files);
        const CourseReport report = checkCourse(QStringLiteral("files"));
        QStringList printed = report.lines();
        for (qsizetype i = 0; i + 1 < printed.size(); ++i)
            if (report.problems[size_t(i)].blocking)
                printed[i] += QStringLiteral(" [!]");
        QCOMPARE(printed, lines);
        QCOMPARE(report.usable(), usable);
    }

    void staysInsideFollowsLinks()
    {
        CourseFolder folder(
            {{"in.rtf", "x"}, {"out.rtf", "->outside.rtf"}, {"../outside.rtf", "x"}});
        QVERIFY(staysInside(QStringLiteral("files"), QStringLiteral("files/in.rtf")));
        QVERIFY(!staysInside(QStringLiteral("files"), QStringLiteral("files/out.rtf")));
        QVERIFY(!staysInside(QStringLiteral("files"), QStringLiteral("files/none.rtf")));
        QVERIFY(!staysInside(QStringLiteral("files"), QStringLiteral("outside.rtf")));
    }
};

QTEST_GUILESS_MAIN(CourseFileTest)
#include "tst_coursefile.moc"
