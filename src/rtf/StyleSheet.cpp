#include "rtf/StyleSheet.h"

#include <algorithm>

namespace rtf {

namespace {

constexpr size_t kMaxStyles = 4096; // hostile input must not make the table grow without end
constexpr size_t kMaxStyleWords = 128;
constexpr int kMaxBasedOn = 16; // styles based on styles, this deep at most

// The words a style gives its paragraphs here: their font and size. A word processor writes
// the rest of a paragraph's formatting in full where it is used, and LibreOffice, reading
// Word's files, leaves out what the style alone says of it (bold, spacing, indents); what it
// keeps of the style is the face and size, which LibreOffice's own files leave to the style.
bool isStyleWord(Kw kw)
{
    return kw == Kw::Font || kw == Kw::FontSize || kw == Kw::LowAnsi || kw == Kw::DoubleByte ||
           kw == Kw::AssociatedFont;
}

} // namespace

void StyleSheet::beginEntry()
{
    m_entry = Style();
    m_inEntry = true;
}

void StyleSheet::endEntry(bool keep)
{
    if (!std::exchange(m_inEntry, false) || !keep || m_styles.size() >= kMaxStyles)
        return;
    // A later entry of the same number replaces the earlier one, as it would in Word.
    const auto same = std::find_if(m_styles.begin(), m_styles.end(),
                                   [&](const Style &s) { return s.number == m_entry.number; });
    if (same != m_styles.end())
        *same = std::move(m_entry);
    else
        m_styles.push_back(std::move(m_entry));
}

void StyleSheet::word(const Keyword &keyword, int param, bool hasParam)
{
    if (!m_inEntry)
        return;
    if (keyword.kw == Kw::Style)
        m_entry.number = param;
    else if (keyword.kw == Kw::BasedOn)
        m_entry.basedOn = param;
    else if (isStyleWord(keyword.kw) && m_entry.words.size() < kMaxStyleWords)
        m_entry.words.push_back({keyword, param, hasParam});
}

const StyleSheet::Style *StyleSheet::find(int number) const
{
    const auto found = std::find_if(m_styles.begin(), m_styles.end(),
                                    [number](const Style &s) { return s.number == number; });
    return found == m_styles.end() ? nullptr : &*found;
}

std::vector<StyleSheet::Word> StyleSheet::words(int style) const
{
    std::vector<const Style *> chain;
    for (const Style *s = find(style); s && int(chain.size()) < kMaxBasedOn;) {
        if (std::find(chain.begin(), chain.end(), s) != chain.end())
            break; // based on itself, through others
        chain.push_back(s);
        s = s->basedOn >= 0 && s->basedOn != s->number ? find(s->basedOn) : nullptr;
    }
    std::vector<Word> words;
    for (auto s = chain.rbegin(); s != chain.rend(); ++s)
        words.insert(words.end(), (*s)->words.begin(), (*s)->words.end());
    return words;
}

} // namespace rtf
