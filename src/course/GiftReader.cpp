#include "course/Question.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace course {
namespace {

// While a question is taken apart, an escaped special character stands as a Unicode
// noncharacter, so that no split sees it; the file's own noncharacters become U+FFFD first.
constexpr char16_t kHiddenFirst = 0xFDD0;
constexpr char16_t kHiddenLast = 0xFDEF;
const QString kEscapable = QStringLiteral("~=#{}:\\");

QChar hidden(qsizetype index)
{
    return QChar(char16_t(kHiddenFirst + index));
}

// The text as shown: escaped characters back as themselves.
QString revealed(QStringView text)
{
    QString out = text.trimmed().toString();
    for (QChar &c : out)
        if (c.unicode() >= kHiddenFirst && c.unicode() < kHiddenFirst + kEscapable.size())
            c = kEscapable[c.unicode() - kHiddenFirst];
    return out;
}

// Appends one line of the file with its escapes hidden and `\n` made a line break.
void appendHidingEscapes(QStringView line, QString &out)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.unicode() >= kHiddenFirst && c.unicode() <= kHiddenLast) {
            out += QChar::ReplacementCharacter;
            continue;
        }
        if (c == u'\\' && i + 1 < line.size()) {
            const qsizetype special = kEscapable.indexOf(line[i + 1]);
            if (special >= 0 || line[i + 1] == u'n') {
                out += special >= 0 ? hidden(special) : QChar(u'\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
}

QString decode(QByteArrayView bytes, bool *cp1251)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    *cp1251 = utf8.hasError();
    if (*cp1251) {
        QStringDecoder windows("windows-1251");
        text = windows(bytes);
    }
    return text;
}

QString kindInRussian(const QString &why)
{
    if (why == u"matching")
        return QStringLiteral("на соответствие");
    if (why == u"essay")
        return QStringLiteral("эссе");
    return QStringLiteral("описание без ответов");
}

// A leading `[html]`, `[markdown]`, `[plain]` or `[moodle]`; any other bracket is text.
QStringView takeFormat(QStringView text, TextFormat *format)
{
    const QStringView trimmed = text.trimmed();
    if (!trimmed.startsWith(u'['))
        return text;
    const qsizetype end = trimmed.indexOf(u']');
    if (end < 0)
        return text;
    const QString name = trimmed.mid(1, end - 1).toString().toLower();
    if (name == u"html")
        *format = TextFormat::Html;
    else if (name == u"markdown")
        *format = TextFormat::Markdown;
    else if (name == u"plain" || name == u"moodle")
        *format = TextFormat::Plain;
    else
        return text;
    return trimmed.mid(end + 1);
}

// Feedback in its own format when it gives one, else in `*format`, the question's.
QString feedbackText(QStringView text, TextFormat *format)
{
    return revealed(takeFormat(text, format));
}

// A leading `%50%` weight; answers without one keep `fallback`.
QStringView takeWeight(QStringView answer, double fallback, double *weight)
{
    *weight = fallback;
    if (!answer.startsWith(u'%'))
        return answer;
    const qsizetype end = answer.indexOf(u'%', 1);
    double value = 0;
    if (end < 0 || !readNumber(answer.mid(1, end - 1), &value))
        return answer;
    *weight = std::clamp(value, -100.0, 100.0);
    return answer.mid(end + 1);
}

struct Answer
{
    QStringView text;
    double weight;
};

// The answers of a list, each starting at one of the marks: `=` answers weigh 100 and `~`
// ones 0 unless a `%50%` says otherwise; text before the first mark is an answer weighing
// `leading`, as Moodle takes it.
std::vector<Answer> splitAnswers(QStringView answers, QStringView marks, double leading)
{
    std::vector<Answer> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= answers.size(); ++i) {
        if (i < answers.size() && (i == 0 || !marks.contains(answers[i])))
            continue;
        QStringView part = answers.mid(start, i - start).trimmed();
        if (start > 0 || !part.isEmpty()) {
            double fallback = leading;
            if (part.startsWith(u'=') || part.startsWith(u'~')) {
                fallback = part.startsWith(u'=') ? 100 : 0;
                part = part.mid(1).trimmed();
            }
            Answer answer{{}, 0};
            answer.text = takeWeight(part, fallback, &answer.weight);
            out.push_back(answer);
        }
        start = i;
    }
    return out;
}

