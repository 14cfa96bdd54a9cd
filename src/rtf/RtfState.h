#pragma once

#include <QtCore/qnamespace.h>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace rtf {

// Hostile input must not make state grow: wider rows share their last column, and so on.
constexpr int kMaxTwips = 31680; // 22 inches, the largest page a word processor offers
constexpr int kMaxTabStops = 24;
constexpr int kMaxColumns = 63;

inline int clampTwips(int v)
{
    return std::clamp(v, -kMaxTwips, kMaxTwips);
}

inline qreal twipsToPixels(int twips)
{
    return twips / 15.0; // 1440 twips per inch, 96 pixels per inch
}

enum Vertical : quint8
{
    Baseline,
    Super,
    Sub,
};

// A tab stop as RTF describes it, in twips from the left margin.
struct TabStop
{
    enum Kind : quint8
    {
        Left,
        Right,
        Center,
        Decimal,
    };
    // What fills the room the tab leaves, as in a table of contents.
    enum Leader : quint8
    {
        NoLeader,
        Dots,
        MiddleDots,
        Hyphens,
        Underline,
        ThickLine,
        Equals,
    };
    int position = 0;
    Kind kind = Left;
    Leader leader = NoLeader;
};

enum class CellAlign : quint8
{
    Top,
    Middle,
    Bottom,
};

// Character properties as a group sets them.
struct CharState
{
    int font = -1;           // -1: the document's default font
    int eastAsianFont = -1;  // \dbch's font, for the characters the font above lacks
    bool doubleByte = false; // \dbch: the text that follows is East Asian
    int halfPoints = 24;
    int foreground = 0; // colour table indexes, 0 meaning automatic
    int background = 0;
    int link = -1; // index of the hyperlink target
    quint8 vertical = Baseline;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool allCaps = false;
    bool smallCaps = false;

    auto tie() const
    {
        return std::tie(font, eastAsianFont, doubleByte, halfPoints, foreground, background, link,
                        vertical, bold, italic, underline, strike, hidden, allCaps, smallCaps);
    }
    bool operator==(const CharState &o) const { return tie() == o.tie(); }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

enum Side : quint8
{
    Top,
    Left,
    Bottom,
    Right,
    InsideH, // between rows, for a row's own borders only
    InsideV, // between cells
};

// A border as the \brdr words after a border word describe it.
struct Border
{
    enum Style : quint8
    {
        Unset, // not described: the row's border applies
        None,
        Solid,
        Double,
        Dotted,
        Dashed,
        DotDash,
        DotDotDash,
        Groove,
        Ridge,
        Inset,
        Outset,
    };
    Style style = Unset;
    int width = 0; // twips
    int color = 0; // colour table index, 0 meaning automatic
    int space = 0; // \brsp: twips between a paragraph's border and its text

    auto tie() const { return std::tie(style, width, color, space); }
    bool operator==(const Border &o) const { return tie() == o.tie(); }
};

// How a list level aligns its labels on the first line's start (\leveljc).
enum LabelAlign : quint8
{
    LabelLeft,
    LabelCenter,
    LabelRight,
};

// Paragraph properties as a group sets them; \pard restores them.
struct ParaState
{
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    int nesting = 0;               // table nesting level, 0 outside tables
    int list = 0;                  // \ls: the list override the paragraph belongs to, 0 for none
    int listLevel = 0;             // \ilvl
    bool indentsGiven = false;     // by \li or \fi: else the list level's stand
    int style = 0;                 // \s
    bool contextualSpace = false;  // no space between this and paragraphs of its style
    quint8 labelAlign = LabelLeft; // where its list label stands against the first line's start
    int background = 0;            // colour table indexes of the shading's background and pattern
    int pattern = 0;
    int shading = 0; // the pattern's share of the shading, in hundredths of a per cent
    TabStop::Kind nextTabKind = TabStop::Left;
    TabStop::Leader nextTabLeader = TabStop::NoLeader;
    quint8 tabCount = 0;
    std::array<TabStop, kMaxTabStops> tabs;
    std::array<Border, 4> borders; // by Side, Unset where the paragraph has none
    // The borders the \brdr words describe: one side, all four (kBox) or none (kNoBorder).
    quint8 borderTarget = kNoBorder;
    static constexpr quint8 kBox = 4;
    static constexpr quint8 kNoBorder = 0xFF;
};

// Padding per side in twips, each counting only where its unit word said twips.
struct Padding
{
    static constexpr quint8 kTwips = 3;
    std::array<int, 4> twips{};
    std::array<quint8, 4> units{};

    bool has(Side side) const { return units[side] == kTwips; }
};

struct CellDef
{
    int right = 0;
    bool mergeFirst = false;
    bool mergeNext = false;
    bool vmergeFirst = false;
    bool vmergeNext = false;
    bool verticalText = false; // written turned by a quarter
    int shading = 0;           // colour table index, 0 for none
    CellAlign align = CellAlign::Top;
    std::array<Border, 4> borders;
    Padding padding;
};

// What \trowd and the words after it say about a table row.
struct RowDef
{
    static constexpr quint8 kNoBorder = 0xFF;

    std::vector<CellDef> cells;
    CellDef next; // the cell being described, until its \cellx
    int left = 0;
    int gap = 108;
    int height = 0; // \trrh, twips: at least this; negative, exactly its opposite
    Qt::Alignment align = Qt::AlignLeft;
    std::array<Border, 6> borders;
    Padding padding;
    // The border the \brdr words describe: a side of the next cell (Top to Right), or of the
    // row (kRowBorder + side).
    quint8 borderTarget = kNoBorder;
    static constexpr quint8 kRowBorder = 4;

    Border *describedBorder()
    {
        if (borderTarget < kRowBorder)
            return &next.borders[borderTarget];
        if (borderTarget != kNoBorder && borderTarget - kRowBorder < int(borders.size()))
            return &borders[borderTarget - kRowBorder];
        return nullptr;
    }
};

} // namespace rtf
