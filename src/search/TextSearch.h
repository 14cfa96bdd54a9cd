#pragma once

#include <QList>
#include <QString>
#include <vector>

class QTextDocument;

namespace search {

// A found stretch of text: positions in the searched string, which for a document's
// toPlainText() are its cursor positions too.
struct Range
{
    int start = 0;
    int length = 0;
    friend bool operator==(const Range &a, const Range &b)
    {
        return a.start == b.start && a.length == b.length;
    }
};

// Lower case with "ё" as "е", one character for one, so positions carry over to the original.
QString fold(const QString &text);

// What the learner typed. Words match every form of themselves by their Russian stem
// ("книга" finds "книгу"); words inside quotes ("…", «…», „…“) match only as written, apart
// from case and "ё". Several words match where they stand side by side in the text, with the
// same punctuation between them (any run of spaces counts as one space).
class Query
{
public:
    explicit Query(const QString &text = {});

    bool isEmpty() const { return m_words.empty(); }

    struct Word
    {
        QString folded;
        QString stem;
        bool exact = false;
        QString separatorBefore; // folded, spaces squeezed; empty for the first word
    };
    const std::vector<Word> &words() const { return m_words; }

private:
    std::vector<Word> m_words;
};

// A text broken into words once, each folded and stemmed, so that it can be searched again
// and again cheaply: a course keeps one for each lesson.
class IndexedText
{
public:
    explicit IndexedText(const QString &text = {});

    QList<Range> find(const Query &query) const;
    int wordCount() const { return int(m_words.size()); }

private:
    struct Word
    {
        int start;
        int length;
        int id;   // of the folded word in a table shared by every text
        int stem; // of its stem, in the same table
    };
    bool separatorMatches(int left, const QString &wanted) const;

    QString m_folded;
    std::vector<Word> m_words;
};

// Every match of the query in the text, in order and not overlapping.
QList<Range> findAll(const QString &text, const Query &query);
QList<Range> findAll(const QTextDocument &document, const Query &query);

} // namespace search
