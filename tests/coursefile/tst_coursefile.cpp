#include "common/Fixtures.h"
#include "coursefile/CourseCheck.h"
#include "coursefile/CourseFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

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

// A special file or a huge one in the folder, made by the test itself.
enum class Make
{
    Nothing,
    Pipe,       // a named pipe
    LinkToZero, // a link to /dev/zero
    Sparse,     // a file with a hole, of the size given
};

// The checker's lines for the folder, from a thread of its own: a checker that blocks on a
// file ends the test run with a message instead of hanging it.
QStringList checkedWithin(int seconds)
{
    auto lines = std::make_shared<QStringList>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([lines, done, folder = QDir::current().filePath(QStringLiteral("files"))] {
        *lines = checkCourse(folder).lines();
        *done = true;
    }).detach();
    if (!QTest::qWaitFor([&] { return done->load(); }, seconds * 1000))
        qFatal("the checker did not end within %d s: it blocks on a file", seconds);
    return *lines;
}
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
        QCOMPARE(errorCount(load.problems), 0);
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
        QCOMPARE(errorCount(load.problems) == 0, !path.isEmpty());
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
        QCOMPARE(errorCount(load.problems) == 0, !folder.isEmpty());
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
        QTest::newRow("good") << Files{{"course.toml", kTwoLessons},
                                       {"intro.rtf", lesson},
                                       {"2.rtf", lesson}}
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
        QTest::newRow("link inside the folder") << Files{{"course.toml", oneLesson("a.rtf")},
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
        const QByteArray drawing = "questions = 5\ntest = \"t.gift\"\n" + oneLesson("a.rtf");
        QTest::newRow("more questions drawn than there are")
            << Files{{"course.toml", drawing}, {"a.rtf", lesson}, {"t.gift", "Да? {T}\n"}}
            << QStringList{"files/course.toml:1: «questions = 5», а в тесте вопросов, которые "
                           "программа задаёт: 1; каждая попытка задаст их все",
                           ready + counts(1, 1, 0, 1)}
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
                           ready + counts(1, 3, 0, 2)}
            << true;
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

    // Folders made to defeat the program: each gets its message, at once.
    void hostileFolders_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("special"); // the file made specially
        QTest::addColumn<int>("make");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected"); // a part of the checker's first line
        const QByteArray lesson = fixture::rtf(QStringLiteral("Урок"));
        const QByteArray withTest = "test = \"t.gift\"\n" + oneLesson("a.rtf");
        const QString notRegular =
            QStringLiteral("— не обычный файл (папка, канал или устройство): программа его не "
                           "открывает");
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        row("course.toml a pipe") << Files{} << "course.toml" << int(Make::Pipe) << qint64(0)
                                  << "files/course.toml: Файл описания курса «course.toml» " +
                                         notRegular;
        row("course.toml a link to a device")
            << Files{} << "course.toml" << int(Make::LinkToZero) << qint64(0)
            << "files/course.toml: Файл описания курса «course.toml» ведёт вне папки курса";
        row("course.toml a link out")
            << Files{{"course.toml", "->other.toml"}, {"../other.toml", oneLesson("a.rtf")}} << ""
            << int(Make::Nothing) << qint64(0) << "ведёт вне папки курса";
        row("course.toml too large")
            << Files{} << "course.toml" << int(Make::Sparse) << qint64(3 << 20)
            << "files/course.toml: Файл описания курса «course.toml» слишком велик: 3.0 МБ, "
               "программа читает не больше 1.0 МБ";
        row("dotted key of 40,000 parts")
            << Files{{"course.toml", "a" + QByteArray(".a").repeated(40000) + " = 1\n"}} << ""
            << int(Make::Nothing) << qint64(0)
            << "files/course.toml:1: Ошибка записи TOML в столбце 64: Ключ из более чем 32 частей";
        row("table header of 50,000 parts")
            << Files{{"course.toml", "[a" + QByteArray(".a").repeated(50000) + "]\n"}} << ""
            << int(Make::Nothing) << qint64(0) << "Ключ из более чем 32 частей через точку";
        row("arrays nested 100,000 deep")
            << Files{{"course.toml", "a = " + QByteArray("[").repeated(100000) + "\n"}} << ""
            << int(Make::Nothing) << qint64(0) << "Вложенность скобок больше 32";
        row("inline tables nested deep")
            << Files{{"course.toml", "a = " + QByteArray("{b=").repeated(10000) + "\n"}} << ""
            << int(Make::Nothing) << qint64(0) << "Вложенность скобок больше 32";
        row("200,000 lessons") << Files{{"course.toml",
                                         "title = \"Т\"\n" + QByteArray("[[lesson]]\ncaption = "
                                                                        "\"У\"\nfile = \"a.rtf\"\n")
                                                                 .repeated(200000)}}
                               << "" << int(Make::Nothing) << qint64(0) << "слишком велик";
        row("1,500 lessons")
            << Files{{"course.toml",
                      "title = \"Т\"\n" +
                          QByteArray("[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n")
                              .repeated(1500)},
                     {"a.rtf", lesson}}
            << "" << int(Make::Nothing) << qint64(0)
            << "files/course.toml:2: В курсе 1500 уроков: программа показывает не больше 1000, "
               "остальные 500 пропущены";
        row("lesson a pipe") << Files{{"course.toml", oneLesson("a.rtf")}} << "a.rtf"
                             << int(Make::Pipe) << qint64(0)
                             << "files/course.toml:4: Файл урока «a.rtf» " + notRegular;
        row("lesson a link to a device")
            << Files{{"course.toml", oneLesson("a.rtf")}} << "a.rtf" << int(Make::LinkToZero)
            << qint64(0) << "files/course.toml:4: Файл урока «a.rtf» ведёт вне папки курса";
        row("lesson of 1 GiB, sparse")
            << Files{{"course.toml", oneLesson("a.rtf")}} << "a.rtf" << int(Make::Sparse)
            << (qint64(1) << 30)
            << "files/course.toml:4: Файл урока «a.rtf» слишком велик: 1024 МБ, программа читает "
               "не больше 64 МБ";
        row("test a pipe") << Files{{"course.toml", withTest}, {"a.rtf", lesson}} << "t.gift"
                           << int(Make::Pipe) << qint64(0)
                           << "files/course.toml:1: Файл теста «t.gift» " + notRegular;
        row("test too large") << Files{{"course.toml", withTest}, {"a.rtf", lesson}} << "t.gift"
                              << int(Make::Sparse) << (qint64(17) << 20)
                              << "Файл теста «t.gift» слишком велик: 17 МБ, программа читает не "
                                 "больше 16 МБ";
        row("300,000 questions")
            << Files{{"course.toml", withTest},
                     {"a.rtf", lesson},
                     {"t.gift", QByteArray("Да? {T}\n\n").repeated(300000)}}
            << "" << int(Make::Nothing) << qint64(0)
            << "files/t.gift: В тесте больше 5000 вопросов: программа читает первые 5000, "
               "остальные 295000 пропущены";
        row("6,000 questions written with CR LF and comments")
            << Files{{"course.toml", withTest},
                     {"a.rtf", lesson},
                     {"t.gift", QByteArray("// о чём\r\nДа? {T}\r\n\r\n// одни заметки\r\n\r\n")
                                    .repeated(6000)}}
            << "" << int(Make::Nothing) << qint64(0)
            << "files/t.gift: В тесте больше 5000 вопросов: программа читает первые 5000, "
               "остальные 1000 пропущены";
        row("control character in a file name")
            << Files{{"course.toml", oneLesson("a\\u0001b.rtf")}} << "" << int(Make::Nothing)
            << qint64(0)
            << "files/course.toml:4: В значении «file» управляющий символ: «a\\u0001b.rtf»";
    }
    void hostileFolders()
    {
        QFETCH(Files, files);
        QFETCH(QString, special);
        QFETCH(int, make);
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        CourseFolder folder(files);
        const QByteArray path = QFile::encodeName(QStringLiteral("files/") + special);
        switch (Make(make)) {
        case Make::Nothing:
            break;
        case Make::Pipe:
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            break;
        case Make::LinkToZero:
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QString::fromUtf8(path)));
            break;
        case Make::Sparse: {
            QFile file(QString::fromUtf8(path));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{\\rtf1 ") > 0);
            QVERIFY(file.resize(size));
            break;
        }
        }
        const QStringList lines = checkedWithin(60);
        QVERIFY2(lines.size() >= 2 && lines[0].contains(expected), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.last().startsWith(QStringLiteral("Курс нельзя открыть")) ||
                     lines.last().startsWith(QStringLiteral("В курсе есть ошибки")),
                 qPrintable(lines.last()));
        for (const QString &line : lines)
            QVERIFY2(
                std::none_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20; }),
                qPrintable(line));
    }

    // Every class of TOML error the library reports, told in Russian at its line and column.
    void tomlErrorsInRussian_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        row("unclosed string") << QByteArray("title = \"Т\nb = 1\n")
                               << ":1: Ошибка записи TOML в столбце 11: строка не закрыта: нет "
                                  "закрывающей кавычки до конца строки";
        row("unclosed string at the end") << QByteArray("title = \"\"\"Т\n")
                                          << ":1: Ошибка записи TOML в столбце 14: строка не "
                                             "закрыта: нет закрывающих кавычек до конца файла";
        row("control character in a string")
            << QByteArray("a = \"x\x01\"\n")
            << ":1: Ошибка записи TOML в столбце 7: управляющий символ в строке: запишите его как "
               "\\uXXXX";
        row("missing equals") << QByteArray("author \"П\"\n")
                              << ":1: Ошибка записи TOML в столбце 8: пропущен знак «=» между "
                                 "ключом и значением";
        row("duplicate key") << QByteArray("a = 1\na = 2\n")
                             << ":2: Ошибка записи TOML в столбце 5: ключ или раздел уже задан "
                                "выше: каждый задаётся один раз";
        row("bad value") << QByteArray("a = tru\n")
                         << ":1: Ошибка записи TOML в столбце 8: неверное значение: строки пишут "
                            "в кавычках, числа цифрами, «да» и «нет» словами true и false";
        row("no value") << QByteArray("a = @\n")
                        << ":1: Ошибка записи TOML в столбце 5: неверное значение";
        row("unexpected character")
            << QByteArray("= 1\n") << ":1: Ошибка записи TOML в столбце 1: неожиданный символ";
        row("unclosed header") << QByteArray("[a\n")
                               << ":1: Ошибка записи TOML в столбце 3: заголовок раздела";
        row("unclosed array") << QByteArray("a = [1, 2\n")
                              << ":1: Ошибка записи TOML в столбце 11: список в квадратных скобках";
        row("two values") << QByteArray("a = 1 2\n")
                          << ":1: Ошибка записи TOML в столбце 7: после значения лишний текст";
        row("unknown escape")
            << QByteArray("a = \"\\q\"\n")
            << ":1: Ошибка записи TOML в столбце 7: неизвестная последовательность";
        row("not UTF-8") << QByteArray("title = \"\xcf\xf0\xe8\"\n")
                         << ":1: Ошибка записи TOML в столбце 9: файл записан не в UTF-8";
    }
    void tomlErrorsInRussian()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const QStringList problems = formatted(parseCourse(text, QStringLiteral("files")).problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(QStringLiteral("files/course.toml") + message) &&
                     problems[0].endsWith(QStringLiteral(" [!]")),
                 qPrintable(problems[0]));
        QVERIFY2(!problems[0].contains(QStringLiteral("Error")), qPrintable(problems[0]));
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
