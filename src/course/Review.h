#pragma once

#include "course/Question.h"

#include <QRandomGenerator>
#include <QString>
#include <vector>

// What a learner's attempt at a teacher's test comes to, as Moodle's quiz reviews it: the
// share of each question's point, the feedback, the right answers, the mark; and how an
// attempt is drawn and shuffled. Plain data, apart from any widget.
namespace course {

// A mark by the share of points: `name` from `percent` up.
struct Mark
{
    QString name;
    double percent = 0;
    int line = 0; // in the course file
};

// The teacher's settings of the test, from the course file.
struct TestSettings
{
    bool showAnswers = false;    // the right answers in the review
    bool shuffleAnswers = false; // choice options in a new order each attempt
    int questions = 0;           // asked in each attempt, drawn at random; 0: all, in file order
    int questionsLine = 0;
    std::vector<Mark> marks; // highest first; none: no mark is given
    Scoring scoring = Scoring::Moodle;
};

// The mark below the lowest a teacher gives.
QString lowestMark();
// The mark for the points, or an empty string when the teacher gives no marks.
QString markFor(const std::vector<Mark> &marks, double scored, double possible);

// A share as Moodle states it: right above 0.999999, wrong below 0.000001, partial between.
enum class Verdict
{
    Wrong,
    Partial,
    Right
};
Verdict verdictOf(double share);

// What the review marks beside an option (or the field of a typed answer).
enum class OptionMark
{
    None,
    Earns,      // chosen and earning: ✓
    Loses,      // chosen and earning nothing: ✗
    RightMissed // not chosen, but right (only when the right answers are shown)
};

struct QuestionReview
{
    double earned = 0;             // points earned, a share of the point possible
    double possible = 0;           // 1 for every question asked
    std::vector<Text> answers;     // what the learner gave: the chosen options or the typed text
    std::vector<Text> feedback;    // the chosen answers' feedback, then the general feedback
    std::vector<Text> right;       // the right answers, when the settings show them
    std::vector<OptionMark> marks; // one per option; for a field, one for the field
};

QuestionReview review(const Question &q, const Response &r, bool showAnswers,
                      Scoring scoring = Scoring::Moodle);

// A whole attempt checked.
struct Outcome
{
    std::vector<QuestionReview> questions; // in the order asked
    double scored = 0;
    double possible = 0;
    QString mark; // empty without the teacher's marks
};

Outcome check(const std::vector<Question> &asked, const std::vector<Response> &responses,
              const TestSettings &settings);

// Points as the review writes them: a decimal comma, two places at most, no trailing zeros.
QString decimalText(double value);

// The questions of one attempt: drawn when the settings ask for fewer than the test has (kept
// in file order), their options shuffled when the settings say so (true/false never).
std::vector<Question> drawAttempt(const std::vector<Question> &test, const TestSettings &settings,
                                  QRandomGenerator &random);

} // namespace course
