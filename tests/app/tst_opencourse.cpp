#include "AboutUnit.h"
#include "CourseStart.h"
#include "FindBar.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "common/Fixtures.h"
#include "common/Windows.h"
#include "coursepack/CoursePack.h"
#include "coursepack/ZipWriter.h"
#include "platform/Application.h"
#include "platform/CategoryButtons.h"
#include "platform/MessageBox.h"
#include "platform/RichEdit.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using fixture::lessonRead;

namespace {

const QByteArray kCourse = "title = \"Основы\"\n"
                           "author = \"И. И. Петрова\"\n"
                           "test = \"test.gift\"\n"
                           "[[lesson]]\ncaption = \"Введение\"\nfile = \"intro.rtf\"\n"
                           "[[lesson]]\ncaption = \"Второй урок\"\nfile = \"2.rtf\"\n";

// A teacher's course in a folder of its own: `root/files/...`.
struct Course
{
    QTemporaryDir root;
    explicit Course(const QByteArray &courseFile = kCourse)
    {
        QDir(root.path()).mkpath(QStringLiteral("files"));
        fixture::writeFile(lessons() + "/course.toml", courseFile);
        fixture::writeFile(lessons() + "/intro.rtf", fixture::rtf(QStringLiteral("Первый урок.")));
        fixture::writeFile(lessons() + "/2.rtf", fixture::rtf(QStringLiteral("Второй урок.")));
        fixture::writeFile(lessons() + "/test.gift", "Сколько? {=два ~три}\n");
    }
    QString path() const { return root.path(); }
    QString lessons() const { return root.filePath(QStringLiteral("files")); }
};

// Answers every box, noting what was asked.
struct Boxes
{
    QList<MessageBoxRequest> asked;
    int answer;
    explicit Boxes(int answer = IDOK) : answer(answer)
    {
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            asked << request;
            return this->answer;
        });
    }
    ~Boxes() { setMessageBoxHandler({}); }
};

QStringList captions()
{
    QStringList out;
    for (int i = 0; i < MainForm->CategoryButtons1->count(); ++i)
        out << MainForm->CategoryButtons1->item(i).caption;
    return out;
}

const QStringList kTeachersContents = {"Введение", "Второй урок", "Проверочный тест"};

// The lesson shown, once it has been read.
QString shownText()
{
    if (!lessonRead())
        return {};
    return MainForm->JvRichEdit1->toPlainText().trimmed();
}

void waitOpened()
{
    QTRY_VERIFY(!CourseOpening());
}

// Runs `then` once the test window shows: it runs a loop of its own, inside the click.
void onceTestShows(std::function<void()> then)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, then] {
        if (TestForm->isVisible()) {
            poll->deleteLater();
            poll->stop();
            then();
        }
    });
    poll->start(10);
}

} // namespace

class OpenCourseTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_elsewhere; // the working directory: holds no course
    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // The recent list goes to a configuration folder of the test's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QDir::setCurrent(m_elsewhere.path());
        fixture::createProgramWindows();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

    void opensByArgument_data()
    {
        QTest::addColumn<QString>("given"); // relative to the course's top folder
        QTest::newRow("the folder that holds files") << "";
        QTest::newRow("the lessons' folder") << "files";
        QTest::newRow("the course file") << "files/course.toml";
    }
    void opensByArgument()
    {
        QFETCH(QString, given);
        Course course;
        OpenCourse(QDir(course.path()).filePath(given));
        QCOMPARE(captions(), kTeachersContents);
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Основы"));
        MainForm->CategoryButtons1->click(1);
        QCOMPARE(shownText(), QStringLiteral("Второй урок."));
        QCOMPARE(AboutForm->Label2->text(), QStringLiteral("Разработчик: И.\u00a0И.\u00a0Петрова"));
    }

    // The built-in course from a copy of the program's folder, started anywhere else.
    void opensTheBuiltInCourseFromItsFolder()
    {
        Course teachers;
        OpenCourse(teachers.path());
        OpenCourse(QStringLiteral(ZELTRAVIN_SOURCE_DIR));
        QCOMPARE(captions().size(), 10);
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Зелтравин"));
        MainForm->CategoryButtons1->click(0);
        QVERIFY(shownText().startsWith(QStringLiteral("Введение")));
    }

    void opensAPackedCourseAndRemovesItsFolder()
    {
        Course course;
        QTemporaryDir packs;
        const QString packed = packs.filePath(QStringLiteral("курс.zeltravin"));
        QCOMPARE(course::packCourse(course.lessons(), packed), QString());
        OpenCourse(packed);
        QVERIFY(CourseOpening());
        waitOpened();
        QCOMPARE(captions(), kTeachersContents);
        MainForm->CategoryButtons1->click(0);
        QCOMPARE(shownText(), QStringLiteral("Первый урок."));
        // The lessons come from a private copy, which goes once another course opens.
        const QString copy = ShownCourse()->lessons;
        QVERIFY(!copy.startsWith(packs.path()) && !copy.startsWith(course.path()));
        QCOMPARE(QFile(QFileInfo(copy).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QVERIFY(QFileInfo::exists(copy + "/intro.rtf"));
        OpenCourse(course.path());
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(RecentCourses().value(1), packed);
    }

    // A packed file that is hostile, or holds no course, is refused with its reason, naming
    // the entry; the course shown stays.
    void refusesABadPackedFile_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("reason");
        const auto zip = [](const QList<fixture::ZipWriter::Entry> &entries) {
            fixture::ZipWriter writer;
            for (const fixture::ZipWriter::Entry &entry : entries)
                writer.add(entry);
            return writer.bytes();
        };
        QTest::newRow("not an archive") << QByteArray("PK\x03\x04 not really")
                                        << "Файл повреждён или это не упакованный курс (архив ZIP).";
        QTest::newRow("climbs out")
            << zip({{"course.toml", kCourse}, {"../../intro.rtf", "{\\rtf1 x}"}})
            << "Элемент «../../intro.rtf» выходит за пределы папки курса.";
        QTest::newRow("no course file") << zip({{"intro.rtf", "{\\rtf1 x}"}})
                                        << "В нём нет файла course.toml.";
    }
    void refusesABadPackedFile()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, reason);
        Course course;
        OpenCourse(course.path());
        QTemporaryDir packs;
        const QString packed = packs.filePath(QStringLiteral("bad.zeltravin"));
        fixture::writeFile(packed, archive);
        Boxes boxes;
        OpenCourse(packed);
        waitOpened();
        QCOMPARE(boxes.asked.size(), 1);
        QCOMPARE(boxes.asked[0].text,
                 QStringLiteral("Курс «%1» не открыт.\n\n").arg(packed) + reason);
        QCOMPARE(captions(), kTeachersContents);
        QCOMPARE(ShownCourse()->lessons, QFileInfo(course.lessons()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(packs.filePath("intro.rtf")));
    }

    void refusesWhatHoldsNoCourse_data()
    {
        QTest::addColumn<QByteArray>("courseFile"); // empty: no folder files at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("no course") << QByteArray() << "Здесь нет курса: ни папки files, ни файла course.toml.";
        QTest::newRow("a broken course file") << QByteArray("title = \"Без конца\n")
                                             << "course.toml:1:";
    }
    void refusesWhatHoldsNoCourse()
    {
        QFETCH(QByteArray, courseFile);
        QFETCH(QString, reason);
        Course shown;
        OpenCourse(shown.path());
        QTemporaryDir other;
        if (!courseFile.isEmpty()) {
            QDir(other.path()).mkdir("files");
            fixture::writeFile(other.filePath("files/course.toml"), courseFile);
        }
        Boxes boxes;
        OpenCourse(other.path());
        QCOMPARE(boxes.asked.size(), 1);
        QVERIFY2(boxes.asked[0].text.contains(reason), qPrintable(boxes.asked[0].text));
        QCOMPARE(boxes.asked[0].caption, QStringLiteral("Курс не открыт"));
        QCOMPARE(captions(), kTeachersContents);
    }

    // Ctrl+O asks with the dialog, answered here as a person would.
    void opensByDialog()
    {
        Course course;
        QWidget *askedBy = nullptr;
        setCourseDialogHandler([&](QWidget *owner) {
            askedBy = owner;
            return course.path();
        });
        OpenCourse(QStringLiteral(ZELTRAVIN_SOURCE_DIR));
        QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(captions(), kTeachersContents);
        QCOMPARE(askedBy, MainForm);
        setCourseDialogHandler([](QWidget *) { return QString(); });
        OpenCourse(QStringLiteral(ZELTRAVIN_SOURCE_DIR));
        MainForm->openCourseAction->trigger();
        QTest::qWait(0);
        QCOMPARE(captions().size(), 10); // cancelled: nothing changes
        setCourseDialogHandler({});
    }

    // The dialog itself takes a course folder: Open on it opens the course, not the folder.
    void dialogTakesACourseFolder()
    {
        Course course;
        QString chosen = QStringLiteral("unset");
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Открыть курс"));
            dialog->selectFile(course.path());
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        chosen = ChooseCourse(MainForm);
        QCOMPARE(QFileInfo(chosen).absoluteFilePath(), QFileInfo(course.path()).absoluteFilePath());
    }

    void opensByDrop_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::newRow("folder") << false;
        QTest::newRow("packed file") << true;
    }
    void opensByDrop()
    {
        QFETCH(bool, packed);
        Course course;
        QTemporaryDir packs;
        QString path = course.path();
        if (packed) {
            path = packs.filePath("c.zeltravin");
            QCOMPARE(course::packCourse(course.lessons(), path), QString());
        }
        OpenCourse(QStringLiteral(ZELTRAVIN_SOURCE_DIR));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPointF at(MainForm->width() / 2, MainForm->height() / 2);
        // Dropped on the lesson view, which takes no drops itself: the window does.
        QWidget *target = MainForm->JvRichEdit1->viewport();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QTRY_COMPARE(captions(), kTeachersContents);
        waitOpened();
    }

    // Five newest first, a missing one greyed with its path to read.
    void remembersRecentCourses()
    {
        std::vector<std::unique_ptr<Course>> courses;
        for (int i = 0; i < 6; ++i) {
            courses.push_back(std::make_unique<Course>());
            OpenCourse(courses.back()->path());
        }
        OpenCourse(courses[3]->lessons() + "/course.toml"); // the same course, once
        QStringList expected;
        for (int i : {3, 5, 4, 2, 1})
            expected << QFileInfo(courses[size_t(i)]->path()).absoluteFilePath();
        QCOMPARE(RecentCourses(), expected);
        courses[4]->root.remove();

        emit MainForm->N1->aboutToShow();
        const QList<QAction *> actions = MainForm->recentMenu->actions();
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions[2]->toolTip(), expected[2]);
        QCOMPARE(actions[2]->text(), QFileInfo(expected[2]).fileName());
        QVERIFY(!actions[2]->isEnabled());
        QVERIFY(actions[1]->isEnabled());
        actions[1]->trigger();
        QTRY_COMPARE(RecentCourses().first(), expected[1]);
        QCOMPARE(ShownCourse()->root, expected[1]);
    }

    // A lesson of the previous course still being read when another course opens never
    // shows in it: the view waits for a choice.
    void switchingDropsALessonBeingRead()
    {
        Course first;
        OpenCourse(first.path());
        Course second(QByteArray(kCourse).replace("Основы", "Второй курс"));
        MainForm->CategoryButtons1->click(1);
        QVERIFY(MainForm->lessonLoading());
        OpenCourse(second.path());
        QVERIFY(!MainForm->lessonLoading());
        // Long enough for the first course's lesson to be read and offered.
        QTest::qWait(500);
        QCOMPARE(shownText(), QStringLiteral("Выберите тему"));
        QVERIFY(!MainForm->printAction->isEnabled());
    }

    // The previous course's test window and find bar do not outlive it.
    void switchingClosesTheTestWindowAndFindBar()
    {
        Course first;
        OpenCourse(first.path());
        MainForm->findAction->trigger();
        QVERIFY(MainForm->findBar && MainForm->findBar->isVisible());
        QPointer<TTestForm> oldTest = TestForm;
        Boxes boxes(IDYES);
        Course second(QByteArray(kCourse).replace("Основы", "Второй курс"));
        bool switched = false;
        onceTestShows([&] {
            OpenCourse(second.path());
            switched = true;
        });
        MainForm->CategoryButtons1->click(2);
        QTRY_VERIFY(switched);
        QTRY_VERIFY(!oldTest || !oldTest->isVisible());
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Второй курс"));
        QVERIFY(!MainForm->findBar);
        QVERIFY(TestForm != oldTest);
        QTRY_VERIFY(!oldTest);
    }

    // After the test, the contents mark the lesson in the view again, or nothing.
    void testEntryGivesTheMarkBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("lesson"); // -1: none shown
        QTest::newRow("declined, a lesson shown") << int(IDNO) << 1;
        QTest::newRow("taken, a lesson shown") << int(IDYES) << 0;
        QTest::newRow("taken, no lesson") << int(IDYES) << -1;
    }
    void testEntryGivesTheMarkBack()
    {
        QFETCH(int, answer);
        QFETCH(int, lesson);
        Course course;
        OpenCourse(course.path());
        if (lesson >= 0) {
            MainForm->CategoryButtons1->setSelectedIndex(lesson);
            MainForm->CategoryButtons1->click(lesson);
        }
        Boxes boxes(answer);
        if (answer == IDYES)
            onceTestShows([] { TestForm->close(); });
        MainForm->CategoryButtons1->setSelectedIndex(2);
        MainForm->CategoryButtons1->click(2);
        QTRY_COMPARE(MainForm->CategoryButtons1->selectedIndex(), lesson);
    }

    // The program's options, run as a teacher would from a shell, without a display.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // a pattern for standard output and error together
        QTest::addColumn<bool>("packs");     // whether FILE appears
        const QString course = QStringLiteral(ZELTRAVIN_SOURCE_DIR "/examples/course");
        QTest::newRow("help") << QStringList{"--help"} << 0
                              << "Использование: zeltravin \\[КУРС\\].*--pack ПАПКА ФАЙЛ" << false;
        QTest::newRow("version") << QStringList{"--version"} << 0 << "^Зелтравин \\d+\\.\\d+" << false;
        QTest::newRow("pack") << QStringList{"--pack", course, "FILE"} << 0
                              << "Курс готов к работе.*Курс упакован в FILE" << true;
        QTest::newRow("pack its lessons' folder") << QStringList{"--pack", course + "/files", "FILE"}
                                                  << 0 << "Курс упакован" << true;
        QTest::newRow("pack a broken course")
            << QStringList{"--pack", "BROKEN", "FILE"} << 1 << "course.toml:1: .*ошибок: 2" << false;
        QTest::newRow("pack without a file") << QStringList{"--pack", course} << 2
                                             << "--pack ожидает: ПАПКА ФАЙЛ" << false;
        QTest::newRow("unknown option") << QStringList{"--unheard-of"} << 2
                                        << "неизвестный параметр --unheard-of" << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(bool, packs);
        QTemporaryDir work;
        const QString file = work.filePath("курс.zeltravin");
        QDir(work.path()).mkpath("broken/files");
        fixture::writeFile(work.filePath("broken/files/course.toml"), "title = 1\n");
        arguments.replaceInStrings(QRegularExpression("^FILE$"), file);
        arguments.replaceInStrings(QRegularExpression("^BROKEN$"), work.filePath("broken"));
        output.replace("FILE", QRegularExpression::escape(file));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work.path());
        program.start(QStringLiteral(ZELTRAVIN_BINARY_DIR "/bin/zeltravin"), arguments);
        QVERIFY(program.waitForFinished());
        const QString printed = QString::fromUtf8(program.readAllStandardOutput() +
                                                  program.readAllStandardError());
        QCOMPARE(program.exitCode(), status);
        QVERIFY2(printed.contains(QRegularExpression(output, QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(printed));
        QCOMPARE(QFileInfo::exists(file), packs);
        if (packs) {
            QTemporaryDir out;
            QVERIFY(course::unpackCourse(file, out.path()).ok());
            QVERIFY(QFileInfo::exists(out.filePath("course.toml")));
            QVERIFY(QFileInfo::exists(out.filePath("intro.rtf")));
        }
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    OpenCourseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opencourse.moc"
