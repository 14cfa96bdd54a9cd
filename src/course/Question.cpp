#include "course/Question.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace course {

namespace {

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

} // namespace

int matchingOption(const Question &q, const QString &typed)
{
    if (q.kind != Kind::Short && q.kind != Kind::Numerical)
        return -1;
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

bool readNumber(QStringView text, double *value)
{
    QString number = text.trimmed().toString();
    number.replace(u',', u'.');
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok && std::isfinite(*value);
}

int Question::points(Scoring scoring) const
{
    if (kind == Kind::Skipped)
        return 0;
    if (scoring == Scoring::Moodle)
        return 1;
    return int(
        std::count_if(options.begin(), options.end(), [](const Option &o) { return o.right(); }));
}

namespace {
// The built-in rule: each right option chosen a point, a wrong box checked none for the
// question.
int rightOptionsChosen(const Question &q, const Response &r)
{
    int points = 0;
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        if (!checked(r, i))
            continue;
        if (q.options[i].right())
            ++points;
        else if (q.kind == Kind::Multiple)
            return 0;
    }
    return points;
}
} // namespace

double score(const Question &q, const Response &r, Scoring scoring)
{
    if (scoring == Scoring::RightOptions)
        return rightOptionsChosen(q, r);
    double share = 0;
    switch (q.kind) {
    case Kind::Single:
    case Kind::TrueFalse: {
        // One answer only: more than one chosen, which the window never lets happen, earns nothing.
        int chosen = 0;
        for (std::size_t i = 0; i < q.options.size(); ++i)
            if (checked(r, i)) {
                share = q.options[i].weight / 100;
                ++chosen;
            }
        if (chosen != 1)
            share = 0;
        break;
    }
    case Kind::Multiple:
        for (std::size_t i = 0; i < q.options.size(); ++i)
            if (checked(r, i))
                share += q.options[i].weight / 100;
        break;
    case Kind::Short:
    case Kind::Numerical: {
        const int i = matchingOption(q, r.typed);
        if (i >= 0)
            share = q.options[std::size_t(i)].weight / 100;
        break;
    }
    case Kind::Skipped:
        break;
    }
    return std::clamp(share, 0.0, 1.0);
}

std::vector<Text> feedbackFor(const Question &q, const Response &r)
{
    std::vector<Text> parts;
    if (q.kind == Kind::Skipped)
        return parts;
    const auto add = [&parts](const QString &text, TextFormat format) {
        if (!text.isEmpty())
            parts.push_back({text, format});
    };
    if (q.kind == Kind::Short || q.kind == Kind::Numerical) {
        const int i = matchingOption(q, r.typed);
        if (i >= 0)
            add(q.options[std::size_t(i)].feedback, q.options[std::size_t(i)].feedbackFormat);
    } else {
        for (std::size_t i = 0; i < q.options.size(); ++i)
            if (checked(r, i))
                add(q.options[i].feedback, q.options[i].feedbackFormat);
    }
    add(q.generalFeedback, q.generalFeedbackFormat);
    return parts;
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
