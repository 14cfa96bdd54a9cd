/*
 * Two texts are reduced to word lists and scored by how many words they share in the same order. A
 * caller flattens a document with documentText, splits the result with words and passes two such
 * lists to agreement. Characters accepted by isFolded vanish during splitting, so a differing
 * bullet or picture mark costs nothing. No state is kept between calls.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <vector>

// Word-by-word comparison of our reading with LibreOffice's, shared by the corpus tests.
namespace corpus {

inline bool isFolded(QChar c)
{
    switch (c.unicode()) {
    case 0xFEFF: // byte-order mark
    case 0xFFFC: // picture
    case 0x00AD: // soft hyphen
    case 0x2022:
    case 0x25E6:
    case 0x25AA:
    case 0x25AB:
    case 0x25A0:
    case 0x25A1:
    case 0x25CF:
    case 0x25CB:
    case 0x00B7:
    case 0x2043:
    case 0x2023:
    case 0x2219: // bullets
        return true;
    default:
        return false;
    }
}

inline QStringList words(QString text)
{
    text.replace(QChar(0x2010), u'-').replace(QChar(0x2011), u'-');
    QStringList result;
    QString word;
    for (QChar c : std::as_const(text)) {
        // Skipped without ending the word, so a soft hyphen inside a word leaves it whole.
        if (isFolded(c))
            continue;
        if (c.isSpace()) {
            if (!word.isEmpty())
                result << std::exchange(word, QString());
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        result << word;
    return result;
}

// 2 * (longest common subsequence) / (total length): 1.0 for equal sequences.
inline double agreement(const QStringList &a, const QStringList &b)
{
    // Without this, two empty lists would divide zero by zero below.
    if (a.isEmpty() && b.isEmpty())
        return 1.0;
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const QStringList x = a.mid(prefix, a.size() - prefix - suffix);
    const QStringList y = b.mid(prefix, b.size() - prefix - suffix);
    // One row of the table is enough: an entry holds the previous word's value until overwritten,
    // and diagonal saves the one just replaced.
    std::vector<int> row(size_t(y.size() + 1), 0);
    for (const QString &wx : x) {
        int diagonal = 0;
        for (qsizetype j = 0; j < y.size(); ++j) {
            const int above = row[size_t(j + 1)];
            row[size_t(j + 1)] = wx == y[j] ? diagonal + 1 : std::max(above, row[size_t(j)]);
            diagonal = above;
        }
    }
    // For "a b c" against "a x c", prefix and suffix give 2 and the row 0: 2 * 2 / 6 is about
    // 0.67.
    const qsizetype common = prefix + suffix + row.back();
    return 2.0 * double(common) / double(a.size() + b.size());
}

inline QString documentText(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

} // namespace corpus
