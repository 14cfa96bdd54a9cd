#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

// Test questions as a teacher writes them in Moodle's GIFT text format, their scoring and
// feedback; plain data, apart from any widget.
namespace course {

enum class Kind { Single, Multiple, TrueFalse, Short, Numerical, Skipped };

// How the question text is to be shown; Moodle's own "moodle" format reads as plain text.
enum class TextFormat { Plain, Html, Markdown };

// An answer of a choice question, or an accepted answer of a field.
struct Option
{
    QString text;      // shown text (choices) or accepted answer (short answer)
    double weight = 0; // percentage, -100..100; a '=' answer weighs 100
    double value = 0;  // numerical: the accepted value...
    double tolerance = 0; // ...and how far from it an answer may be
    QString feedback;  // what the learner reads after choosing this answer
    TextFormat format = TextFormat::Plain; // of `text`: its own mark or the question's

    bool right() const { return weight > 0; }
};

struct Question
{
    int line = 0; // 1-based line where the question starts
    Kind kind = Kind::Single;
    QString title; // not shown
    QString text;  // escapes resolved, in `format`
    TextFormat format = TextFormat::Plain;
    std::vector<Option> options; // true/false: «Верно», «Неверно»
    QString generalFeedback;
    QString why; // skipped questions: which kind it was ("matching", "essay", ...)

    // Points possible: 1; a multiple-answer question one for each right option; skipped 0.
    int points() const;
};

// What the learner did: one flag per option for choices, the typed text for fields.
struct Response
{
    std::vector<bool> checked;
    QString typed;
};

int score(const Question &q, const Response &r);

// Empty when the response earns all the question's points; otherwise the feedback of the
// answers chosen (or typed) and then the question's general feedback, one per line.
QString feedbackFor(const Question &q, const Response &r);

// Something a teacher should hear about the file, in Russian.
struct Problem
{
    int line = 0;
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

// The name giftdump and the checker use for a kind: "single", "multiple", ...
QString kindName(Kind kind);

} // namespace course
