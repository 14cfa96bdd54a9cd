#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A folder of attempt files read into the teacher's table: one row per attempt, newest
// first, and how each question went.
namespace results {

struct Row
{
    QDateTime finished;
    QString learner;
    QString group;
    QString course;
    double points = 0;
    double possible = 0;
    QString mark;
    std::map<int, double> questionPoints; // by the question's number
};

// How a question went over all the attempts that have it.
struct QuestionShare
{
    QString course;
    int number = 0;
    QString title;
    int attempts = 0;
    double points = 0;
    double possible = 0;

    // The share of its points the learners earned, 0…1: for a question worth one point, the
    // share of learners who earned it.
    double share() const { return possible > 0 ? points / possible : 0; }
};

struct Table
{
    std::vector<Row> rows;
    std::vector<QuestionShare> questions; // by course, then by number
    // The largest question number of any attempt: the CSV's question columns.
    int lastQuestion = 0;
};

// Reads every file of the folder; a file that is not a whole attempt is passed to `skipped`
// with the reason and left out. Nothing when the folder cannot be read.
using Skipped = std::function<void(const QString &file, const QString &why)>;
std::optional<Table> readFolder(const QString &folder, const Skipped &skipped);

} // namespace results
