#include "course/Question.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace course {

namespace {

bool anyChecked(const Response &r)
{
    for (bool checked : r.checked)
        if (checked)
            return true;
    return false;
}

bool checked(const Response &r, std::size_t i)
{
    return i < r.checked.size() && r.checked[i];
}

// Short answers match whatever the case, the spaces around and ё written as е.
QString normalizedAnswer(const QString &text)
{
    QString out = text.trimmed().toLower();
    out.replace(QChar(u'ё'), QChar(u'е'));
    return out;
}

// A short answer as Moodle compares it: `*` stands for any text, `\*` for a star.
bool matchesShort(const QString &accepted, const QString &typed)
{
    const QString answer = normalizedAnswer(accepted);
    if (!answer.contains(u'*'))
        return answer == typed;
    QString pattern;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        if (answer[i] == u'\\' && i + 1 < answer.size() && answer[i + 1] == u'*')
            pattern += QRegularExpression::escape(answer[++i]);
        else if (answer[i] == u'*')
            pattern += QLatin1String(".*");
        else
            pattern += QRegularExpression::escape(answer[i]);
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(typed)
        .hasMatch();
}

// The answer a typed text matches, the first in the teacher's order as Moodle takes it, or -1.
int matchingOption(const Question &q, const QString &typed)
{
    if (q.kind == Kind::Short) {
        const QString answer = normalizedAnswer(typed);
        if (answer.isEmpty())
            return -1;
        for (std::size_t i = 0; i < q.options.size(); ++i)
            if (matchesShort(q.options[i].text, answer))
                return int(i);
        return -1;
    }
    double value = 0;
    if (!readNumber(typed, &value))
        return -1;
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        const Option &o = q.options[i];
        // The slack keeps 0.1 + 0.2 within a tolerance of 0.3 - 0.1 and the like.
        if (std::fabs(value - o.value) <= o.tolerance + 1e-9 * std::max(1.0, std::fabs(o.value)))
            return int(i);
    }
    return -1;
}

} // namespace

bool readNumber(QStringView text, double *value)
{
    QString number = text.trimmed().toString();
    number.replace(u',', u'.');
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok && std::isfinite(*value);
}

int Question::points() const
{
    switch (kind) {
    case Kind::Skipped:
        return 0;
    case Kind::Multiple: {
        int count = 0;
        for (const Option &o : options)
            count += o.right() ? 1 : 0;
        return count;
    }
    default:
        return 1;
    }
}

int score(const Question &q, const Response &r)
{
    switch (q.kind) {
    case Kind::Single:
    case Kind::TrueFalse: {
        if (!anyChecked(r))
            return 0;
        for (std::size_t i = 0; i < q.options.size(); ++i)
            if (checked(r, i) && !q.options[i].right())
                return 0;
        return 1;
    }
    case Kind::Multiple: {
        int points = 0;
        for (std::size_t i = 0; i < q.options.size(); ++i) {
            if (!checked(r, i))
                continue;
            if (!q.options[i].right())
                return 0;
            ++points;
        }
        return points;
    }
    case Kind::Short:
    case Kind::Numerical: {
        const int i = matchingOption(q, r.typed);
        return i >= 0 && q.options[std::size_t(i)].right() ? 1 : 0;
    }
    case Kind::Skipped:
        break;
    }
    return 0;
}

QString feedbackFor(const Question &q, const Response &r)
{
    if (q.kind == Kind::Skipped || score(q, r) == q.points())
        return {};
    QStringList parts;
    if (q.kind == Kind::Short || q.kind == Kind::Numerical) {
        const int i = matchingOption(q, r.typed);
        if (i >= 0)
            parts << q.options[std::size_t(i)].feedback;
    } else {
        for (std::size_t i = 0; i < q.options.size(); ++i)
            if (checked(r, i))
                parts << q.options[i].feedback;
    }
    parts << q.generalFeedback;
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\n'));
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Single:
        return QStringLiteral("single");
    case Kind::Multiple:
        return QStringLiteral("multiple");
    case Kind::TrueFalse:
        return QStringLiteral("truefalse");
    case Kind::Short:
        return QStringLiteral("short");
    case Kind::Numerical:
        return QStringLiteral("numerical");
    case Kind::Skipped:
        break;
    }
    return QStringLiteral("skipped");
}

} // namespace course