class BlockReader
{
public:
    BlockReader(const QString &text, const std::vector<std::pair<qsizetype, int>> &lines,
                GiftFile &file)
        : m_text(text), m_lines(lines), m_file(file)
    {
    }

    void read();

private:
    int lineAt(qsizetype offset) const;
    void problem(qsizetype offset, const QString &message, bool blocking);
    void skip(const QString &why);
    void malformed(qsizetype offset, const QString &message);
    void readChoices(QStringView answers);
    void readTrueFalse(QStringView answers);
    void readShort(QStringView answers);
    bool readNumerical(QStringView answers, qsizetype offset);
    Option option(const Answer &answer);
    void keep(Option o);
    void checkAnswers(qsizetype offset);

    const QString &m_text;
    const std::vector<std::pair<qsizetype, int>> &m_lines; // where each line starts in m_text
    GiftFile &m_file;
    Question m_question;
    int m_emptyAnswers = 0;
};

int BlockReader::lineAt(qsizetype offset) const
{
    auto next = std::upper_bound(m_lines.begin(), m_lines.end(), offset,
                                 [](qsizetype o, const auto &line) { return o < line.first; });
    return next == m_lines.begin() ? m_lines.front().second : std::prev(next)->second;
}

void BlockReader::problem(qsizetype offset, const QString &message, bool blocking)
{
    m_file.problems.push_back({lineAt(offset), message, blocking});
}

void BlockReader::skip(const QString &why)
{
    m_question.kind = Kind::Skipped;
    m_question.why = why;
    m_question.options.clear();
    if (why != u"malformed")
        problem(0,
                QStringLiteral("Вопрос пропущен: программа не задаёт вопросы вида «%1»")
                    .arg(kindInRussian(why)),
                false);
}

void BlockReader::malformed(qsizetype offset, const QString &message)
{
    problem(offset, message, true);
    skip(QStringLiteral("malformed"));
}

Option BlockReader::option(const Answer &answer)
{
    Option o;
    o.weight = answer.weight;
    QStringView text = answer.text;
    const qsizetype hash = text.indexOf(u'#');
    if (hash > 0) {
        o.feedbackFormat = m_question.format;
        o.feedback = feedbackText(text.mid(hash + 1), &o.feedbackFormat);
        text = text.left(hash);
    }
    o.format = m_question.format;
    o.text = revealed(takeFormat(text, &o.format));
    return o;
}

void BlockReader::readChoices(QStringView answers)
{
    m_question.kind = answers.contains(u'=') ? Kind::Single : Kind::Multiple;
    for (const Answer &answer : splitAnswers(answers, u"~=", 0))
        keep(option(answer));
}

// An answer without text is left out and told about once the list is read.
void BlockReader::keep(Option o)
{
    if (o.text.isEmpty())
        ++m_emptyAnswers;
    else
        m_question.options.push_back(std::move(o));
}

void BlockReader::readTrueFalse(QStringView answers)
{
    const QList<QStringView> parts = answers.split(u'#');
    const bool isTrue = parts[0].trimmed().toString().toUpper().startsWith(u'T');
    m_question.kind = Kind::TrueFalse;
    m_question.options.resize(2);
    Option &yes = m_question.options[0];
    Option &no = m_question.options[1];
    yes.text = QStringLiteral("Верно");
    no.text = QStringLiteral("Неверно");
    Option &right = isTrue ? yes : no;
    Option &wrong = isTrue ? no : yes;
    right.weight = 100;
    right.feedbackFormat = wrong.feedbackFormat = m_question.format;
    if (parts.size() > 1)
        wrong.feedback = feedbackText(parts[1], &wrong.feedbackFormat);
    if (parts.size() > 2)
        right.feedback =
            feedbackText(answers.mid(parts[0].size() + parts[1].size() + 2), &right.feedbackFormat);
}

