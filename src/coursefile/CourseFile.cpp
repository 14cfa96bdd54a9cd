#include "coursefile/CourseFile.h"

#include "coursefile/Limits.h"
#include "coursefile/SafeFile.h"
#include "coursefile/TomlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <toml++/toml.h>

namespace course {

namespace {
QString courseFileWhat()
{
    return QStringLiteral("описания курса");
}

QString fromToml(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int lineOf(const toml::source_region &source)
{
    return int(source.begin.line);
}

// A lesson's or the test's file as written: relative, inside the folder, "/" or "\" between
// its parts. Returns the path with "/" only, or an empty string when it leads out.
QString pathInside(const QString &file)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (file.isEmpty() || file.startsWith(u'/') || file.startsWith(u'\\') ||
        drive.match(file).hasMatch())
        return {};
    QStringList parts = QString(file).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    return parts.join(u'/');
}

class Reader
{
public:
    Reader(const QString &folder) : m_folder(folder), m_file(courseFilePath(folder)) {}

    CourseLoad read(const QByteArray &bytes)
    {
        std::string_view text(bytes.constData(), size_t(bytes.size()));
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        if (qint64(bytes.size()) > limits::kCourseFileBytes) {
            FileLook look{Refusal::TooLarge, bytes.size(), {}};
            problem(0,
                    refusalText(look, courseFileWhat(), courseFileName(), limits::kCourseFileBytes),
                    true);
            return std::move(m_load);
        }
        // The library follows nested keys and values by recursion: what is too deep for it
        // never reaches it.
        if (const std::optional<TextPlace> deep = tomlShapeProblem(text)) {
            problem(deep->line,
                    QStringLiteral("Ошибка записи TOML в столбце %1: %2")
                        .arg(deep->column)
                        .arg(deep->message),
                    true);
            return std::move(m_load);
        }
        try {
            const toml::table root = toml::parse(text);
            m_load.parsed = true;
            readRoot(root);
        } catch (const toml::parse_error &error) {
            const int line = lineOf(error.source());
            problem(
                line,
                russianTomlError(error.description(), text, line, int(error.source().begin.column)),
                true);
        }
        return std::move(m_load);
    }

private:
    void problem(int line, const QString &message, bool blocking)
    {
        m_load.problems.push_back({m_file, line, message, blocking});
    }

    void unknownKey(const toml::key &key, const QString &where)
    {
        problem(lineOf(key.source()),
                QStringLiteral("Неизвестный ключ «%1»%2: программа его не читает")
                    .arg(fromToml(key.str()), where),
                false);
    }

    // The string under the key; a missing key is reported only when it is required.
    QString text(const toml::table &table, std::string_view key, int line, bool required,
                 const QString &what)
    {
        const toml::node *node = table.get(key);
        if (!node) {
            if (required)
                problem(line, QStringLiteral("Не задан ключ «%1» (%2)").arg(fromToml(key), what),
                        true);
            return {};
        }
        if (const auto *value = node->as_string()) {
            const QString read = fromToml(value->get());
            if (!hasControlCharacter(read))
                return read;
            problem(lineOf(node->source()),
                    QStringLiteral("В значении «%1» управляющий символ: «%2»")
                        .arg(fromToml(key), printable(read)),
                    true);
            return {};
        }
        problem(lineOf(node->source()),
                QStringLiteral("Значение «%1» должно быть строкой в кавычках").arg(fromToml(key)),
                true);
        return {};
    }

    // A file the course names, inside the folder; an empty path when it is refused.
    QString place(const toml::table &table, std::string_view key, int line, const QString &what,
                  QString &written)
    {
        written = text(table, key, line, true, what);
        if (written.isEmpty())
            return {};
        const QString inside = pathInside(written);
        if (inside.isEmpty()) {
            const toml::node *node = table.get(key);
            problem(lineOf(node->source()),
                    QStringLiteral("Файл «%1» лежит вне папки %2: указывайте файлы, которые "
                                   "лежат в ней самой или в её подпапках")
                        .arg(printable(written), QDir::toNativeSeparators(m_folder)),
                    true);
            return {};
        }
        return m_folder + u'/' + inside;
    }

