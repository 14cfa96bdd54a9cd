#include "coursefile/CourseCheck.h"

#include "coursefile/Limits.h"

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
    const FileLook look = lookAtFile(folder, lesson.path, limits::kLessonBytes);
    if (look.refusal != Refusal::None)
        problems.push_back(
            {courseFile, lesson.fileLine,
             refusalText(look, QStringLiteral("урока"), lesson.file, limits::kLessonBytes) +
                 QStringLiteral("; урок покажет «Отсутствуют необходимые файлы»"),
             true});
}

void checkTest(const QString &folder, const Course &course, const QString &courseFile,
               CourseReport &report)
{
    const TestRead read = readTest(folder, course.testPath);
    if (!read.test) {
        report.problems.push_back(
            {courseFile, course.testLine,
             refusalText(read.look, QStringLiteral("теста"), course.testFile, limits::kTestBytes),
             true});
        return;
    }
    if (read.test->cp1251)
        report.problems.push_back({course.testPath, 0,
                                   QStringLiteral("Файл записан не в UTF-8; прочитан как "
                                                  "Windows-1251 (кириллица Блокнота)"),
                                   false});
    for (const Problem &p : read.test->problems)
        report.problems.push_back({course.testPath, p.line, p.message, p.blocking});
    if (read.leftOut > 0)
        report.problems.push_back(
            {course.testPath, 0,
             QStringLiteral("В тесте больше %1 вопросов: программа читает первые %1, остальные "
                            "%2 пропущены")
                 .arg(limits::kQuestions)
                 .arg(read.leftOut),
             true});
    report.questions =
        int(std::count_if(read.test->questions.begin(), read.test->questions.end(),
                          [](const Question &q) { return q.kind != Kind::Skipped; }));
    PictureFolder pictures(folder);
    for (const Question &q : read.test->questions) {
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

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

// Where the questions past the limit start, and how many there are. A question is a run of
// lines between blank ones, as the GIFT reader takes it, so the reader never holds more than
// the limit in memory; a run of comments alone is no question.
std::pair<qsizetype, int> cutAfterQuestions(QByteArrayView bytes, int limit)
{
    qsizetype cut = bytes.size();
    int questions = 0;
    bool inQuestion = false;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype first = start;
        while (first < end && isSpace(bytes[first]))
            ++first;
        const QByteArrayView line = bytes.sliced(first, end - first);
        if (line.isEmpty()) {
            inQuestion = false;
        } else if (!inQuestion && !line.startsWith("//") && !line.startsWith("$CATEGORY:")) {
            inQuestion = true;
            if (questions++ == limit)
                cut = start;
        }
        // CR LF, LF and a lone CR each end one line.
        start =
            end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return {cut, std::max(0, questions - limit)};
}
} // namespace

TestRead readTest(const QString &folder, const QString &path)
{
    TestRead result;
    FileRead read = readInside(folder, path, limits::kTestBytes);
    result.look = read.look;
    if (read.look.refusal != Refusal::None)
        return result;
    const auto [cut, leftOut] = cutAfterQuestions(read.bytes, limits::kQuestions);
    result.leftOut = leftOut;
    GiftFile test = readGift(QByteArrayView(read.bytes).first(cut));
    read.bytes.clear();
    // A question the reader found broken is left out, as Moodle refuses to import it.
    const auto broken = [&test](const Question &q) {
        return q.kind != Kind::Skipped &&
               std::any_of(test.problems.begin(), test.problems.end(),
                           [&q](const Problem &p) { return p.blocking && p.line == q.line; });
    };
    test.questions.erase(std::remove_if(test.questions.begin(), test.questions.end(), broken),
                         test.questions.end());
    result.test = std::move(test);
    return result;
}

std::optional<GiftFile> loadTest(const QString &folder, const QString &path)
{
    return readTest(folder, path).test;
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

const QStringList &PictureFolder::paths(const QString &name)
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
    static const QStringList none;
    const auto found = m_files->constFind(name);
    return found == m_files->cend() ? none : *found;
}

QString PictureFolder::find(const QString &name)
{
    for (const QString &path : paths(name))
        if (lookAtFile(m_folder, path, limits::kQuestionPictureBytes).refusal == Refusal::None)
            return path;
    return {};
}

QByteArray PictureFolder::read(const QString &name)
{
    for (const QString &path : paths(name))
        if (FileRead file = readInside(m_folder, path, limits::kQuestionPictureBytes);
            file.look.refusal == Refusal::None)
            return std::move(file.bytes);
    return {};
}

bool CourseReport::usable() const
{
    return errorCount(problems) == 0;
}

bool CourseReport::opens() const
{
    return parsed && !course.title.isEmpty() &&
           std::any_of(course.lessons.begin(), course.lessons.end(),
                       [](const Lesson &lesson) { return !lesson.path.isEmpty(); });
}

QStringList CourseReport::problemLines() const
{
    QStringList out;
    for (const FileProblem &problem : problems)
        out << formatProblem(problem);
    return out;
}

QStringList CourseReport::lines() const
{
    QStringList out = problemLines();
    const int errors = errorCount(problems);
    const QString counts = QStringLiteral("уроков: %1, вопросов в тесте: %2, ошибок: %3, "
                                          "замечаний: %4")
                               .arg(lessons)
                               .arg(questions)
                               .arg(errors)
                               .arg(int(problems.size()) - errors);
    if (usable())
        out << QStringLiteral("Курс готов к работе (") + counts + u')';
    else if (opens())
        out << QStringLiteral("В курсе есть ошибки: при запуске программа покажет их этим же "
                              "списком и откроет то, что в курсе работает (") +
                   counts + u')';
    else
        out << QStringLiteral("Курс нельзя открыть, пока не исправлены ошибки: при запуске "
                              "программа покажет этот же список (") +
                   counts + u')';
    return out;
}

CourseReport checkCourse(const QString &folder)
{
    CourseReport report;
    const QString courseFile = courseFilePath(folder);
    if (!hasCourseFile(folder)) {
        report.problems.push_back(
            {courseFile, 0,
             QStringLiteral("Нет файла описания курса: программа покажет встроенный курс"), true});
        return report;
    }
    CourseLoad load = loadCourse(folder);
    report.parsed = load.parsed;
    report.problems = std::move(load.problems);
    report.lessons = int(load.course.lessons.size());
    for (const Lesson &lesson : load.course.lessons)
        if (!lesson.path.isEmpty())
            checkLesson(folder, lesson, courseFile, report.problems);
    if (!load.course.testPath.isEmpty())
        checkTest(folder, load.course, courseFile, report);
    report.course = std::move(load.course);
    return report;
}

} // namespace course