void BlockReader::readShort(QStringView answers)
{
    m_question.kind = Kind::Short;
    for (const Answer &answer : splitAnswers(answers, u"=", 100))
        keep(option(answer));
}

bool BlockReader::readNumerical(QStringView answers, qsizetype offset)
{
    m_question.kind = Kind::Numerical;
    answers = answers.mid(1);
    // `~#text` after the answers: what any other number hears.
    const qsizetype otherwise = answers.indexOf(u'~');
    QStringView otherFeedback;
    if (otherwise >= 0) {
        otherFeedback = answers.mid(otherwise + 1).trimmed();
        answers = answers.left(otherwise);
    }
    for (const Answer &answer : splitAnswers(answers, u"=", 100)) {
        Option o = option(answer);
        const qsizetype range = o.text.indexOf(QLatin1String(".."));
        const qsizetype colon = o.text.indexOf(u':');
        bool ok = false;
        if (range > 0) {
            double low = 0, high = 0;
            ok = readNumber(QStringView(o.text).left(range), &low) &&
                 readNumber(QStringView(o.text).mid(range + 2), &high);
            o.value = (low + high) / 2;
            o.tolerance = std::fabs(high - low) / 2;
        } else if (colon > 0) {
            ok = readNumber(QStringView(o.text).left(colon), &o.value) &&
                 readNumber(QStringView(o.text).mid(colon + 1), &o.tolerance);
            o.tolerance = std::fabs(o.tolerance);
        } else {
            ok = readNumber(o.text, &o.value);
        }
        if (!ok) {
            malformed(offset, QStringLiteral("Ответ «%1» не число").arg(o.text));
            return false;
        }
        m_question.options.push_back(std::move(o));
    }
    if (!otherFeedback.isEmpty() && !m_question.options.empty()) {
        Option any;
        any.tolerance = HUGE_VAL;
        any.feedbackFormat = m_question.format;
        any.feedback =
            feedbackText(otherFeedback.startsWith(u'#') ? otherFeedback.mid(1) : otherFeedback,
                         &any.feedbackFormat);
        m_question.options.push_back(std::move(any));
    }
    return true;
}

void BlockReader::checkAnswers(qsizetype offset)
{
    if (m_question.options.empty()) {
        malformed(offset, QStringLiteral("Нет ни одного ответа"));
        return;
    }
    if (m_emptyAnswers > 0)
        problem(offset, QStringLiteral("Пустой ответ пропущен"), false);
    const auto right = std::count_if(m_question.options.begin(), m_question.options.end(),
                                     [](const Option &o) { return o.right(); });
    if (right == 0)
        problem(offset, QStringLiteral("Нет ни одного верного ответа"), true);
    else if (m_question.kind == Kind::Single &&
             std::count_if(m_question.options.begin(), m_question.options.end(),
                           [](const Option &o) { return o.weight >= 100; }) > 1)
        problem(offset, QStringLiteral("Несколько верных ответов: засчитывается любой из них"),
                false);
}