    void readRoot(const toml::table &root)
    {
        Course &course = m_load.course;
        course.folder = m_folder;
        course.title = text(root, "title", 1, true, QStringLiteral("название курса"));
        course.author = text(root, "author", 1, false, {});
        if (root.contains("test")) {
            course.testLine = lineOf(root.get("test")->source());
            course.testPath =
                place(root, "test", course.testLine, QStringLiteral("файл теста"), course.testFile);
        }
        if (root.contains("results"))
            course.results = resultsFolder(root);
        for (auto &&[key, node] : root) {
            if (key == "title" || key == "author" || key == "test" || key == "results")
                continue;
            if (key == "lesson")
                readLessons(node);
            else if (!readTestSetting(key, node))
                unknownKey(key, {});
        }
        if (course.lessons.empty() && !root.contains("lesson"))
            problem(1, QStringLiteral("В курсе нет ни одного урока: добавьте разделы [[lesson]]"),
                    true);
    }

    // The test's settings: false when the key is none of them.
    bool readTestSetting(const toml::key &key, const toml::node &node)
    {
        TestSettings &settings = m_load.course.testSettings;
        if (key == "show_answers" || key == "shuffle_answers") {
            bool &flag = key == "show_answers" ? settings.showAnswers : settings.shuffleAnswers;
            if (const auto *value = node.as_boolean())
                flag = value->get();
            else
                problem(lineOf(node.source()),
                        QStringLiteral("Значение «%1» должно быть true или false")
                            .arg(fromToml(key.str())),
                        true);
        } else if (key == "questions") {
            settings.questionsLine = lineOf(node.source());
            const auto *value = node.as_integer();
            if (value && value->get() >= 1)
                settings.questions = int(std::min<int64_t>(value->get(), INT32_MAX));
            else
                problem(settings.questionsLine,
                        QStringLiteral("Значение «questions» должно быть целым числом не меньше 1 "
                                       "(сколько вопросов задавать за попытку)"),
                        true);
        } else if (key == "marks") {
            readMarks(node);
        } else {
            return false;
        }
        return true;
    }

    // [marks]: "5 = 85" gives the mark 5 from 85 % of the points up, highest first.
    void readMarks(const toml::node &node)
    {
        const toml::table *table = node.as_table();
        if (!table) {
            problem(lineOf(node.source()),
                    QStringLiteral("Оценки записываются разделом [marks], по строке на оценку: "
                                   "5 = 85"),
                    true);
            return;
        }
        std::vector<Mark> marks;
        for (auto &&[key, value] : *table) {
            Mark mark{fromToml(key.str()), 0, lineOf(key.source())};
            const std::optional<double> percent = value.value<double>();
            if (!value.is_number() || !percent || *percent < 0 || *percent > 100) {
                problem(mark.line,
                        QStringLiteral("Порог оценки «%1» должен быть числом от 0 до 100 "
                                       "(процент баллов)")
                            .arg(mark.name),
                        true);
                continue;
            }
            mark.percent = *percent;
            marks.push_back(std::move(mark));
        }
        // toml++ keeps a table's keys sorted; the teacher's order is the order of the lines.
        std::sort(marks.begin(), marks.end(),
                  [](const Mark &a, const Mark &b) { return a.line < b.line; });
        for (std::size_t i = 1; i < marks.size(); ++i)
            if (marks[i].percent >= marks[i - 1].percent)
                problem(marks[i].line,
                        QStringLiteral("Оценки идут от высшей к низшей: порог оценки «%1» (%2) "
                                       "должен быть ниже порога оценки «%3» (%4)")
                            .arg(marks[i].name, decimalText(marks[i].percent), marks[i - 1].name,
                                 decimalText(marks[i - 1].percent)),
                        true);
        if (marks.empty() && table->empty())
            problem(lineOf(node.source()),
                    QStringLiteral("В разделе [marks] нет ни одной оценки: оценка не ставится"),
                    false);
        m_load.course.testSettings.marks = std::move(marks);
    }

