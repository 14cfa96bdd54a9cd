#include "course/Question.h"
#include "coursefile/Limits.h"
#include "coursefile/SafeFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>

namespace {

// One value as compact JSON; the keys are written by hand to keep them in the documented order.
QByteArray json(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A number to twelve digits, so that 3.14 - 0.01 reads 3.13; null for one without bounds
// (the catch-all answer of a numerical question).
QByteArray number(double value)
{
    return std::isfinite(value) ? QByteArray::number(value, 'g', 12) : QByteArray("null");
}

// What an answer gives: its weight in per cent and its feedback; a number's accepted value
// with its tolerance, and the range that makes.
QByteArray option(const course::Question &q, const course::Option &o)
{
    QByteArray out = "{\"text\": " + json(o.text) + ", \"right\": " + json(o.right()) +
                     ", \"weight\": " + json(o.weight);
    if (q.kind == course::Kind::Numerical)
        out += ", \"value\": " + number(o.value) + ", \"tolerance\": " + number(o.tolerance) +
               ", \"min\": " + number(o.value - o.tolerance) +
               ", \"max\": " + number(o.value + o.tolerance);
    return out + ", \"feedback\": " + json(o.feedback) + '}';
}

QByteArray line(const course::Question &q)
{
    QByteArray options;
    if (q.kind != course::Kind::Skipped) {
        for (const course::Option &o : q.options) {
            if (!options.isEmpty())
                options += ", ";
            options += option(q, o);
        }
    }
    QByteArray out = "{\"line\": " + QByteArray::number(q.line) +
                     ", \"kind\": " + json(course::kindName(q.kind)) +
                     ", \"title\": " + json(q.title) + ", \"text\": " + json(q.text) +
                     ", \"options\": [" + options +
                     "], \"points\": " + QByteArray::number(q.points()) +
                     ", \"feedback\": " + json(q.generalFeedback);
    if (q.kind == course::Kind::Skipped)
        out += ", \"why\": " + json(q.why);
    return out + "}\n";
}

} // namespace

// giftdump FILE: prints what the program makes of a GIFT test, one question per line as JSON.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: giftdump FILE\n", stderr);
        return 2;
    }
    // Read as the program reads a course's test: a regular file (a pipe would never end),
    // within the test's size; the file's own folder is its course's.
    const QString path = QString::fromLocal8Bit(argv[1]);
    const course::FileRead file =
        course::readInside(QFileInfo(path).canonicalPath(), path, course::limits::kTestBytes);
    if (file.look.refusal != course::Refusal::None) {
        const QString why = course::refusalText(file.look, QStringLiteral("теста"), path,
                                                course::limits::kTestBytes);
        std::fprintf(stderr, "giftdump: %s\n", qUtf8Printable(why));
        return 1;
    }
    for (const course::Question &q : course::readGift(file.bytes).questions) {
        const QByteArray out = line(q);
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    }
    return 0;
}
