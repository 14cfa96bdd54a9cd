#include "coursefile/CourseCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace course {

namespace {
void checkLesson(const QString &folder, const Lesson &lesson, const QString &courseFile,
                 std::vector<FileProblem> &problems)
{
    const auto problem = [&](const QString &message) {
        problems.push_back({courseFile, lesson.line, message, false});
    };
    const QFileInfo info(lesson.path);
    if (!info.exists())
        problem(QStringLiteral("Нет файла урока «%1»: урок покажет «Отсутствуют необходимые "
                               "файлы»")
                    .arg(lesson.file));
    else if (!staysInside(folder, lesson.path))
        problems.push_back({courseFile, lesson.line,
                            QStringLiteral("Файл урока «%1» — ссылка на файл вне папки %2")
                                .arg(lesson.file, folder),
                            true});
    else if (!info.isFile() || !QFile(lesson.path).open(QIODevice::ReadOnly))
        problem(QStringLiteral("Файл урока «%1» не читается").arg(lesson.file));
}

void checkTest(const QString &folder, const Course &course, const QString &courseFile,
               CourseReport &report)
{
    const auto refuse = [&](const QString &message) {
        report.problems.push_back({courseFile, course.testLine, message, true});
    };
    if (QFileInfo::exists(course.testPath) && !staysInside(folder, course.testPath))
        return refuse(QStringLiteral("Файл теста «%1» — ссылка на файл вне папки %2")
                          .arg(course.testFile, folder));
    const std::optional<GiftFile> test = loadTest(course.testPath);
    if (!test)
        return refuse(QStringLiteral("Нет файла теста «%1»").arg(course.testFile));
    if (test->cp1251)
        report.problems.push_back({course.testPath, 0,
                                   QStringLiteral("Файл записан не в UTF-8; прочитан как "
                                                  "Windows-1251 (кириллица Блокнота)"),
                                   false});
    for (const Problem &p : test->problems)
        report.problems.push_back({course.testPath, p.line, p.message, p.blocking});
    report.questions =
        int(std::count_if(test->questions.begin(), test->questions.end(),
                          [](const Question &q) { return q.kind != Kind::Skipped; }));
    PictureFolder pictures(folder);
    for (const Question &q : test->questions) {
        QStringList texts = {q.text, q.generalFeedback};
        for (const Option &o : q.options)
            texts << o.text << o.feedback;
        for (const QString &name : pictureNames(texts.join(u'\n')))
            if (pictures.find(name).isEmpty())
                report.problems.push_back(
                    {course.testPath, q.line,
                     QStringLiteral("Нет рисунка «%1» в папке %2: вопрос покажет вместо него "
                                    "его подпись")
                         .arg(name, folder),
                     false});
    }
    const TestSettings &settings = course.testSettings;
    if (settings.questions > report.questions)
        report.problems.push_back(
            {courseFile, settings.questionsLine,
             QStringLiteral("«questions = %1», а в тесте вопросов, которые программа задаёт: %2; "
                            "каждая попытка задаст их все")
                 .arg(settings.questions)
                 .arg(report.questions),
             false});
}
} // namespace

std::optional<GiftFile> loadTest(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readGift(file.readAll());
}

QStringList pictureNames(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("@@PLUGINFILE@@/([^\"'()\\s<>]+)"));
    QStringList names;
    for (const QRegularExpressionMatch &m : reference.globalMatch(text)) {
        const QString name = QUrl::fromPercentEncoding(m.captured(1).toUtf8()).section(u'/', -1);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString PictureFolder::find(const QString &name)
{
    if (!m_files) {
        m_files.emplace();
        // Links to folders are not followed, so that the walk neither leaves nor loops.
        QDirIterator it(m_folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            (*m_files)[it.fileName()] << path;
        }
    }
    for (const QString &path : m_files->value(name))
        if (staysInside(m_folder, path))
            return path;
    return {};
}

bool CourseReport::usable() const
{
    return std::none_of(problems.begin(), problems.end(),
                        [](const FileProblem &p) { return p.blocking; });
}

QStringList CourseReport::lines() const
{
    QStringList out;
    int errors = 0;
    for (const FileProblem &problem : problems) {
        out << formatProblem(problem);
        errors += problem.blocking;
    }
    const QString counts = QStringLiteral("уроков: %1, вопросов в тесте: %2, ошибок: %3, "
                                          "замечаний: %4")
                               .arg(lessons)
                               .arg(questions)
                               .arg(errors)
                               .arg(int(problems.size()) - errors);
    out << (usable() ? QStringLiteral("Курс готов к работе (") + counts + u')'
                     : QStringLiteral("Курс нельзя открыть, пока не исправлены ошибки (") + counts +
                           u')');
    return out;
}

CourseReport checkCourse(const QString &folder)
{
    CourseReport report;
    const QString courseFile = courseFilePath(folder);
    if (!QFileInfo::exists(courseFile)) {
        report.problems.push_back(
            {courseFile, 0,
             QStringLiteral("Нет файла описания курса: программа покажет встроенный курс"), true});
        return report;
    }
    const CourseLoad load = loadCourse(folder);
    report.problems = load.problems;
    report.lessons = int(load.course.lessons.size());
    for (const Lesson &lesson : load.course.lessons)
        if (!lesson.path.isEmpty())
            checkLesson(folder, lesson, courseFile, report.problems);
    if (!load.course.testPath.isEmpty())
        checkTest(folder, load.course, courseFile, report);
    return report;
}

} // namespace course