void BlockReader::read()
{
    m_question.line = m_lines.front().second;
    qsizetype bodyStart = 0;
    while (bodyStart < m_text.size() && m_text[bodyStart].isSpace())
        ++bodyStart;
    if (QStringView(m_text).mid(bodyStart).startsWith(u"::")) {
        const qsizetype end = m_text.indexOf(QLatin1String("::"), bodyStart + 2);
        if (end < 0) {
            problem(bodyStart, QStringLiteral("Название вопроса не закрыто знаками «::»"), false);
            bodyStart += 2;
        } else {
            m_question.title =
                revealed(QStringView(m_text).mid(bodyStart + 2, end - bodyStart - 2));
            bodyStart = end + 2;
        }
    }
    const QStringView body = QStringView(m_text).mid(bodyStart);
    const qsizetype open = body.indexOf(u'{');
    const qsizetype close = body.indexOf(u'}');
    const QStringView before = open < 0 ? body : body.left(open);
    m_question.text = revealed(takeFormat(before, &m_question.format));
    if (open < 0 && close < 0) {
        skip(QStringLiteral("description"));
    } else if (close < 0) {
        malformed(bodyStart + open, QStringLiteral("Нет закрывающей фигурной скобки «}»"));
    } else if (open < 0 || close < open) {
        malformed(bodyStart + close, QStringLiteral("Лишняя закрывающая фигурная скобка «}»"));
    } else {
        // Text after the answers is Moodle's missing-word form: a blank where the answers stand.
        const QStringView after = body.mid(close + 1);
        if (!after.trimmed().isEmpty())
            m_question.text = revealed(takeFormat(before, &m_question.format).toString() +
                                       QStringLiteral("_____") + after.toString());
        const qsizetype answersAt = bodyStart + open;
        QStringView answers = body.mid(open + 1, close - open - 1);
        const qsizetype general = answers.lastIndexOf(QLatin1String("####"));
        if (general >= 0) {
            m_question.generalFeedbackFormat = m_question.format;
            m_question.generalFeedback =
                feedbackText(answers.mid(general + 4), &m_question.generalFeedbackFormat);
            answers = answers.left(general);
        }
        answers = answers.trimmed();
        const qsizetype hash = answers.indexOf(u'#');
        const QString word = answers.left(hash > 0 ? hash : answers.size()).trimmed().toString();
        static const QStringList trueFalse = {"T", "TRUE", "F", "FALSE"};
        if (answers.isEmpty()) {
            skip(QStringLiteral("essay"));
        } else if (answers.startsWith(u'#')) {
            if (readNumerical(answers, answersAt))
                checkAnswers(answersAt);
        } else if (answers.contains(u'~')) {
            readChoices(answers);
            checkAnswers(answersAt);
        } else if (answers.contains(u'=') && answers.contains(QLatin1String("->"))) {
            skip(QStringLiteral("matching"));
        } else if (trueFalse.contains(word, Qt::CaseInsensitive)) {
            readTrueFalse(answers);
        } else {
            readShort(answers);
            checkAnswers(answersAt);
        }
        if (m_question.kind != Kind::Skipped && m_question.text.isEmpty())
            problem(0, QStringLiteral("У вопроса нет текста"), false);
    }
    m_file.questions.push_back(std::move(m_question));
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// Lines Moodle passes over inside a question: comments and category names.
bool isIgnored(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"//") || trimmed.startsWith(u"$CATEGORY:");
}

} // namespace

GiftFile readGift(QByteArrayView bytes)
{
    GiftFile file;
    const QString text = decode(bytes, &file.cp1251);
    QString block;
    std::vector<std::pair<qsizetype, int>> lines;
    auto flush = [&] {
        if (!lines.empty())
            BlockReader(block, lines, file).read();
        block.resize(0); // keeps the room for the next question
        lines.clear();
    };
    int number = 0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype end = lineStart;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = QStringView(text).mid(lineStart, end - lineStart);
        ++number;
        if (isBlank(line)) {
            flush();
        } else if (!isIgnored(line)) {
            if (!block.isEmpty())
                block += u'\n';
            lines.emplace_back(block.size(), number);
            appendHidingEscapes(line, block);
        }
        // CR LF, LF and a lone CR each end one line.
        lineStart =
            end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
    flush();
    const bool anyTaken = std::any_of(file.questions.begin(), file.questions.end(),
                                      [](const Question &q) { return q.kind != Kind::Skipped; });
    if (!anyTaken)
        file.problems.push_back({0, QStringLiteral("В тесте нет ни одного вопроса"), true});
    return file;
}

} // namespace course
