#include "results/Attempt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace results {

namespace {
// What marks a JSON file as an attempt, apart from any other JSON a folder may hold.
const QLatin1String kFormatName("zeltravin-attempt");

bool isNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

std::optional<AnsweredQuestion> questionFromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue number = o[u"number"], points = o[u"points"], possible = o[u"possible"];
    if (!isNumber(number) || !isNumber(points) || !isNumber(possible) || number.toInt() < 1 ||
        possible.toDouble() < 0)
        return std::nullopt;
    AnsweredQuestion q{number.toInt(), o[u"title"].toString(), points.toDouble(),
                       possible.toDouble(), {}};
    const QJsonArray answers = o[u"answers"].toArray();
    q.answers.reserve(answers.size());
    for (const QJsonValue &answer : answers)
        q.answers << answer.toString();
    return q;
}

bool reservedOnWindows(const QString &name)
{
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL")};
    const QString upper = name.toUpper();
    if (devices.contains(upper))
        return true;
    // COM1…COM9 and LPT1…LPT9, with the superscript digits Windows counts too.
    return upper.size() == 4 && (upper.startsWith(u"COM") || upper.startsWith(u"LPT")) &&
           (upper[3].isDigit() || upper[3] == u'¹' || upper[3] == u'²' || upper[3] == u'³');
}
} // namespace

QString isoTime(const QDateTime &time)
{
    // A local time is written with its offset, so that the file says when wherever it is read;
    // UTC too, as "+00:00" rather than Qt's "Z", so that every file spells it alike.
    QString text = time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
    if (text.endsWith(u'Z'))
        text.replace(text.size() - 1, 1, QStringLiteral("+00:00"));
    return text;
}

QByteArray toJson(const Attempt &attempt)
{
    QJsonArray questions;
    for (const AnsweredQuestion &q : attempt.questions)
        questions.append(QJsonObject{{u"number"_s, q.number},
                                     {u"title"_s, q.title},
                                     {u"points"_s, q.points},
                                     {u"possible"_s, q.possible},
                                     {u"answers"_s, QJsonArray::fromStringList(q.answers)}});
    QJsonObject o{{u"format"_s, kFormatName},
                  {u"version"_s, kFormatVersion},
                  {u"course"_s, attempt.course},
                  {u"learner"_s, attempt.learner},
                  {u"class"_s, attempt.group},
                  {u"started"_s, isoTime(attempt.started)},
                  {u"finished"_s, isoTime(attempt.finished)},
                  {u"points"_s, attempt.points},
                  {u"possible"_s, attempt.possible},
                  {u"questions"_s, questions}};
    if (!attempt.mark.isEmpty())
        o.insert(u"mark"_s, attempt.mark);
    return QJsonDocument(o).toJson();
}

std::optional<Attempt> fromJson(const QByteArray &bytes, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("не файл попытки (не JSON)"));
    const QJsonObject o = document.object();
    if (o[u"format"].toString() != kFormatName)
        return refuse(QStringLiteral("не файл попытки"));
    if (!isNumber(o[u"version"]) || o[u"version"].toInt() > kFormatVersion)
        return refuse(QStringLiteral("попытка записана более новой версией программы"));
    const QJsonValue points = o[u"points"], possible = o[u"possible"];
    Attempt a;
    a.course = o[u"course"].toString();
    a.learner = o[u"learner"].toString();
    a.group = o[u"class"].toString();
    a.started = QDateTime::fromString(o[u"started"].toString(), Qt::ISODate);
    a.finished = QDateTime::fromString(o[u"finished"].toString(), Qt::ISODate);
    a.points = points.toDouble();
    a.possible = possible.toDouble();
    a.mark = o[u"mark"].toString();
    if (a.learner.isEmpty() || !a.finished.isValid() || !isNumber(points) || !isNumber(possible) ||
        a.possible < 0)
        return refuse(QStringLiteral("файл попытки повреждён"));
    const QJsonArray questions = o[u"questions"].toArray();
    a.questions.reserve(size_t(questions.size()));
    for (const QJsonValue &value : questions) {
        std::optional<AnsweredQuestion> q = questionFromJson(value);
        if (!q)
            return refuse(QStringLiteral("файл попытки повреждён"));
        a.questions.push_back(std::move(*q));
    }
    return a;
}

QString safeName(const QString &learner)
{
    // Letters and digits of any script are safe everywhere; anything else (separators, dots,
    // control characters, spaces) becomes one "_" between them. Surrogate halves are not
    // letters here, so a character is never cut in two.
    QString out;
    bool gap = false;
    for (const QChar c : learner) {
        if (out.size() >= kSafeNameLength)
            break;
        if (!c.isLetterOrNumber() && c != u'-') {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out += u'_';
        out += c;
        gap = false;
    }
    out.truncate(kSafeNameLength);
    if (out.endsWith(u'_'))
        out.chop(1);
    if (out.isEmpty())
        return QStringLiteral("без_имени");
    if (reservedOnWindows(out))
        out += u'_';
    return out;
}

QString attemptFileName(const Attempt &attempt)
{
    const quint32 random = QRandomGenerator::system()->generate();
    return attempt.finished.toString(u"yyyy-MM-dd_HH-mm-ss") + u'_' + safeName(attempt.learner) +
           u'_' + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0')) +
           QStringLiteral(".json");
}

} // namespace results
