#pragma once

#include <QStringView>
#include <vector>

namespace rtf {

// A web address found in text: [start, start + length).
struct LinkSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const LinkSpan &o) const { return start == o.start && length == o.length; }
};

// Finds web addresses the way a rich-edit control detects them: a known scheme ("http:",
// "mailto:", ...) or "www." at the start of a word, running to the next space; trailing
// punctuation and unbalanced closing brackets are left out. An address right after '<' runs
// to the matching '>' and may hold spaces.
std::vector<LinkSpan> findLinks(QStringView text);

} // namespace rtf
