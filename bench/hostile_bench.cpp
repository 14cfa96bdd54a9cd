// How long the window's thread stays away from its event loop on each kind of hostile course
// folder: start-up with the folder, then choosing its first lesson and its test as a learner
// does. A timed run, not a test: `hostile_bench [KIND]` prints one line per kind; run one kind
// under /usr/bin/time -v for its memory.
#include "AboutUnit.h"
#include "CourseStart.h"
#include "MainUnit.h"
#include "TestUnit.h"
#include "platform/Application.h"
#include "platform/CategoryButtons.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A file of the size that holds only its first bytes: the rest is a hole.
void sparse(const QString &path, const QByteArray &start, qint64 size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(start);
        file.resize(size);
    }
}

QByteArray oneLesson(const QByteArray &extra = {})
{
    return "title = \"Т\"\n" + extra + "[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n";
}

// A course of one lesson with the bytes.
void withLesson(const QString &files, const QByteArray &lesson)
{
    write(files + "/course.toml", oneLesson());
    write(files + "/a.rtf", lesson);
}

// A course of one short lesson and a test of that many true/false questions.
void withQuestions(const QString &files, int count)
{
    write(files + "/course.toml", oneLesson("test = \"t.gift\"\n"));
    write(files + "/a.rtf", "{\\rtf1 Урок}");
    write(files + "/t.gift", QByteArray("Да? {T}\n\n").repeated(count));
}

QByteArray addresses(int count)
{
    return "{\\rtf1 " + QByteArray("http://example.com/a ").repeated(count) + "}";
}

struct Kind
{
    const char *name;
    std::function<void(const QString &files)> make;
};

const Kind kKinds[] = {
    {"key of 40,000 parts",
     [](const QString &f) {
         write(f + "/course.toml", "a" + QByteArray(".a").repeated(40000) + "=1\n");
     }},
    {"header of 50,000 parts",
     [](const QString &f) {
         write(f + "/course.toml", "[a" + QByteArray(".a").repeated(50000) + "]\n");
     }},
    {"course.toml a pipe",
     [](const QString &f) { ::mkfifo(QFile::encodeName(f + "/course.toml").constData(), 0600); }},
    {"course.toml to /dev/zero",
     [](const QString &f) { QFile::link("/dev/zero", f + "/course.toml"); }},
    {"lesson a pipe",
     [](const QString &f) {
         write(f + "/course.toml", oneLesson());
         ::mkfifo(QFile::encodeName(f + "/a.rtf").constData(), 0600);
     }},
    {"lesson of 1 GiB, sparse",
     [](const QString &f) {
         write(f + "/course.toml", oneLesson());
         sparse(f + "/a.rtf", "{\\rtf1 ", qint64(1) << 30);
     }},
    {"lesson of 60 MB of paragraphs",
     [](const QString &f) {
         withLesson(f, "{\\rtf1 " + QByteArray("\\par ").repeated(12000000) + "}");
     }},
    {"2,000,000 empty paragraphs",
     [](const QString &f) {
         withLesson(f, "{\\rtf1 " + QByteArray("\\par").repeated(2000000) + "}");
     }},
    {"60 MB of plain lines",
     [](const QString &f) { withLesson(f, QByteArray("\n").repeated(60000000)); }},
    {"12,000 addresses in a paragraph", [](const QString &f) { withLesson(f, addresses(12000)); }},
    {"24,000 addresses in a paragraph", [](const QString &f) { withLesson(f, addresses(24000)); }},
    {"60,000 addresses in a paragraph", [](const QString &f) { withLesson(f, addresses(60000)); }},
    {"300,000 questions", [](const QString &f) { withQuestions(f, 300000); }},
    {"16 MB test of 1,400,000 questions", [](const QString &f) { withQuestions(f, 1390000); }},
    {"5,000 questions", [](const QString &f) { withQuestions(f, 5000); }},
    {"200,000 lessons",
     [](const QString &f) {
         write(f + "/course.toml",
               "title = \"Т\"\n" +
                   QByteArray("[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n").repeated(200000));
     }},
    {"1,000 lessons, all missing",
     [](const QString &f) {
         write(f + "/course.toml",
               "title = \"Т\"\n" +
                   QByteArray("[[lesson]]\ncaption = \"У\"\nfile = \"a.rtf\"\n").repeated(1000));
     }},
};

// The longest time between two turns of the event loop while it is watched.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_since.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the loop until the condition holds or the seconds pass.
bool runUntil(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void measure(const Kind &kind)
{
    QTemporaryDir dir;
    const QString files = dir.filePath("files");
    QDir().mkpath(files);
    kind.make(files);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    setMessageBoxHandler([](const MessageBoxRequest &) { return int(IDYES); });
    {
        TMainForm main;
        TTestForm test;
        TAboutForm about;
        MainForm = &main, TestForm = &test, AboutForm = &about;

        QElapsedTimer clock;
        clock.start();
        UseCourse("files");
        const qint64 startup = clock.elapsed();
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            std::fputs("the window did not show\n", stderr);

        LoopWatch watch;
        qint64 lessonAway = -1, lessonShown = -1, testAway = -1;
        if (main.CategoryButtons1->count() > 0 &&
            main.CategoryButtons1->item(0).caption != QStringLiteral("Проверочный тест")) {
            watch.start();
            clock.restart();
            QTimer::singleShot(0, &main, [&main] { main.CategoryButtons1->click(0); });
            runUntil([&] { return clock.elapsed() > 10 && !main.lessonLoading(); }, 300);
            lessonShown = clock.elapsed();
            // Layout and the first paints follow the switch.
            runUntil([&] { return clock.elapsed() > lessonShown + 500; }, 5);
            lessonAway = watch.stop();
        }
        const int last = main.CategoryButtons1->count() - 1;
        if (last >= 0 &&
            main.CategoryButtons1->item(last).caption == QStringLiteral("Проверочный тест")) {
            // The test is read while the question box is up, which no learner answers
            // within a tenth of a second.
            test.Preload();
            QThread::msleep(100);
            watch.start();
            if (test.Prepare()) {
                test.show();
                runUntil([&] { return test.isVisible(); }, 5);
                clock.restart();
                runUntil([&] { return clock.elapsed() > 500; }, 5);
            }
            testAway = watch.stop();
            test.hide();
        }
        std::printf("%-34s start-up %6lld ms | lesson: away %6lld ms, shown after %6lld ms | "
                    "test: away %6lld ms\n",
                    kind.name, static_cast<long long>(startup), static_cast<long long>(lessonAway),
                    static_cast<long long>(lessonShown), static_cast<long long>(testAway));
        std::fflush(stdout);
        MainForm = nullptr, TestForm = nullptr, AboutForm = nullptr;
    }
    setMessageBoxHandler({});
    QDir::setCurrent(previous);
}

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Kind &kind : kKinds)
        if (only.isEmpty() || QString::fromUtf8(kind.name).contains(only))
            measure(kind);
    return 0;
}