    // The results folder may be anywhere, a share included; only its spelling is checked.
    QString resultsFolder(const toml::table &root)
    {
        const int line = lineOf(root.get("results")->source());
        const QString written = text(root, "results", line, true, {});
        // Characters no file system takes, and a colon anywhere but after a drive letter
        // (an address such as "http://…" is not a folder).
        static const QRegularExpression malformed(
            QStringLiteral("[\\x00-\\x1f<>\"|?*]|^:|^[^:]{2,}:|^.:.*:"));
        if (written.trimmed().isEmpty()) {
            if (root.get("results")->is_string())
                problem(line, QStringLiteral("Не задана папка результатов «results»"), true);
            return {};
        }
        if (written != written.trimmed() || malformed.match(written).hasMatch()) {
            problem(line,
                    QStringLiteral("Папка результатов «%1» записана неверно: нужен путь к папке, "
                                   "например \"//server/journal/8v\", \"D:/Журнал/8В\" или "
                                   "\"results\"")
                        .arg(written),
                    true);
            return {};
        }
        const QString path = QString(written).replace(u'\\', u'/');
        return QDir::isAbsolutePath(path)
                   ? path
                   : QDir::cleanPath(m_folder + QStringLiteral("/../") + path);
    }

    void readLessons(const toml::node &node)
    {
        const toml::array *lessons = node.as_array();
        if (!lessons || !lessons->is_array_of_tables()) {
            problem(lineOf(node.source()),
                    QStringLiteral("Уроки записываются разделами [[lesson]]"), true);
            return;
        }
        if (lessons->size() > size_t(limits::kLessons))
            problem(lineOf(node.source()),
                    QStringLiteral("В курсе %1 уроков: программа показывает не больше %2, "
                                   "остальные %3 пропущены")
                        .arg(lessons->size())
                        .arg(limits::kLessons)
                        .arg(lessons->size() - size_t(limits::kLessons)),
                    true);
        for (const toml::node &entry : *lessons) {
            if (m_load.course.lessons.size() == size_t(limits::kLessons))
                break;
            const toml::table &table = *entry.as_table();
            Lesson lesson;
            lesson.line = lineOf(table.source());
            lesson.caption =
                text(table, "caption", lesson.line, true, QStringLiteral("заголовок урока"));
            lesson.path =
                place(table, "file", lesson.line, QStringLiteral("файл урока"), lesson.file);
            if (const toml::node *file = table.get("file"))
                lesson.fileLine = lineOf(file->source());
            for (auto &&[key, value] : table)
                if (key != "caption" && key != "file")
                    unknownKey(key, QStringLiteral(" в уроке"));
            m_load.course.lessons.push_back(std::move(lesson));
        }
    }

    QString m_folder;
    QString m_file;
    CourseLoad m_load;
};
} // namespace

QString formatProblem(const FileProblem &problem)
{
    // Each problem stays one line, whatever characters a name brought into it.
    const QString file = printable(problem.file);
    const QString where = problem.line > 0 ? file + u':' + QString::number(problem.line) : file;
    return where + QStringLiteral(": ") + printable(problem.message);
}

int errorCount(const std::vector<FileProblem> &problems)
{
    return int(std::count_if(problems.begin(), problems.end(),
                             [](const FileProblem &p) { return p.blocking; }));
}

QString courseFileName()
{
    return QStringLiteral("course.toml");
}

QString courseFilePath(const QString &folder)
{
    return folder + u'/' + courseFileName();
}

CourseLoad parseCourse(const QByteArray &text, const QString &folder)
{
    return Reader(folder).read(text);
}

bool hasCourseFile(const QString &folder)
{
    return lookAtFile(folder, courseFilePath(folder), limits::kCourseFileBytes).refusal !=
           Refusal::Missing;
}

CourseLoad loadCourse(const QString &folder)
{
    const QString path = courseFilePath(folder);
    const FileRead read = readInside(folder, path, limits::kCourseFileBytes);
    if (read.look.refusal != Refusal::None) {
        CourseLoad load;
        load.problems.push_back(
            {path, 0,
             refusalText(read.look, courseFileWhat(), courseFileName(), limits::kCourseFileBytes),
             true});
        return load;
    }
    return parseCourse(read.bytes, folder);
}

bool staysInside(const QString &folder, const QString &path)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && target.startsWith(root + u'/');
}

} // namespace course
