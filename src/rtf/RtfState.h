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

enum class Caps : quint8
{
    Mixed,
    All,
    Small,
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
    int position = 0;
    Kind kind = Left;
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
    int font = -1; // -1: the document's default font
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
    Caps caps = Caps::Mixed;

    auto tie() const
    {
        return std::tie(font, halfPoints, foreground, background, link, vertical, bold, italic,
                        underline, strike, hidden, caps);
    }
    bool operator==(const CharState &o) const { return tie() == o.tie(); }
    bool operator!=(const CharState &o) const { return !(*this == o); }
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
    int nesting = 0;   // table nesting level, 0 outside tables
    int list = 0;      // \ls: the list override the paragraph belongs to, 0 for none
    int listLevel = 0; // \ilvl
    TabStop::Kind nextTabKind = TabStop::Left;
    quint8 tabCount = 0;
    std::array<TabStop, kMaxTabStops> tabs;
};

struct CellDef
{
    int right = 0;
    bool mergeFirst = false;
    bool mergeNext = false;
    bool vmergeFirst = false;
    bool vmergeNext = false;
    int shading = 0; // colour table index, 0 for none
    CellAlign align = CellAlign::Top;
};

// What \trowd and the words after it say about a table row.
struct RowDef
{
    std::vector<CellDef> cells;
    CellDef next; // the cell being described, until its \cellx
    int left = 0;
    int gap = 108;
    bool borders = false;
    Qt::Alignment align = Qt::AlignLeft;
};

} // namespace rtf
