#include "results/Table.h"

#include "results/Attempt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace results {

namespace {
// An attempt of a few hundred questions stays far below this; a larger file is not one.
constexpr qint64 kMaxAttemptSize = 4 * 1024 * 1024;

Row rowOf(Attempt &&a)
{
    Row row{a.finished, std::move(a.learner), std::move(a.group), std::move(a.course),
            a.points,   a.possible,           std::move(a.mark),  {}};
    for (const AnsweredQuestion &q : a.questions)
        row.questionPoints[q.number] = q.points;
    return row;
}

// Adds the attempt's questions to the shares, keyed by course and number.
void count(std::map<std::pair<QString, int>, QuestionShare> &shares, const Attempt &a)
{
    for (const AnsweredQuestion &q : a.questions) {
        QuestionShare &share = shares[{a.course, q.number}];
        if (share.attempts == 0) {
            share.course = a.course;
            share.number = q.number;
            share.title = q.title;
        }
        ++share.attempts;
        share.points += q.points;
        share.possible += q.possible;
    }
}
} // namespace

std::optional<Table> readFolder(const QString &folder, const Skipped &skipped)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !QDir(folder).isReadable())
        return std::nullopt;
    Table table;
    std::map<std::pair<QString, int>, QuestionShare> shares;
    // One file at a time: only the rows stay, not the files' answers.
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = entries.fileName();
        QFile file(path);
        if (!name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
            skipped(name, QStringLiteral("не файл попытки"));
            continue;
        }
        if (file.size() > kMaxAttemptSize) {
            skipped(name, QStringLiteral("слишком большой для файла попытки"));
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            skipped(name, QStringLiteral("не читается"));
            continue;
        }
        QString why;
        std::optional<Attempt> attempt = fromJson(file.readAll(), &why);
        if (!attempt) {
            skipped(name, why);
            continue;
        }
        count(shares, *attempt);
        for (const AnsweredQuestion &q : attempt->questions)
            table.lastQuestion = std::max(table.lastQuestion, q.number);
        table.rows.push_back(rowOf(std::move(*attempt)));
    }
    // Newest first; the same table whatever order the folder lists its files in.
    std::sort(table.rows.begin(), table.rows.end(), [](const Row &a, const Row &b) {
        return a.finished != b.finished ? a.finished > b.finished : a.learner < b.learner;
    });
    for (auto &[key, share] : shares)
        table.questions.push_back(std::move(share));
    return table;
}

} // namespace results
