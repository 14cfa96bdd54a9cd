#include "results/Report.h"

#include "course/Review.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace results {

namespace {
struct Column
{
    const char16_t *caption;
    bool number; // aligned right
};

// The table's columns, in every form alike.
const Column kColumns[] = {
    {u"Дата", false}, {u"Ученик", false}, {u"Класс", false},  {u"Курс", false},
    {u"Баллы", true}, {u"Из", true},      {u"Оценка", false},
};

QString dateOf(const Row &row)
{
    // In the learner's own time, as written in the file.
    return row.finished.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QStringList cellsOf(const Row &row)
{
    return {dateOf(row),         row.learner,           row.group, row.course,
            decimal(row.points), decimal(row.possible), row.mark};
}

QString percent(double share)
{
    return QString::number(std::lround(share * 100)) + QStringLiteral(" %");
}

QString questionName(const QuestionShare &q)
{
    return q.title.isEmpty() ? QStringLiteral("Вопрос %1").arg(q.number)
                             : QStringLiteral("%1. %2").arg(q.number).arg(q.title);
}

bool severalCourses(const Table &table)
{
    return std::any_of(table.questions.begin(), table.questions.end(), [&](const QuestionShare &q) {
        return q.course != table.questions[0].course;
    });
}

// Learners' names and files' names could carry terminal control sequences.
QString printable(QString text)
{
    for (QChar &c : text)
        if (!c.isPrint())
            c = u'\uFFFD';
    return text;
}

// A CSV field: quoted when it holds the separator, a quote or a line break, and kept from
// being read as a formula when it starts like one.
QString csvField(QString text, bool isNumber)
{
    if (!isNumber && !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        text = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return text;
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString elided(const QString &text, int length)
{
    return text.size() <= length ? text : text.left(length - 1) + u'…';
}

// A bar's colour by the share earned: red where the class did not learn it.
const char *barColour(double share)
{
    return share < 0.5 ? "#c62828" : share < 0.75 ? "#ef8f00" : "#2e7d32";
}

// One horizontal bar a question, its share of points written beside it.
QString questionChart(const std::vector<const QuestionShare *> &questions)
{
    const int rowHeight = 22, labelWidth = 300, barWidth = 300;
    const int height = rowHeight * int(questions.size()) + 4;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%2\" role=\"img\" aria-label=\"Доля заработанных "
                                 "баллов по вопросам\">\n")
                      .arg(labelWidth + barWidth + 60)
                      .arg(height);
    int y = 2;
    for (const QuestionShare *q : questions) {
        const double share = q->share();
        svg += QStringLiteral("<text x=\"0\" y=\"%1\">%2</text>"
                              "<rect x=\"%3\" y=\"%4\" width=\"%5\" height=\"16\" fill=\"#eee\"/>"
                              "<rect x=\"%3\" y=\"%4\" width=\"%6\" height=\"16\" fill=\"%7\"/>"
                              "<text x=\"%8\" y=\"%1\">%9</text>\n")
                   .arg(y + 13)
                   .arg(esc(elided(questionName(*q), 44)))
                   .arg(labelWidth)
                   .arg(y)
                   .arg(barWidth)
                   .arg(std::lround(share * barWidth))
                   .arg(QLatin1String(barColour(share)))
                   .arg(labelWidth + barWidth + 6)
                   .arg(percent(share));
        y += rowHeight;
    }
    return svg + QStringLiteral("</svg>\n");
}

// How many attempts got each mark, or each fifth of the points where no mark is given.
std::vector<std::pair<QString, int>> spread(const Table &table)
{
    const bool marks = std::any_of(table.rows.begin(), table.rows.end(),
                                   [](const Row &r) { return !r.mark.isEmpty(); });
    std::vector<std::pair<QString, int>> out;
    if (marks) {
        std::map<QString, int> counts;
        for (const Row &r : table.rows)
            ++counts[r.mark.isEmpty() ? QStringLiteral("—") : r.mark];
        out.assign(counts.begin(), counts.end());
        return out;
    }
    for (int band = 0; band < 5; ++band)
        out.emplace_back(
            QStringLiteral("%1–%2 %").arg(band * 20).arg(band * 20 + (band < 4 ? 19 : 20)), 0);
    for (const Row &r : table.rows) {
        const double share = r.possible > 0 ? r.points / r.possible : 0;
        ++out[std::clamp(int(share * 5), 0, 4)].second;
    }
    return out;
}

QString spreadChart(const std::vector<std::pair<QString, int>> &counts)
{
    const int columnWidth = 80, barHeight = 140;
    int most = 1;
    for (const auto &[label, count] : counts)
        most = std::max(most, count);
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%2\" role=\"img\" aria-label=\"Распределение "
                                 "результатов\">\n")
                      .arg(columnWidth * int(counts.size()))
                      .arg(barHeight + 44);
    int x = 0;
    for (const auto &[label, count] : counts) {
        const int h = int(std::lround(double(count) * barHeight / most));
        svg +=
            QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#1e6ac8\"/>"
                           "<text x=\"%5\" y=\"%6\" text-anchor=\"middle\">%7</text>"
                           "<text x=\"%5\" y=\"%8\" text-anchor=\"middle\">%9</text>\n")
                .arg(x + 10)
                .arg(barHeight + 20 - h)
                .arg(columnWidth - 20)
                .arg(h)
                .arg(x + columnWidth / 2)
                .arg(barHeight + 16 - h)
                .arg(count)
                .arg(barHeight + 38)
                .arg(esc(label));
        x += columnWidth;
    }
    return svg + QStringLiteral("</svg>\n");
}

const char kStyle[] = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 11pt; margin: 1.5em; }
h1 { font-size: 16pt; margin: 0 0 .3em; }
h2 { font-size: 13pt; margin: 1.2em 0 .4em; }
svg text { font-family: inherit; font-size: 13px; }
p.note { color: #555; font-size: 10pt; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; }
td.n { text-align: right; }
th { background: #eee; }
@media print {
  body { margin: 0; font-size: 9pt; }
  tr, svg { break-inside: avoid; }
  thead { display: table-header-group; }
}
)";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void print(FILE *stream, const QString &line)
{
    std::fputs(qUtf8Printable(line + u'\n'), stream);
}
} // namespace

