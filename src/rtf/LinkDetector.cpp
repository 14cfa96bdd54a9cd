#include "rtf/LinkDetector.h"

#include <algorithm>
#include <array>

namespace rtf {

namespace {

constexpr std::array<QStringView, 19> kPrefixes = {
    u"http:",   u"https:",  u"ftp:",    u"file:",     u"mailto:", u"news:",    u"nntp:",
    u"gopher:", u"telnet:", u"wais:",   u"prospero:", u"notes:",  u"onenote:", u"outlook:",
    u"tel:",    u"callto:", u"webcal:", u"www.",      u"ftp.",
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool endsLink(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"' ||
           c == QChar::ObjectReplacementCharacter;
}

bool isTrailingPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'\'':
    case 0x2019: // right single quote
    case 0x201D: // right double quote
    case 0x00BB: // right guillemet
        return true;
    default:
        return false;
    }
}

QChar openerOf(QChar c)
{
    switch (c.unicode()) {
    case u')':
        return u'(';
    case u']':
        return u'[';
    case u'}':
        return u'{';
    default:
        return QChar();
    }
}

// Length of the prefix that starts a link at pos, or 0.
qsizetype prefixAt(QStringView text, qsizetype pos)
{
    if (pos > 0 && isWordChar(text[pos - 1]))
        return 0;
    const QStringView rest = text.mid(pos);
    for (QStringView prefix : kPrefixes) {
        if (!rest.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (rest.size() <= prefix.size())
            return 0;
        const QChar next = rest[prefix.size()];
        if (prefix.endsWith(u'.') ? !next.isLetterOrNumber() : endsLink(next))
            return 0;
        return prefix.size();
    }
    return 0;
}

// Leaves trailing punctuation and unbalanced closing brackets out of [start, end); the
// brackets are counted once, so a long run of them costs no more than the address.
qsizetype trimEnd(QStringView text, qsizetype start, qsizetype end, qsizetype minEnd)
{
    constexpr std::array<char16_t, 3> kClosers = {u')', u']', u'}'};
    std::array<qsizetype, 3> opened{};
    std::array<qsizetype, 3> closed{};
    for (const QChar c : text.mid(start, end - start))
        for (size_t k = 0; k < kClosers.size(); ++k) {
            opened[k] += c == openerOf(QChar(kClosers[k]));
            closed[k] += c == QChar(kClosers[k]);
        }
    while (end > minEnd) {
        const QChar last = text[end - 1];
        if (isTrailingPunctuation(last)) {
            --end;
            continue;
        }
        const auto closer = std::find(kClosers.begin(), kClosers.end(), last.unicode());
        if (closer == kClosers.end())
            break;
        const size_t k = size_t(closer - kClosers.begin());
        if (opened[k] >= closed[k])
            break;
        --closed[k];
        --end;
    }
    return end;
}

} // namespace

std::vector<LinkSpan> findLinks(QStringView text)
{
    std::vector<LinkSpan> links;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // Every prefix starts with an ASCII letter: skip anything else without matching.
        if (!c.isLetter() || c.unicode() > 0x7F) {
            ++i;
            continue;
        }
        const qsizetype prefix = prefixAt(text, i);
        if (prefix == 0) {
            ++i;
            continue;
        }
        qsizetype end = -1;
        if (i > 0 && text[i - 1] == u'<') {
            for (qsizetype j = i + prefix; j < n && text[j] != u'<'; ++j) {
                if (text[j] == u'>') {
                    end = j;
                    break;
                }
            }
        }
        if (end < 0) {
            end = i + prefix;
            while (end < n && !endsLink(text[end]))
                ++end;
            end = trimEnd(text, i, end, i + prefix);
        }
        const QStringView body = text.mid(i + prefix, end - i - prefix);
        if (std::any_of(body.begin(), body.end(), [](QChar ch) { return ch.isLetterOrNumber(); })) {
            links.push_back({i, end - i});
            i = end;
        } else {
            i += prefix;
        }
    }
    return links;
}

} // namespace rtf
