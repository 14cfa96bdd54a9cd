#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One attempt at a teacher's test as plain data, and its file: JSON with a format version.
namespace results {

struct AnsweredQuestion
{
    int number = 0; // as the test window numbers it, from 1
    QString title;  // the teacher's title of the question; may be empty
    double points = 0;
    double possible = 0;
    QStringList answers; // the options chosen, or the one text typed
};

struct Attempt
{
    QString course;
    QString learner;
    QString group; // the learner's class; may be empty
    QDateTime started;
    QDateTime finished;
    double points = 0;
    double possible = 0;
    QString mark; // empty when the course gives no marks
    std::vector<AnsweredQuestion> questions;
};

// The version this program writes; files of a later version are not read.
constexpr int kFormatVersion = 1;

QByteArray toJson(const Attempt &attempt);
// Nothing for anything that is not a whole attempt file of a version this program reads;
// `why` then says what is wrong, in Russian.
std::optional<Attempt> fromJson(const QByteArray &bytes, QString *why = nullptr);

// The learner's name as a part of a file name on any file system: letters, digits and
// "-" only, runs of anything else as one "_", at most kSafeNameLength characters, never
// empty and never a name Windows reserves for a device.
constexpr int kSafeNameLength = 40;
QString safeName(const QString &learner);

// A new attempt's file name: when it ended, whose it is and a random part,
// "2026-05-14_10-42-07_Иванов_Иван_3f9c2a1b.json".
QString attemptFileName(const Attempt &attempt);

// A time as ISO 8601 with its offset from UTC, "2026-05-14T10:42:07+03:00".
QString isoTime(const QDateTime &time);

} // namespace results