QString decimal(double value)
{
    return course::decimalText(value);
}

QStringList terminalLines(const Table &table)
{
    QStringList out;
    if (table.rows.empty())
        return {QStringLiteral("Попыток нет")};
    std::vector<QStringList> cells;
    cells.reserve(table.rows.size() + 1);
    QStringList header;
    for (const Column &c : kColumns)
        header << QString::fromUtf16(c.caption);
    cells.push_back(header);
    for (const Row &row : table.rows)
        cells.push_back(cellsOf(row));
    std::vector<qsizetype> widths(std::size(kColumns), 0);
    for (QStringList &line : cells)
        for (size_t i = 0; i < widths.size(); ++i) {
            line[i] = printable(line[i]);
            widths[i] = std::max(widths[i], line[i].size());
        }
    for (const QStringList &line : cells) {
        QString text;
        for (size_t i = 0; i < widths.size(); ++i) {
            const int width = int(widths[i]);
            text += (kColumns[i].number ? line[i].rightJustified(width)
                                        : line[i].leftJustified(width)) +
                    QStringLiteral("  ");
        }
        out << text.trimmed();
    }
    out << QString();
    out << QStringLiteral("Вопросы: доля заработанных баллов");
    const bool courses = severalCourses(table);
    QString course;
    for (const QuestionShare &q : table.questions) {
        if (courses && (q.course != course || &q == &table.questions.front())) {
            course = q.course;
            out << QStringLiteral("Курс «%1»:").arg(printable(course));
        }
        out << QStringLiteral("  %1 — %2 (попыток: %3)")
                   .arg(printable(questionName(q)), percent(q.share()))
                   .arg(q.attempts);
    }
    return out;
}

