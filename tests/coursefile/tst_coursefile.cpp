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
    // The test's settings: what they say and what is wrong with them.
    void testSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("read"); // answers shuffle questions marks
        QTest::newRow("none") << QByteArray() << QStringList() << "0 0 0 ";
        QTest::newRow("all") << QByteArray("show_answers = true\nshuffle_answers = true\n"
                                           "questions = 20\n[marks]\n5 = 85\n4 = 65\n3 = 40\n")
                             << QStringList() << "1 1 20 5:85,4:65,3:40,";
        QTest::newRow("marks in the teacher's order, not the keys'")
            << QByteArray("[marks]\n\"отлично\" = 90\n\"хорошо\" = 70.5\n") << QStringList()
            << "0 0 0 отлично:90,хорошо:70,5,";
        QTest::newRow("flags not boolean")
            << QByteArray("show_answers = \"да\"\nshuffle_answers = 1\n")
            << QStringList{"files/course.toml:2: Значение «show_answers» должно быть true или "
                           "false [!]",
                           "files/course.toml:3: Значение «shuffle_answers» должно быть true или "
                           "false [!]"}
            << "0 0 0 ";
        QTest::newRow("questions zero")
            << QByteArray("questions = 0\n")
            << QStringList{"files/course.toml:2: Значение «questions» должно быть целым числом не "
                           "меньше 1 (сколько вопросов задавать за попытку) [!]"}
            << "0 0 0 ";
        QTest::newRow("questions a fraction")
            << QByteArray("questions = 2.5\n")
            << QStringList{"files/course.toml:2: Значение «questions» должно быть целым числом не "
                           "меньше 1 (сколько вопросов задавать за попытку) [!]"}
            << "0 0 0 ";
        QTest::newRow("marks not a table")
            << QByteArray("marks = 5\n")
            << QStringList{"files/course.toml:2: Оценки записываются разделом [marks], по строке "
                           "на оценку: 5 = 85 [!]"}
            << "0 0 0 ";
        QTest::newRow("mark over 100")
            << QByteArray("[marks]\n5 = 101\n4 = 65\n")
            << QStringList{"files/course.toml:3: Порог оценки «5» должен быть числом от 0 до 100 "
                           "(процент баллов) [!]"}
            << "0 0 0 4:65,";
        QTest::newRow("mark below 0")
            << QByteArray("[marks]\n3 = -1\n")
            << QStringList{"files/course.toml:3: Порог оценки «3» должен быть числом от 0 до 100 "
                           "(процент баллов) [!]"}
            << "0 0 0 ";
        QTest::newRow("mark not a number")
            << QByteArray("[marks]\n5 = \"85\"\n")
            << QStringList{"files/course.toml:3: Порог оценки «5» должен быть числом от 0 до 100 "
                           "(процент баллов) [!]"}
            << "0 0 0 ";
        QTest::newRow("marks rising")
            << QByteArray("[marks]\n3 = 40\n4 = 65\n5 = 65\n")
            << QStringList{"files/course.toml:4: Оценки идут от высшей к низшей: порог оценки «4» "
                           "(65) должен быть ниже порога оценки «3» (40) [!]",
                           "files/course.toml:5: Оценки идут от высшей к низшей: порог оценки «5» "
                           "(65) должен быть ниже порога оценки «4» (65) [!]"}
            << "0 0 0 3:40,4:65,5:65,";
        QTest::newRow("bounds 100 and 0")
            << QByteArray("[marks]\n5 = 100\n2 = 0\n") << QStringList() << "0 0 0 5:100,2:0,";
        QTest::newRow("no marks")
            << QByteArray("[marks]\n")
            << QStringList{"files/course.toml:2: В разделе [marks] нет ни одной оценки: оценка не "
                           "ставится"}
            << "0 0 0 ";
    }
    void testSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, problems);
        QFETCH(QString, read);
        // The settings from line 2; the lessons' table array may follow [marks].
        const CourseLoad load = parseCourse("title = \"Т\"\n" + settings +
                                                "[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n",
                                            QStringLiteral("files"));
        QCOMPARE(formatted(load.problems), problems);
        const TestSettings &t = load.course.testSettings;
        QString marks;
        for (const Mark &m : t.marks)
            marks += m.name + u':' + decimalText(m.percent) + u',';
        QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                     .arg(int(t.showAnswers))
                     .arg(int(t.shuffleAnswers))
                     .arg(t.questions)
                     .arg(marks),
                 read);
    }

    void courseFileProblems()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, problems);
        QCOMPARE(formatted(parseCourse(text, QStringLiteral("files")).problems), problems);
    }

    // The results folder: any folder, a share included, one relative to the course folder
    // (which holds "files") resolved from it; a value that names no folder is an error.
    void resultsFolder_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("folder"); // empty when refused
        QTest::newRow("relative") << QByteArray("\"journal/8v\"") << "journal/8v";
        QTest::newRow("relative, backslashes") << QByteArray("'journal\\8v'") << "journal/8v";
        QTest::newRow("up from the course") << QByteArray("\"../journal\"") << "../journal";
        QTest::newRow("absolute") << QByteArray("\"/srv/journal\"") << "/srv/journal";
        QTest::newRow("share") << QByteArray("\"//server/journal/8v\"") << "//server/journal/8v";
        QTest::newRow("share, backslashes")
            << QByteArray("'\\\\server\\journal'") << "//server/journal";
        QTest::newRow("Cyrillic") << QByteArray("\"Журнал/8В\"") << "Журнал/8В";
        QTest::newRow("empty") << QByteArray("\"\"") << "";
        QTest::newRow("spaces only") << QByteArray("\"   \"") << "";
        QTest::newRow("not a string") << QByteArray("8") << "";
        QTest::newRow("web address") << QByteArray("\"https://example.org/j\"") << "";
        QTest::newRow("colon inside") << QByteArray("\"D:/a:b\"") << "";
        QTest::newRow("control character") << QByteArray("\"a\\u0001b\"") << "";
        QTest::newRow("wildcard") << QByteArray("\"journal/*\"") << "";
        QTest::newRow("spaces around") << QByteArray("\" journal \"") << "";
    }
    void resultsFolder()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, folder);
        const CourseLoad load =
            parseCourse("results = " + value + "\n" + oneLesson("a.rtf"), QStringLiteral("files"));
        QCOMPARE(load.course.results, folder);
        QCOMPARE(load.usable(), !folder.isEmpty());
        if (folder.isEmpty())
            QVERIFY2(formatted(load.problems)
                         .value(0)
                         .startsWith(QStringLiteral("files/course.toml:1: ")),
                     qPrintable(formatted(load.problems).join(u'\n')));
    }

    void resultsFolderIsOptional()
    {
        QVERIFY(parseCourse(oneLesson("a.rtf"), QStringLiteral("files")).course.results.isEmpty());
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

    // The checker over whole folders: what it prints and whether the course can be used.
    void checker_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("usable");
        const QByteArray lesson = fixture::rtf(QStringLiteral("Урок"));
        QTest::newRow("good")
            << Files{{"course.toml", kTwoLessons}, {"intro.rtf", lesson}, {"2.rtf", lesson}}
            << QStringList{"Курс готов к работе (уроков: 2, вопросов в тесте: 0, ошибок: 0, "
                           "замечаний: 0)"}
            << true;
        QTest::newRow("missing lesson")
            << Files{{"course.toml", kTwoLessons}, {"2.rtf", lesson}}
            << QStringList{"files/course.toml:4: Нет файла урока «intro.rtf»: урок покажет "
                           "«Отсутствуют необходимые файлы»",
                           "Курс готов к работе (уроков: 2, вопросов в тесте: 0, ошибок: 0, "
                           "замечаний: 1)"}
            << true;
        QTest::newRow("lesson is a folder")
            << Files{{"course.toml", oneLesson("part")}, {"part/a.rtf", lesson}}
            << QStringList{"files/course.toml:2: Файл урока «part» не читается",
                           "Курс готов к работе (уроков: 1, вопросов в тесте: 0, ошибок: 0, "
                           "замечаний: 1)"}
            << true;
        QTest::newRow("link out of the folder")
            << Files{{"course.toml", oneLesson("a.rtf")},
                     {"a.rtf", "->secret.rtf"},
                     {"../secret.rtf", lesson}}
            << QStringList{"files/course.toml:2: Файл урока «a.rtf» — ссылка на файл вне "
                           "папки files [!]",
                           "Курс нельзя открыть, пока не исправлены ошибки (уроков: 1, "
                           "вопросов в тесте: 0, ошибок: 1, замечаний: 0)"}
            << false;
        QTest::newRow("link inside the folder")
            << Files{{"course.toml", oneLesson("a.rtf")},
                     {"a.rtf", "->files/real/a.rtf"},
                     {"real/a.rtf", lesson}}
            << QStringList{"Курс готов к работе (уроков: 1, вопросов в тесте: 0, ошибок: 0, "
                           "замечаний: 0)"}
            << true;
        QTest::newRow("missing test")
            << Files{{"course.toml", "test = \"t.gift\"\n" + oneLesson("a.rtf")}, {"a.rtf", lesson}}
            << QStringList{"files/course.toml:1: Нет файла теста «t.gift» [!]",
                           "Курс нельзя открыть, пока не исправлены ошибки (уроков: 1, "
                           "вопросов в тесте: 0, ошибок: 1, замечаний: 0)"}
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
                           "Курс нельзя открыть, пока не исправлены ошибки (уроков: 1, вопросов в "
                           "тесте: 3, ошибок: 2, замечаний: 2)"}
            << false;
        QTest::newRow("test in Windows-1251")
            << Files{{"course.toml", withTest}, {"a.rtf", lesson}, {"t.gift", "\xc4\xe0? {T}\n"}}
            << QStringList{"files/t.gift: Файл записан не в UTF-8; прочитан как Windows-1251 "
                           "(кириллица Блокнота)",
                           "Курс готов к работе (уроков: 1, вопросов в тесте: 1, ошибок: 0, "
                           "замечаний: 1)"}
            << true;
        QTest::newRow("empty test")
            << Files{{"course.toml", withTest}, {"a.rtf", lesson}, {"t.gift", "// пусто\n"}}
            << QStringList{"files/t.gift: В тесте нет ни одного вопроса [!]",
                           "Курс нельзя открыть, пока не исправлены ошибки (уроков: 1, вопросов в "
                           "тесте: 0, ошибок: 1, замечаний: 0)"}
            << false;
        QTest::newRow("test link out of the folder")
            << Files{{"course.toml", withTest},
                     {"a.rtf", lesson},
                     {"t.gift", "->t.gift"},
                     {"../t.gift", "Да? {T}\n"}}
            << QStringList{"files/course.toml:1: Файл теста «t.gift» — ссылка на файл вне папки "
                           "files [!]",
                           "Курс нельзя открыть, пока не исправлены ошибки (уроков: 1, вопросов в "
                           "тесте: 0, ошибок: 1, замечаний: 0)"}
            << false;
        const QByteArray drawing = "questions = 5\ntest = \"t.gift\"\n" + oneLesson("a.rtf");
        QTest::newRow("more questions drawn than there are")
            << Files{{"course.toml", drawing}, {"a.rtf", lesson}, {"t.gift", "Да? {T}\n"}}
            << QStringList{"files/course.toml:1: «questions = 5», а в тесте вопросов, которые "
                           "программа задаёт: 1; каждая попытка задаст их все",
                           "Курс готов к работе (уроков: 1, вопросов в тесте: 1, ошибок: 0, "
                           "замечаний: 1)"}
            << true;
        QTest::newRow("pictures of Moodle's questions")
            << Files{{"course.toml", withTest},
                     {"a.rtf", lesson},
                     {"pictures/here.png", "png"},
                     {"../outside.png", "png"},
                     {"out.png", "->outside.png"},
                     {"t.gift", "[html]<img src=\"@@PLUGINFILE@@/here.png\"> {T}\n\n"
                                "[html]<img src=\"@@PLUGINFILE@@/gone.png\"> {T}\n\n"
                                "Да? {=a#<img src\\=\"@@PLUGINFILE@@/out.png\"> ~b}\n"}}
            << QStringList{"files/t.gift:3: Нет рисунка «gone.png» в папке files: вопрос покажет "
                           "вместо него его подпись",
                           "files/t.gift:5: Нет рисунка «out.png» в папке files: вопрос покажет "
                           "вместо него его подпись",
                           "Курс готов к работе (уроков: 1, вопросов в тесте: 3, ошибок: 0, "
                           "замечаний: 2)"}
            << true;
        QTest::newRow("no course file")
            << Files{{QStringLiteral("a.rtf"), lesson}}
            << QStringList{"files/course.toml: Нет файла описания курса: программа покажет "
                           "встроенный курс [!]",
                           "Курс нельзя открыть, пока не исправлены ошибки (уроков: 0, "
                           "вопросов в тесте: 0, ошибок: 1, замечаний: 0)"}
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
