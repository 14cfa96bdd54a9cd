#include "search/TextSearch.h"

#include "search/Stemmer.h"

#include <QHash>
#include <QTextDocument>

namespace search {
namespace {

constexpr char16_t kYo = u'ё';
constexpr char16_t kYe = u'е';
constexpr char16_t kSoftHyphen = 0x00AD;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.unicode() == kSoftHyphen;
}

// Stress marks and soft hyphens sit inside words without changing them.
bool isIgnorable(QChar c)
{
    return c.isMark() || c.unicode() == kSoftHyphen;
}

bool isQuote(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'«':
    case u'»':
    case u'„':
    case u'“':
    case u'”':
        return true;
    default:
        return false;
    }
}

QString wordAt(const QString &folded, int start, int length)
{
    QString word;
    word.reserve(length);
    for (int i = start; i < start + length; ++i)
        if (!isIgnorable(folded[i]))
            word += folded[i];
    return word;
}

// Spaces of any kind and any number count as one space; quotation marks do not count, as
// in a query they only mark what is to be matched as written.
QString squeezed(const QString &separator)
{
    QString result;
    for (QChar c : separator) {
        if (isQuote(c))
            continue;
        if (c.isSpace()) {
            if (!result.endsWith(u' '))
                result += u' ';
        } else {
            result += c;
        }
    }
    return result;
}

// Words and stems of every text searched in the run share one numbering, so comparing
// words while searching is comparing integers. Each word is stemmed once.
class Lexicon
{
public:
    static Lexicon &instance()
    {
        static Lexicon lexicon;
        return lexicon;
    }

    // The ids of the word and of its stem, adding them when new. A text seen before as
    // the stem of another word gets its own stem here the first time it comes as a word.
    std::pair<int, int> add(const QString &word)
    {
        const int id = intern(word);
        if (m_stemOf.size() <= size_t(id))
            m_stemOf.resize(size_t(id) + 1, -1);
        if (m_stemOf[size_t(id)] < 0) {
            const int stem = intern(russianStem(word));
            m_stemOf[size_t(id)] = stem;
        }
        return {id, m_stemOf[size_t(id)]};
    }

    // The id of a word or stem already seen, or -1: a query never grows the table.
    int find(const QString &text) const { return m_ids.value(text, -1); }

private:
    int intern(const QString &text)
    {
        auto found = m_ids.constFind(text);
        if (found != m_ids.cend())
            return found.value();
        const int id = int(m_ids.size());
        m_ids.insert(text, id);
        return id;
    }

    QHash<QString, int> m_ids;
    std::vector<int> m_stemOf;
};

} // namespace

QString fold(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        c = c.toLower();
        if (c.unicode() == kYo)
            c = QChar(kYe);
    }
    return folded;
}

Query::Query(const QString &text)
{
    const QString folded = fold(text);
    bool quoted = false;
    QString separator;
    for (int i = 0; i < folded.size();) {
        if (!isWordChar(folded[i])) {
            if (isQuote(folded[i]))
                quoted = !quoted;
            else
                separator += folded[i];
            ++i;
            continue;
        }
        int end = i;
        while (end < folded.size() && isWordChar(folded[end]))
            ++end;
        Word word;
        word.folded = wordAt(folded, i, end - i);
        word.exact = quoted;
        word.stem = quoted ? QString() : russianStem(word.folded);
        if (!m_words.empty()) {
            word.separatorBefore = squeezed(separator);
            if (word.separatorBefore.isEmpty()) // a quote alone stood between them
                word.separatorBefore = QStringLiteral(" ");
        }
        separator.clear();
        if (!word.folded.isEmpty())
            m_words.push_back(std::move(word));
        i = end;
    }
}

IndexedText::IndexedText(const QString &text) : m_folded(fold(text))
{
    Lexicon &lexicon = Lexicon::instance();
    for (int i = 0; i < m_folded.size();) {
        if (!isWordChar(m_folded[i])) {
            ++i;
            continue;
        }
        int end = i;
        while (end < m_folded.size() && isWordChar(m_folded[end]))
            ++end;
        const QString word = wordAt(m_folded, i, end - i);
        if (!word.isEmpty()) {
            const auto [id, stem] = lexicon.add(word);
            m_words.push_back({i, end - i, id, stem});
        }
        i = end;
    }
}

bool IndexedText::separatorMatches(int left, const QString &wanted) const
{
    const Word &a = m_words[size_t(left)];
    const Word &b = m_words[size_t(left) + 1];
    const int from = a.start + a.length;
    return squeezed(m_folded.mid(from, b.start - from)) == wanted;
}

QList<Range> IndexedText::find(const Query &query) const
{
    QList<Range> found;
    const std::vector<Query::Word> &wanted = query.words();
    if (wanted.empty() || m_words.size() < wanted.size())
        return found;

    // What each query word must equal: the id of the exact word or of the stem.
    const Lexicon &lexicon = Lexicon::instance();
    std::vector<int> ids;
    for (const Query::Word &word : wanted) {
        ids.push_back(lexicon.find(word.exact ? word.folded : word.stem));
        if (ids.back() < 0)
            return found; // a word no text has ever held
    }
    const auto matches = [&](size_t at, size_t k) {
        const Word &word = m_words[at + k];
        return (wanted[k].exact ? word.id : word.stem) == ids[k];
    };

    const size_t last = m_words.size() - wanted.size();
    for (size_t i = 0; i <= last;) {
        size_t k = 0;
        while (k < wanted.size() && matches(i, k) &&
               (k == 0 || separatorMatches(int(i + k - 1), wanted[k].separatorBefore)))
            ++k;
        if (k < wanted.size()) {
            ++i;
            continue;
        }
        const Word &first = m_words[i];
        const Word &end = m_words[i + wanted.size() - 1];
        found.append({first.start, end.start + end.length - first.start});
        i += wanted.size();
    }
    return found;
}

QList<Range> findAll(const QString &text, const Query &query)
{
    if (query.isEmpty())
        return {};
    return IndexedText(text).find(query);
}

QList<Range> findAll(const QTextDocument &document, const Query &query)
{
    return findAll(document.toPlainText(), query);
}

} // namespace search