QByteArray csv(const Table &table)
{
    QString text = QStringLiteral("\uFEFF");
    QStringList header;
    for (const Column &c : kColumns)
        header << QString::fromUtf16(c.caption);
    for (int n = 1; n <= table.lastQuestion; ++n)
        header << QStringLiteral("В%1").arg(n);
    text += header.join(u';') + QStringLiteral("\r\n");
    for (const Row &row : table.rows) {
        const QStringList cells = cellsOf(row);
        QStringList fields;
        for (size_t i = 0; i < std::size(kColumns); ++i)
            fields << csvField(cells[int(i)], kColumns[i].number);
        for (int n = 1; n <= table.lastQuestion; ++n) {
            const auto found = row.questionPoints.find(n);
            fields << (found == row.questionPoints.end() ? QString() : decimal(found->second));
        }
        text += fields.join(u';') + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QByteArray html(const Table &table)
{
    QString courses;
    for (const QuestionShare &q : table.questions)
        if (!courses.contains(q.course))
            courses += (courses.isEmpty() ? QString() : QStringLiteral(", ")) + q.course;
    QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta "
                                  "charset=\"utf-8\">\n<title>Результаты теста</title>\n<style>") +
                   QLatin1String(kStyle) + QStringLiteral("</style>\n</head>\n<body>\n");
    page += QStringLiteral("<h1>Результаты теста</h1>\n<p>");
    if (!courses.isEmpty())
        page += QStringLiteral("Курс: ") + esc(courses) + QStringLiteral(". ");
    page += QStringLiteral("Попыток: %1.</p>\n").arg(table.rows.size());

    if (!table.questions.empty()) {
        page += QStringLiteral("<h2>Вопросы: доля заработанных баллов</h2>\n<p "
                               "class=\"note\">Красным — вопросы, за которые класс получил меньше "
                               "половины баллов, оранжевым — меньше трёх четвертей.</p>\n");
        const bool several = severalCourses(table);
        for (auto begin = table.questions.begin(); begin != table.questions.end();) {
            const auto end =
                std::find_if(begin, table.questions.end(),
                             [&](const QuestionShare &q) { return q.course != begin->course; });
            std::vector<const QuestionShare *> questions;
            for (auto q = begin; q != end; ++q)
                questions.push_back(&*q);
            if (several)
                page += QStringLiteral("<h3>") + esc(begin->course) + QStringLiteral("</h3>\n");
            page += questionChart(questions);
            begin = end;
        }
    }
    if (!table.rows.empty()) {
        page += QStringLiteral("<h2>Распределение результатов</h2>\n") + spreadChart(spread(table));
        page += QStringLiteral("<h2>Попытки</h2>\n<table>\n<thead><tr>");
        for (const Column &c : kColumns)
            page +=
                QStringLiteral("<th>") + QString::fromUtf16(c.caption) + QStringLiteral("</th>");
        page += QStringLiteral("</tr></thead>\n<tbody>\n");
        for (const Row &row : table.rows) {
            const QStringList cells = cellsOf(row);
            page += QStringLiteral("<tr>");
            for (size_t i = 0; i < std::size(kColumns); ++i)
                page += (kColumns[i].number ? QStringLiteral("<td class=\"n\">")
                                            : QStringLiteral("<td>")) +
                        esc(cells[int(i)]) + QStringLiteral("</td>");
            page += QStringLiteral("</tr>\n");
        }
        page += QStringLiteral("</tbody>\n</table>\n");
    }
    return (page + QStringLiteral("</body>\n</html>\n")).toUtf8();
}

int runResults(const QStringList &arguments)
{
    QString folder, csvPath, htmlPath;
    bool understood = true;
    for (qsizetype i = 0; i < arguments.size() && understood; ++i) {
        const QString &a = arguments[i];
        QString *value = a == QStringLiteral("--csv")    ? &csvPath
                         : a == QStringLiteral("--html") ? &htmlPath
                                                         : nullptr;
        if (value && i + 1 < arguments.size())
            *value = arguments[++i];
        else if (!value && folder.isEmpty() && !a.startsWith(QStringLiteral("--")))
            folder = a;
        else
            understood = false;
    }
    if (!understood || folder.isEmpty()) {
        print(stderr, QStringLiteral("Использование: zeltravin --results ПАПКА [--csv ФАЙЛ] "
                                     "[--html ФАЙЛ]"));
        return 1;
    }
    const std::optional<Table> table =
        readFolder(folder, [](const QString &file, const QString &why) {
            print(stderr, QStringLiteral("%1: пропущен: %2").arg(printable(file), why));
        });
    if (!table) {
        print(stderr, QStringLiteral("%1: папка не читается").arg(printable(folder)));
        return 1;
    }
    QString lines;
    for (const QString &line : terminalLines(*table))
        lines += line + u'\n';
    std::fputs(lines.toUtf8().constData(), stdout);
    int status = 0;
    const auto write = [&status](const QString &path, const QByteArray &bytes) {
        if (!path.isEmpty() && !writeFile(path, bytes)) {
            print(stderr, QStringLiteral("%1: не удалось записать").arg(printable(path)));
            status = 1;
        }
    };
    write(csvPath, csv(*table));
    write(htmlPath, html(*table));
    return status;
}

} // namespace results
