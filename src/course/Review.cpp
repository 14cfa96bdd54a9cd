#include "course/Review.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace course {

namespace {
bool chosen(const Response &r, std::size_t i)
{
    return i < r.checked.size() && r.checked[i];
}

// A number of the teacher's as written: a decimal comma, as many places as it has.
QString numberText(double value)
{
    return QString::number(value, 'g', 12).replace(u'.', u',');
}

// A numerical answer as the learner may give it: the value with its tolerance, or the range.
QString numericalText(const Option &o)
{
    if (o.text.contains(QLatin1String("..")))
        return QStringLiteral("от %1 до %2")
            .arg(numberText(o.value - o.tolerance), numberText(o.value + o.tolerance));
    if (o.tolerance > 0)
        return numberText(o.value) + QStringLiteral(" ± ") + numberText(o.tolerance);
    return numberText(o.value);
}

// Multiple answers: every box that earns; otherwise the answers that earn the most.
bool isRightAnswer(const Question &q, const Option &o)
{
    if (q.kind == Kind::Multiple)
        return o.weight > 0;
    double best = 0;
    for (const Option &other : q.options)
        best = std::max(best, other.weight);
    return best > 0 && o.weight >= best;
}

std::vector<Text> rightAnswers(const Question &q)
{
    std::vector<Text> out;
    for (const Option &o : q.options) {
        if (!isRightAnswer(q, o))
            continue;
        if (q.kind == Kind::Numerical)
            out.push_back({numericalText(o), TextFormat::Plain});
        else
            out.push_back({o.text, o.format});
        // Of typed answers, the first, as Moodle shows it.
        if (q.kind == Kind::Short || q.kind == Kind::Numerical)
            break;
    }
    return out;
}
} // namespace

QString lowestMark()
{
    return QStringLiteral("2");
}

QString markFor(const std::vector<Mark> &marks, double scored, double possible)
{
    if (marks.empty())
        return {};
    const double percent = possible > 0 ? 100 * scored / possible : 0;
    for (const Mark &m : marks)
        // Shares a rounding away from the bound, as 2 of 3 against 66.67, still reach it.
        if (percent + 1e-6 >= m.percent)
            return m.name;
    return lowestMark();
}

Verdict verdictOf(double share)
{
    if (share > 0.999999)
        return Verdict::Right;
    return share < 0.000001 ? Verdict::Wrong : Verdict::Partial;
}

QuestionReview review(const Question &q, const Response &r, bool showAnswers, Scoring scoring)
{
    QuestionReview out;
    out.possible = q.points(scoring);
    out.earned = score(q, r, scoring);
    out.feedback = feedbackFor(q, r);
    if (showAnswers)
        out.right = rightAnswers(q);
    if (q.kind == Kind::Short || q.kind == Kind::Numerical) {
        out.answers.push_back({r.typed, TextFormat::Plain});
        if (!r.typed.trimmed().isEmpty())
            out.marks.push_back(out.earned > 0 ? OptionMark::Earns : OptionMark::Loses);
        else
            out.marks.push_back(OptionMark::None);
        return out;
    }
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        const Option &o = q.options[i];
        OptionMark mark = OptionMark::None;
        if (chosen(r, i)) {
            out.answers.push_back({o.text, o.format});
            mark = o.weight > 0 ? OptionMark::Earns : OptionMark::Loses;
        } else if (showAnswers && isRightAnswer(q, o)) {
            mark = OptionMark::RightMissed;
        }
        out.marks.push_back(mark);
    }
    return out;
}

Outcome check(const std::vector<Question> &asked, const std::vector<Response> &responses,
              const TestSettings &settings)
{
    Outcome out;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        out.questions.push_back(review(asked[i], i < responses.size() ? responses[i] : Response(),
                                       settings.showAnswers, settings.scoring));
        out.scored += out.questions.back().earned;
        out.possible += out.questions.back().possible;
    }
    out.mark = markFor(settings.marks, out.scored, out.possible);
    return out;
}

QString decimalText(double value)
{
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == u"-0")
        text = QStringLiteral("0");
    return text.replace(u'.', u',');
}

std::vector<Question> drawAttempt(const std::vector<Question> &test, const TestSettings &settings,
                                  QRandomGenerator &random)
{
    std::vector<std::size_t> picked(test.size());
    std::iota(picked.begin(), picked.end(), 0);
    if (settings.questions > 0 && std::size_t(settings.questions) < test.size()) {
        std::shuffle(picked.begin(), picked.end(), random);
        picked.resize(std::size_t(settings.questions));
        std::sort(picked.begin(), picked.end());
    }
    std::vector<Question> out;
    out.reserve(picked.size());
    for (std::size_t i : picked) {
        out.push_back(test[i]);
        Question &q = out.back();
        if (settings.shuffleAnswers && (q.kind == Kind::Single || q.kind == Kind::Multiple))
            std::shuffle(q.options.begin(), q.options.end(), random);
    }
    return out;
}

} // namespace course
