#include "CourseStart.h"

#include "AboutUnit.h"
#include "Attempts.h"
#include "MainUnit.h"
#include "MessageBoxes.h"
#include "TestUnit.h"
#include "coursefile/CourseCheck.h"
#include "coursepack/CoursePack.h"
#include "platform/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRecentCount = 5;
const char kRecentKey[] = "recentCourses";
// Where the list is kept: ~/.config/Ormeld/Zeltravin.conf on Linux.
const char kOrganization[] = "Ormeld";
const char kProgram[] = "Zeltravin";

void print(const QString &line)
{
    std::fputs(qUtf8Printable(line + u'\n'), stdout);
}

// A packed course's own folder; the course in it lives as long as the object.
struct Unpacked
{
    QTemporaryDir dir;
    std::atomic<bool> cancel = false;
    course::UnpackResult result;
};

// The packed course shown, and one being unpacked.
struct Session
{
    std::shared_ptr<Unpacked> shown;
    std::shared_ptr<Unpacked> opening;
    std::optional<CoursePlace> place;
};
Session &session()
{
    static Session s;
    return s;
}

CourseDialogHandler &dialogHandler()
{
    static CourseDialogHandler handler;
    return handler;
}

void remember(const QString &path)
{
    QSettings settings{QLatin1String(kOrganization), QLatin1String(kProgram)};
    QStringList recent = settings.value(QLatin1String(kRecentKey)).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue(QLatin1String(kRecentKey), recent.mid(0, kRecentCount));
}

// What works of a teacher's course in the three windows, whose lessons' folder is `lessons`.
void giveCourse(course::CourseReport &report, const QString &lessons)
{
    course::Course &course = report.course;
    // A test that gives no question is not offered.
    if (report.questions == 0)
        course.testPath.clear();
    MainForm->setCourse(course);
    AboutForm->setCourse(course.title, course.author);
    TestForm->setTest(course.testPath, lessons, course.testSettings);
    TestForm->setResults(course.title, course.results);
}

// Puts the course in the three windows; `report` is empty for the built-in course.
void show(const CoursePlace &place, std::optional<course::CourseReport> &report,
          std::shared_ptr<Unpacked> packed)
{
    // Fresh windows: the previous course's test and its answers must not carry over.
    if (Application) {
        Application->RecreateForm(TestForm);
        Application->RecreateForm(AboutForm);
    }
    MainForm->resetCourse(place.root);
    if (report)
        giveCourse(*report, place.lessons);
    // The previous packed course's folder goes only now that no window reads from it.
    session().shown = std::move(packed);
    session().place = place;
}

// Opens the course in a folder, one given or one unpacked; `shown` is what the learner chose.
void openFolder(const QString &folder, const QString &shown, std::shared_ptr<Unpacked> packed)
{
    const std::optional<CoursePlace> place = locateCourse(folder);
    if (!place) {
        ShowCourseNotOpened(shown, {QStringLiteral("Здесь нет курса: ни папки files, ни файла %1.")
                                        .arg(course::courseFileName())},
                            MainForm);
        return;
    }
    // The same verdict as at start-up: what works opens, with the list of what does not.
    std::optional<course::CourseReport> report;
    if (course::hasCourseFile(place->lessons)) {
        report = course::checkCourse(place->lessons);
        if (!report->opens()) {
            ShowCourseNotOpened(shown, report->problemLines(), MainForm);
            return;
        }
    } else if (packed) {
        ShowCourseNotOpened(shown, {QStringLiteral("В нём нет файла %1.")
                                        .arg(course::courseFileName())},
                            MainForm);
        return;
    }
    // A course is remembered once, however it was reached: by its folder or its packed file.
    const bool lessonsNamed = QFileInfo(place->lessons).fileName() == QLatin1String("files");
    const QString remembered = packed ? shown : lessonsNamed ? place->root : place->lessons;
    show(*place, report, std::move(packed));
    remember(remembered);
    if (report && !report->usable())
        ShowCourseProblems(report->problemLines(), CourseOutcome::WhatWorks, MainForm);
}

void openPacked(const QString &file)
{
    auto unpacked = std::make_shared<Unpacked>();
    const QString folder = unpacked->dir.filePath(QStringLiteral("files"));
    if (!unpacked->dir.isValid() || !QDir().mkpath(folder)) {
        ShowCourseNotOpened(file, {QStringLiteral("Не удалось создать временную папку.")},
                            MainForm);
        return;
    }
    session().opening = unpacked;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // The program may end while the archive is read: the reading stops at its next block.
    auto *watcher = new QFutureWatcher<void>(qApp);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, watcher,
                     [unpacked] { unpacked->cancel = true; });
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, file, folder] {
        watcher->deleteLater();
        QGuiApplication::restoreOverrideCursor();
        std::shared_ptr<Unpacked> done = std::exchange(session().opening, nullptr);
        if (done->result.problem == course::PackProblem::Cancelled)
            return;
        if (!done->result.ok()) {
            ShowCourseNotOpened(file, {done->result.message()}, MainForm);
            return;
        }
        openFolder(folder, file, std::move(done));
    });
    watcher->setFuture(QtConcurrent::run([unpacked, file, folder] {
        unpacked->result = course::unpackCourse(file, folder, {}, &unpacked->cancel);
    }));
}

} // namespace

