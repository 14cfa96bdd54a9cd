#pragma once

#include "rtf/Keywords.h"
#include "rtf/RtfState.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

namespace rtf {

class Decoders;
class FontTable;

// The \listtable and \listoverridetable destinations, and the labels of the paragraphs that
// use them (\lsN\ilvlN): numbers counted as a word processor counts them, bullets in their font.
class ListTables
{
public:
    static constexpr int kLevels = 9;

    struct Label
    {
        QString text; // with what follows it: a tab, a space or nothing
        int font = -1;
        // false when a number is in a style this reader does not know, or the level is not
        // defined: the label the writer drew stands instead
        bool exact = true;
        // The character properties the level gives its labels, and which of them it gives.
        CharState chars;
        quint16 charsSet = 0;
        quint8 align = LabelLeft;
    };

    // A character property a level may give its labels (Label::charsSet).
    enum LabelProperty : quint16
    {
        LabelSize = 1,
        LabelBold = 2,
        LabelItalic = 4,
        LabelUnderline = 8,
        LabelStrike = 16,
        LabelColor = 32,
        LabelCaps = 64,
    };

    ListTables(FontTable &fonts, Decoders &decoders) : m_fonts(fonts), m_decoders(decoders) {}

    void word(Kw kw, int param);
    // The character properties of the level being read, marked as set by a word of kind
    // Character; null outside a level.
    CharState *levelChars(Kw kw);
    // The paragraph's character properties as its label shows them: those the level gives
    // replace the paragraph's, and links, underlines, strikes and raising or lowering stay
    // with the text.
    static CharState labelChars(CharState paragraph, const Label &label);
    // Text of a \leveltext group: bytes come as U+F000 + byte, \uN as it stands.
    void levelText(QStringView text);
    bool isEmpty() const { return m_lists.empty(); }
    // Symbol font characters of a label (U+F020..U+F0FF) as the fonts lists use draw them.
    static QString mapSymbols(QString text);
    // Counts the next paragraph of list ls at level and gives its label; an empty text, not
    // exact, when the list or level is not defined.
    Label next(int ls, int level);
    // Gives a list paragraph that gives no indents of its own its level's, as Word does.
    void levelIndents(ParaState &para) const;

private:
    struct Level
    {
        int format = 0; // \levelnfc
        int startAt = 1;
        int font = -1;
        quint8 follow = 0; // 0 tab, 1 space, 2 nothing
        bool noRestart = false;
        bool legal = false;
        quint8 align = LabelLeft;
        int left = 0; // \li and \fi, twips
        int first = 0;
        QString text;
        CharState chars;
        quint16 charsSet = 0;
    };
    struct List
    {
        int id = 0;
        std::vector<Level> levels;
    };
    struct OverrideLevel
    {
        Level level;
        bool format = false; // a whole level replaces the list's
        bool start = false;  // only the start number is replaced
    };
    struct Override
    {
        int listId = 0;
        int ls = 0;
        std::vector<OverrideLevel> levels;
    };
    struct Counters
    {
        std::array<int, kLevels> value{};
        std::array<bool, kLevels> started{};
    };

    Level *currentLevel();
    const Level *levelOf(int ls, int level) const;
    static bool knows(int format);
    QString number(int value, const Level &level, bool legal) const;
    QString decoded(QByteArrayView bytes, const Level &level) const;

    FontTable &m_fonts;
    Decoders &m_decoders;
    std::vector<List> m_lists;
    std::vector<Override> m_overrides;
    bool m_inOverride = false;
    std::map<int, Counters> m_counters; // by \ls
};

} // namespace rtf
