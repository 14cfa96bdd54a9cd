#pragma once

#include <QByteArrayView>

namespace rtf {

// The control words this reader acts on, grouped by what they act on; kindOf() tells the group.
enum class Kw : quint8
{
    Unknown,
    // destinations
    FontTable,
    FontAlternative, // \falt
    FontPanose,      // \panose: the face's classification, ten bytes in hex
    StyleSheet,
    DefaultChars, // \defchp: what \plain returns to
    ColorTable,
    Skip,
    Picture,
    Field,
    FieldInstruction,
    FieldResult,
    ShapePicture,
    NestedRowProps,
    Alternatives,
    UnicodeAlternative,
    Bookmark,
    ListTable,
    ListOverrideTable,
    LevelText,
    ListText,          // \listtext, \pntext: a label as the writer drew it
    Shape,             // \shp
    ShapeInstructions, // \shpinst
    ShapeProperty,     // \sp
    PropertyName,      // \sn
    PropertyValue,     // \sv
    ShapeResult,       // \shprslt
    ShapeText,         // \shptxt: a text box's text
    NonShapePicture,
    PictureProperties, // \picprop
    Object,
    ObjectResult, // \result
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    UnicodeSkip,
    DefaultTab,
    Unicode,
    Binary,
    Char, // a special character, in Keyword::ch
    FootnoteMark,
    Cocoa, // \cocoartf: written by macOS's text system (TextEdit)
    // font and colour tables
    Font,
    FontCharset,
    FontCodePage,
    FontRoman,
    FontSwiss,
    FontModern,
    FontScript,
    FontDecor,
    Red,
    Green,
    Blue,
    // list tables
    List,
    ListId,
    ListLevel,
    LevelFormat,
    LevelStartAt,
    LevelNoRestart,
    LevelFollow,
    LevelLegal,
    LevelJustify, // \leveljc, \leveljcn
    ListOverride,
    OverrideLevel,
    OverrideStartAt,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Superscript,
    Subscript,
    NoSuperSub,
    Up,
    Down,
    FontSize,
    Foreground,
    Background,
    Hidden,
    Caps,
    SmallCaps,
    LowAnsi,        // \loch, \hich: Latin text follows
    DoubleByte,     // \dbch: East Asian text follows
    AssociatedFont, // \af
    // paragraphs
    Par,
    Page,
    Pard,
    TabStop,
    TabRight,
    TabCenter,
    TabDecimal,
    TabLeader, // \tldot and the like: the TabStop::Leader in Keyword::ch
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    InTable,
    NestingLevel,
    ListSelect,      // \ls
    ListLevelSelect, // \ilvl
    Style,           // \s
    BasedOn,         // \sbasedon, in the style sheet
    ContextualSpace,
    ParaBackground, // \cbpat
    ParaPattern,    // \cfpat
    ParaShading,    // \shading
    ParaBorder,     // \brdrt and the like: the side in Keyword::ch, \box all four
    // tables
    RowDefaults,
    CellRight,
    RowLeft,
    RowGap,
    RowHeight,       // \trrh: at least this, or exactly its opposite when negative
    CellBorder,      // \clbrdrt and the like: the side in Keyword::ch
    RowBorder,       // \trbrdrt and the like
    BorderWidth,     // \brdrw
    BorderColor,     // \brdrcf
    BorderSpace,     // \brsp
    BorderStyle,     // \brdrs and the like: the Border::Style in Keyword::ch
    CellPadding,     // \clpadl and the like: the side in Keyword::ch
    CellPaddingUnit, // \clpadfl and the like
    RowPadding,      // \trpaddl and the like
    RowPaddingUnit,  // \trpaddfl and the like
    CellVerticalText,
    CellHorizontalText,
    MergeFirst,
    MergeNext,
    VMergeFirst,
    VMergeNext,
    CellShading,
    CellTop,
    CellMiddle,
    CellBottom,
    RowAlignLeft,
    RowAlignCenter,
    RowAlignRight,
    Cell,
    NestedCell,
    Row,
    NestedRow,
    // pictures
    Png,
    Jpeg,
    PicWidth,
    PicHeight,
    PicGoalWidth,
    PicGoalHeight,
    PicScaleX,
    PicScaleY,
    Wmf,
    Emf,
    Dib,
    Ddb,
    MacPict,
    BitsPerPixel,
    Planes,
    WidthBytes,
    ShapeBound, // \shpleft and the like: the side in Keyword::ch
};

enum class KwKind : quint8
{
    Unknown,
    Destination,
    Document,
    Table, // font and colour table entries
    List,
    Character,
    Paragraph,
    Row,
    Picture,
};

struct Keyword
{
    Kw kw = Kw::Unknown;
    char16_t ch = 0; // for Kw::Char the character; for border and padding words, which one
};

// The keyword a control word names; Kw::Unknown for words this reader ignores.
Keyword findKeyword(QByteArrayView word);

constexpr KwKind kindOf(Kw kw)
{
    if (kw == Kw::Unknown)
        return KwKind::Unknown;
    if (kw < Kw::Ansi)
        return KwKind::Destination;
    if (kw < Kw::Font)
        return KwKind::Document;
    if (kw < Kw::List)
        return KwKind::Table;
    if (kw < Kw::Plain)
        return KwKind::List;
    if (kw < Kw::Par)
        return KwKind::Character;
    if (kw < Kw::RowDefaults)
        return KwKind::Paragraph;
    if (kw < Kw::Png)
        return KwKind::Row;
    return KwKind::Picture;
}

} // namespace rtf