void UseCourse(const QString &folder)
{
    // Attempts of any course kept on this computer go on at start, whatever course opens.
    DeliverKeptAttempts();
    // Without a course file the built-in course starts after no more than this one look.
    if (!course::hasCourseFile(folder))
        return;
    course::CourseReport report = course::checkCourse(folder);
    CourseOutcome outcome = CourseOutcome::WhatWorks;
    if (report.opens())
        giveCourse(report, folder);
    else
        outcome = MainForm->lessonsPresent() ? CourseOutcome::BuiltIn : CourseOutcome::Nothing;
    if (!report.usable())
        ShowCourseProblems(report.problemLines(), outcome, MainForm);
    if (outcome == CourseOutcome::Nothing)
        MainForm->showCourseFailure(report.problemLines().join(u'\n'));
}

void StartCourse(const QString &course)
{
    if (course.isEmpty()) {
        UseCourse(QStringLiteral("files"));
        return;
    }
    DeliverKeptAttempts();
    OpenCourse(course);
}

int CheckCourse(const QString &folder)
{
    const course::CourseReport report = course::checkCourse(folder);
    for (const QString &line : report.lines())
        print(line);
    return report.usable() ? 0 : 1;
}

int PackCourse(const QString &folder, const QString &file)
{
    const std::optional<CoursePlace> place = locateCourse(folder);
    const QString lessons = place ? place->lessons : folder;
    if (CheckCourse(lessons) != 0)
        return 1;
    if (const QString error = course::packCourse(lessons, file); !error.isEmpty()) {
        std::fputs(qUtf8Printable(error + u'\n'), stderr);
        return 1;
    }
    print(QStringLiteral("Курс упакован в %1").arg(file));
    return 0;
}

std::optional<CoursePlace> locateCourse(const QString &folder)
{
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    if (!dir.exists())
        return std::nullopt;
    const QString lessons = QStringLiteral("files");
    if (course::hasCourseFile(dir.path()) || dir.dirName() == lessons)
        return CoursePlace{QDir::cleanPath(dir.filePath(QStringLiteral(".."))), dir.path()};
    if (QFileInfo(dir.filePath(lessons)).isDir())
        return CoursePlace{dir.path(), dir.filePath(lessons)};
    return std::nullopt;
}

void OpenCourse(const QString &path)
{
    if (CourseOpening())
        return;
    const QFileInfo info(path);
    const QString shown = info.absoluteFilePath();
    if (info.isDir())
        openFolder(shown, shown, nullptr);
    else if (info.fileName() == course::courseFileName())
        openFolder(info.absolutePath(), shown, nullptr);
    else if (info.isFile())
        openPacked(shown);
    else
        ShowCourseNotOpened(shown, {QStringLiteral("Такого файла или папки нет.")}, MainForm);
}

std::optional<CoursePlace> ShownCourse()
{
    return session().place;
}

bool CourseOpening()
{
    return session().opening != nullptr;
}

QStringList RecentCourses()
{
    const QSettings settings{QLatin1String(kOrganization), QLatin1String(kProgram)};
    return settings.value(QLatin1String(kRecentKey)).toStringList().mid(0, kRecentCount);
}

namespace {
// Qt's own dialog, in Russian, that takes a course folder as well as a file: Open on a
// folder that holds a course opens it instead of going into it.
class CourseDialog : public QFileDialog
{
public:
    explicit CourseDialog(QWidget *owner) : QFileDialog(owner, QStringLiteral("Открыть курс"))
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        setNameFilters({QStringLiteral("Курсы (*.%1 %2)")
                            .arg(course::packExtension(), course::courseFileName()),
                        QStringLiteral("Все файлы (*)")});
        const QStringList recent = RecentCourses();
        if (!recent.isEmpty())
            setDirectory(QFileInfo(recent.first()).absolutePath());
    }
    QString chosen;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && QFileInfo(files.first()).isDir() && locateCourse(files.first())) {
            chosen = files.first();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};
} // namespace

QString ChooseCourse(QWidget *owner)
{
    if (dialogHandler())
        return dialogHandler()(owner);
    CourseDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen.isEmpty() ? dialog.selectedFiles().value(0) : dialog.chosen;
}

void setCourseDialogHandler(CourseDialogHandler handler)
{
    dialogHandler() = std::move(handler);
}
