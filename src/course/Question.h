#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

// Test questions as a teacher writes them in Moodle's GIFT text format, their scoring and
// feedback; plain data, apart from any widget.
namespace course {

enum class Kind
{
    Single,
    Multiple,
    TrueFalse,
    Short,
    Numerical,
    Skipped
};

// How the question text is to be shown; Moodle's own "moodle" format reads as plain text.
enum class TextFormat
{
    Plain,
    Html,
    Markdown
};

// An answer of a choice question, or an accepted answer of a field.
struct Option
{
    QString text;                          // shown text (choices) or accepted answer (short answer)
    double weight = 0;                     // percentage, -100..100; a '=' answer weighs 100
    double value = 0;                      // numerical: the accepted value...
    double tolerance = 0;                  // ...and how far from it an answer may be
    QString feedback;                      // what the learner reads after choosing this answer
    TextFormat format = TextFormat::Plain; // of `text`: its own mark or the question's
    TextFormat feedbackFormat = TextFormat::Plain; // of `feedback`, likewise

    bool right() const { return weight > 0; }
};

// How a test counts its points: Moodle's (every question one point, shared out by the
// answers' weights), or the built-in test's (a point for every right option chosen, none for a
// question with a wrong box checked).
enum class Scoring
{
    Moodle,
    RightOptions
};

struct Question
{
    int line = 0; // 1-based line where the question starts
    Kind kind = Kind::Single;
    QString title; // not shown
    QString text;  // escapes resolved, in `format`
    TextFormat format = TextFormat::Plain;
    // True/false: «Верно», «Неверно». Numerical: a last option with no text, weight 0 and
    // an endless tolerance holds the feedback for any other number, when the file gives one.
    std::vector<Option> options;
    QString generalFeedback;
    TextFormat generalFeedbackFormat = TextFormat::Plain;
    // Skipped questions: "matching", "essay", "description", or "malformed"
    // for one the reader could not make sense of (its problem says why).
    QString why;

    // Points possible: Moodle's 1 (GIFT gives no other mark), or one for each right option;
    // skipped 0.
    int points(Scoring scoring = Scoring::Moodle) const;
};

// What the learner did: one flag per option for choices, the typed text for fields.
struct Response
{
    std::vector<bool> checked;
    QString typed;
};

// The points the response earns. Moodle's share of the point, 0..1: single choice and
// true/false the chosen answer's weight; multiple the sum of the checked boxes' weights, held
// to 0..1; short answer and numerical the weight of the first answer matched. A short answer
// matches whatever its case, the spaces around it and ё written as е (`*` in an answer stands
// for any text); a number matches within an answer's tolerance.
double score(const Question &q, const Response &r, Scoring scoring = Scoring::Moodle);

// A text as the teacher wrote it, in its format.
struct Text
{
    QString text;
    TextFormat format = TextFormat::Plain;

    bool operator==(const Text &other) const
    {
        return text == other.text && format == other.format;
    }
};

// The feedback of the answers chosen (or typed), then the question's general feedback.
std::vector<Text> feedbackFor(const Question &q, const Response &r);

// The option a typed answer matches, the first in the teacher's order as Moodle takes it; -1
// for none, and for choice questions.
int matchingOption(const Question &q, const QString &typed);

// Something a teacher should hear about the file, in Russian.
struct Problem
{
    int line = 0; // 0: the file as a whole
    QString message;
    bool blocking = false; // the question or the file cannot be used
};

struct GiftFile
{
    std::vector<Question> questions; // skipped ones included, in file order
    std::vector<Problem> problems;
    bool cp1251 = false; // not UTF-8, read as Windows-1251
};

// Never throws and ends on any input.
GiftFile readGift(QByteArrayView bytes);

// A number as teachers and learners write it, a comma being a decimal point too; false for
// anything else, infinities included.
bool readNumber(QStringView text, double *value);

// The name giftdump and the checker use for a kind: "single", "multiple", ...
QString kindName(Kind kind);

} // namespace course
