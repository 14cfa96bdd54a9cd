#pragma once

#include "rtf/Keywords.h"

#include <vector>

namespace rtf {

// The \stylesheet destination: the font words of each paragraph style, given again where a
// paragraph names its style (\sN), those of the style it is based on first. LibreOffice
// leaves a paragraph's face and size to its style and the styles that one is based on.
class StyleSheet
{
public:
    struct Word
    {
        Keyword keyword;
        int param = 0;
        bool hasParam = false;
    };

    // A group in the table opens an entry, and closing it ends the entry, kept unless the
    // group was not a paragraph style's.
    void beginEntry();
    void endEntry(bool keep);
    // A word of the entry being read.
    void word(const Keyword &keyword, int param, bool hasParam);
    // The words the style applies, in order; none when it is not defined.
    std::vector<Word> words(int style) const;

private:
    struct Style
    {
        int number = 0;
        int basedOn = -1;
        std::vector<Word> words;
    };
    const Style *find(int number) const;

    std::vector<Style> m_styles;
    Style m_entry;
    bool m_inEntry = false;
};

} // namespace rtf
