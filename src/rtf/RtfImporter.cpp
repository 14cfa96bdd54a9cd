#include "rtf/RtfImporter.h"

#include "rtf/CodePage.h"
#include "rtf/FieldInstruction.h"
#include "rtf/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <vector>

namespace rtf {

namespace {

// Hostile input must not make state grow: deeper groups share the deepest state,
// wider rows share their last column.
constexpr size_t kMaxGroupDepth = 2000;
constexpr int kMaxColumns = 63;
constexpr size_t kMaxFields = 64;
constexpr int kMaxRowBatch = 1024;
constexpr int kMaxParagraphRuns = 2000;
constexpr qsizetype kMaxParagraphChars = 20000;
constexpr int kMaxTabStops = 24;
constexpr int kTabReach = 21600;        // default tab stops are laid down to 15 inches
constexpr int kMinDefaultTab = 360;     // a quarter of an inch apart at least
constexpr int kMaxMergesPerTable = 256; // each merge makes Qt recompute the whole table
constexpr int kMaxTwips = 31680;        // 22 inches, the largest page a word processor offers
constexpr int kMaxPicturePixels = 10000;
constexpr int kNoFont = std::numeric_limits<int>::min();

enum class Dest : quint8
{
    Text,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    NestedRowProps,
    Bookmark,
};

enum class Kw : quint8
{
    Unknown,
    // destinations
    FontTable,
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
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    UnicodeSkip,
    DefaultTab,
    TabStop,
    TabRight,
    TabCenter,
    TabDecimal,
    Unicode,
    Binary,
    // fonts and colours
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
    Char, // a special character, in kSpecials
    FootnoteMark,
    // paragraphs
    Par,
    Page,
    Pard,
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
    // tables
    RowDefaults,
    CellRight,
    RowLeft,
    RowGap,
    Border,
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
};

struct Keyword
{
    Kw kw;
    char16_t ch = 0; // for Kw::Char
};

const QHash<QByteArrayView, Keyword> &keywords()
{
    static const QHash<QByteArrayView, Keyword> table = [] {
        QHash<QByteArrayView, Keyword> t;
        const std::pair<const char *, Kw> words[] = {
            {"fonttbl", Kw::FontTable},
            {"colortbl", Kw::ColorTable},
            {"pict", Kw::Picture},
            {"field", Kw::Field},
            {"fldinst", Kw::FieldInstruction},
            {"fldrslt", Kw::FieldResult},
            {"shppict", Kw::ShapePicture},
            {"nesttableprops", Kw::NestedRowProps},
            {"upr", Kw::Alternatives},
            {"bkmkstart", Kw::Bookmark},
            {"ud", Kw::UnicodeAlternative},
            {"ansi", Kw::Ansi},
            {"mac", Kw::Mac},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"ansicpg", Kw::AnsiCodePage},
            {"deff", Kw::DefaultFont},
            {"uc", Kw::UnicodeSkip},
            {"u", Kw::Unicode},
            {"bin", Kw::Binary},
            {"f", Kw::Font},
            {"fcharset", Kw::FontCharset},
            {"cpg", Kw::FontCodePage},
            {"froman", Kw::FontRoman},
            {"fswiss", Kw::FontSwiss},
            {"fmodern", Kw::FontModern},
            {"fscript", Kw::FontScript},
            {"fdecor", Kw::FontDecor},
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"plain", Kw::Plain},
            {"b", Kw::Bold},
            {"i", Kw::Italic},
            {"ulnone", Kw::UnderlineNone},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"super", Kw::Superscript},
            {"sub", Kw::Subscript},
            {"nosupersub", Kw::NoSuperSub},
            {"up", Kw::Up},
            {"dn", Kw::Down},
            {"fs", Kw::FontSize},
            {"cf", Kw::Foreground},
            {"cb", Kw::Background},
            {"highlight", Kw::Background},
            {"chcbpat", Kw::Background},
            {"v", Kw::Hidden},
            {"par", Kw::Par},
            {"sect", Kw::Par},
            {"page", Kw::Page},
            {"pard", Kw::Pard},
            {"ql", Kw::AlignLeft},
            {"qr", Kw::AlignRight},
            {"qc", Kw::AlignCenter},
            {"qj", Kw::AlignJustify},
            {"qd", Kw::AlignJustify},
            {"li", Kw::LeftIndent},
            {"lin", Kw::LeftIndent},
            {"ri", Kw::RightIndent},
            {"rin", Kw::RightIndent},
            {"fi", Kw::FirstIndent},
            {"sb", Kw::SpaceBefore},
            {"sa", Kw::SpaceAfter},
            {"sl", Kw::LineSpacing},
            {"slmult", Kw::LineMultiple},
            {"intbl", Kw::InTable},
            {"itap", Kw::NestingLevel},
            {"trowd", Kw::RowDefaults},
            {"cellx", Kw::CellRight},
            {"trleft", Kw::RowLeft},
            {"trgaph", Kw::RowGap},
            {"clmgf", Kw::MergeFirst},
            {"clmrg", Kw::MergeNext},
            {"clvmgf", Kw::VMergeFirst},
            {"clvmrg", Kw::VMergeNext},
            {"clcbpat", Kw::CellShading},
            {"clvertalt", Kw::CellTop},
            {"clvertalc", Kw::CellMiddle},
            {"clvertalb", Kw::CellBottom},
            {"trql", Kw::RowAlignLeft},
            {"trqc", Kw::RowAlignCenter},
            {"trqr", Kw::RowAlignRight},
            {"caps", Kw::Caps},
            {"scaps", Kw::SmallCaps},
            {"deftab", Kw::DefaultTab},
            {"tx", Kw::TabStop},
            {"tqr", Kw::TabRight},
            {"tqc", Kw::TabCenter},
            {"tqdec", Kw::TabDecimal},
            {"cell", Kw::Cell},
            {"nestcell", Kw::NestedCell},
            {"row", Kw::Row},
            {"nestrow", Kw::NestedRow},
            {"chftn", Kw::FootnoteMark},
            {"pngblip", Kw::Png},
            {"jpegblip", Kw::Jpeg},
            {"picw", Kw::PicWidth},
            {"pich", Kw::PicHeight},
            {"picwgoal", Kw::PicGoalWidth},
            {"pichgoal", Kw::PicGoalHeight},
            {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
        };
        for (const auto &[name, kw] : words)
            t.insert(QByteArrayView(name), {kw});
        // Destinations whose text is never shown.
        for (const char *name : {"stylesheet",   "info",      "filetbl",
                                 "revtbl",       "listtable", "listoverridetable",
                                 "header",       "headerl",   "headerr",
                                 "headerf",      "footer",    "footerl",
                                 "footerr",      "footerf",   "footnote",
                                 "ftnsep",       "ftnsepc",   "ftncn",
                                 "aftnsep",      "aftnsepc",  "aftncn",
                                 "xe",           "tc",        "txe",
                                 "rxe",          "private",   "pgdsctbl",
                                 "template",     "docvar",    "pn",
                                 "pntxta",       "pntxtb",    "nonshppict",
                                 "nonesttables", "shpinst",   "objdata",
                                 "datafield",    "themedata", "colorschememapping",
                                 "latentstyles", "rsidtbl",   "generator",
                                 "xmlnstbl",     "mmathPr",   "bkmkend",
                                 "annotation",   "atnid",     "atnauthor",
                                 "picprop",      "blipuid",   "fldtype"})
            t.insert(QByteArrayView(name), {Kw::Skip});
        for (const char *name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                 "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                 "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.insert(QByteArrayView(name), {Kw::Underline});
        for (const char *name : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl",
                                 "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv"})
            t.insert(QByteArrayView(name), {Kw::Border});
        const std::pair<const char *, char16_t> specials[] = {
            {"tab", u'\t'},      {"line", 0x2028},    {"emdash", 0x2014},    {"endash", 0x2013},
            {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},   {"bullet", 0x2022},
            {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"zwj", 0x200D},     {"zwnj", 0x200C},    {"ltrmark", 0x200E},   {"rtlmark", 0x200F},
        };
        for (const auto &[name, ch] : specials)
            t.insert(QByteArrayView(name), {Kw::Char, ch});
        return t;
    }();
    return table;
}

// Words that \* does not turn into a skipped destination, because this reader knows them.
bool isKnownUnderStar(Kw kw)
{
    return kw == Kw::FieldInstruction || kw == Kw::ShapePicture || kw == Kw::NestedRowProps ||
           kw == Kw::UnicodeAlternative || kw == Kw::Bookmark;
}

struct CharState
{
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    int foreground = 0; // colour table indexes, 0 meaning automatic
    int background = 0;
    int link = -1; // index of the hyperlink target
    quint8 vertical = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    QFont::Capitalization caps = QFont::MixedCase;

    auto tie() const
    {
        return std::tie(font, halfPoints, foreground, background, link, vertical, bold, italic,
                        underline, strike, hidden, caps);
    }
    bool operator==(const CharState &o) const { return tie() == o.tie(); }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

enum Vertical : quint8
{
    Baseline,
    Super,
    Sub,
};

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
    int nesting = 0; // table nesting level, 0 outside tables
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    quint8 tabCount = 0;
    std::array<QTextOption::Tab, kMaxTabStops> tabs; // in twips from the left margin
};

struct Group
{
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    Dest dest = Dest::Text;
    bool alternatives = false; // \upr: of the groups inside, only \ud is read
};

struct Font
{
    QString family;
    QFont::StyleHint hint = QFont::AnyStyle; // for a stand-in when the family is missing
    int codePage = 0;                        // 0: the document's code page
};

struct CellDef
{
    int right = 0;
    bool mergeFirst = false;
    bool mergeNext = false;
    bool vmergeFirst = false;
    bool vmergeNext = false;
    int shading = 0; // colour table index, 0 for none
    QTextCharFormat::VerticalAlignment align = QTextCharFormat::AlignTop;
};

struct Picture
{
    enum Kind
    {
        Unknown,
        Png,
        Jpeg,
    };
    Kind kind = Unknown;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    int highNibble = -1;
    QByteArray data;
};

struct Field
{
    size_t depth = 0;
    QString instruction;
};

int clampTwips(int v)
{
    return std::clamp(v, -kMaxTwips, kMaxTwips);
}

qreal twipsToPixels(int twips)
{
    return twips / 15.0; // 1440 twips per inch, 96 pixels per inch
}

class Importer
{
public:
    Importer(QTextDocument &doc, QByteArrayView bytes)
        : m_doc(doc), m_cursor(&doc), m_tokens(bytes), m_cellBudget(bytes.size() / 8 + 1024)
    {
        m_stack.emplace_back();
    }

    void run();

private:
    Group &state() { return m_stack.back(); }
    void openGroup();
    void closeGroup();
    void handleText(QByteArrayView text);
    void handleByte(unsigned char byte);
    void handleSymbol(char symbol);
    void handleWord(const Token &token);
    void handleTextWord(Kw kw, const Token &token);
    void setDestination(Kw kw);

    int codePageOf(int font);
    void flushBytes();
    void appendChars(QStringView chars);
    void appendUnicode(int value);
    void flushRun();
    void ensurePosition();
    void endParagraph(bool pageBreak);
    void finish();
    QTextCharFormat charFormat(const CharState &s) const;
    QTextBlockFormat blockFormat(const ParaState &p);
    void setTabs(QTextBlockFormat &format, const ParaState &p) const;
    QColor color(int index) const;

    void commitFont();
    void handleColorText(QByteArrayView text);
    void handleFontText(QByteArrayView text);

    void enterCell();
    void createTable();
    void openRow();
    int columnForCell();
    void setColumnWidths();
    void endCell();
    void endRow();
    void leaveTable();
    void trimTable();

    void finishPicture();
    void startFieldResult();

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    Tokenizer m_tokens;
    Decoders m_decoders;

    std::vector<Group> m_stack;
    size_t m_overflow = 0; // groups opened beyond kMaxGroupDepth
    bool m_star = false;
    int m_skip = 0; // \uN fallback characters still to skip
    bool m_done = false;

    int m_docCodePage = 1252;
    int m_defaultTab = 720;
    int m_codePageFont = kNoFont; // the font codePageOf answered for last
    int m_codePage = 0;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    int m_fontNumber = -1;
    int m_fontCharset = -1;
    int m_fontCodePage = 0;
    QFont::StyleHint m_fontHint = QFont::AnyStyle;
    QByteArray m_fontName;
    std::vector<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorSet = false;

    QByteArray m_bytes;
    int m_bytesCodePage = 0;
    QString m_decoded;
    QString m_run;
    CharState m_runChars;
    QTextBlock m_countedBlock; // the paragraph whose runs and characters are counted
    int m_blockRuns = 0;
    qsizetype m_blockChars = 0;
    bool m_needBlock = false;
    bool m_blockHasContent = false;
    bool m_pageBreakBefore = false;

    QTextTable *m_table = nullptr;
    int m_row = 0;
    int m_usedRows = 0;
    int m_mergesLeft = 0;
    int m_cell = 0;
    bool m_rowOpen = false;
    bool m_cellEntered = false;
    qint64 m_cellBudget;
    std::vector<CellDef> m_rowDef;
    CellDef m_nextCell;
    int m_rowLeft = 0;
    int m_rowGap = 108;
    bool m_rowBorders = false;
    Qt::Alignment m_rowAlign = Qt::AlignLeft;
    std::vector<int> m_vmergeStart;

    Picture m_picture;
    int m_pictureCount = 0;
    int m_footnotes = 0;
    std::vector<Field> m_fields;
    std::vector<QString> m_links;
    QString m_bookmark;           // the name being read
    QStringList m_anchorNames;    // bookmarks waiting for the next run
    QStringList m_runAnchorNames; // bookmarks naming the run being collected
};

void Importer::run()
{
    m_cursor.beginEditBlock();
    while (!m_done) {
        if (m_skip == 0 && state().dest == Dest::Skip)
            m_tokens.skipText();
        else if (m_skip == 0 && state().dest == Dest::Picture &&
                 m_tokens.takeHex(m_picture.data, m_picture.highNibble) > 0)
            m_star = false;
        const Token token = m_tokens.next();
        if (token.type == Token::End)
            break;
        if (token.type != Token::Text && token.type != Token::Byte)
            flushBytes();
        if (token.type == Token::GroupOpen || token.type == Token::GroupClose) {
            m_skip = 0;
            m_star = false;
            if (token.type == Token::GroupOpen)
                openGroup();
            else
                closeGroup();
            continue;
        }
        if (m_skip > 0) {
            if (token.type == Token::Text) {
                const qsizetype skipped = std::min<qsizetype>(m_skip, token.text.size());
                m_skip -= int(skipped);
                if (skipped < token.text.size())
                    handleText(token.text.sliced(skipped));
                continue;
            }
            --m_skip;
            if (token.type == Token::Word && token.text == "bin")
                m_tokens.takeBinary(token.param);
            continue;
        }
        switch (token.type) {
        case Token::Text:
            m_star = false;
            handleText(token.text);
            break;
        case Token::Byte:
            m_star = false;
            handleByte(token.byte);
            break;
        case Token::Symbol:
            handleSymbol(token.symbol);
            break;
        case Token::Word:
            handleWord(token);
            break;
        default:
            break;
        }
    }
    finish();
    m_cursor.endEditBlock();
}

void Importer::openGroup()
{
    if (m_stack.size() >= kMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
    if (std::exchange(state().alternatives, false))
        state().dest = Dest::Skip;
}

void Importer::closeGroup()
{
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    const Dest dest = state().dest;
    if (m_stack.size() == 2) {
        m_done = true; // the document's own group has ended; anything after it is not RTF
        return;
    }
    const Dest parent = m_stack[m_stack.size() - 2].dest;
    if (dest == Dest::Picture && parent != Dest::Picture)
        finishPicture();
    if (dest == Dest::FontTable && !m_fontName.isEmpty())
        commitFont();
    if (dest == Dest::Bookmark && parent != Dest::Bookmark) {
        if (const QString name = std::exchange(m_bookmark, {}).trimmed(); !name.isEmpty())
            m_anchorNames << name;
    }
    m_stack.pop_back();
    while (!m_fields.empty() && m_fields.back().depth > m_stack.size())
        m_fields.pop_back();
}

int Importer::codePageOf(int font)
{
    // Text comes in many short runs of one font: remember the last answer.
    if (font == m_codePageFont)
        return m_codePage;
    const auto found = m_fonts.constFind(font < 0 ? m_defaultFont : font);
    m_codePageFont = font;
    m_codePage =
        (found == m_fonts.constEnd() || found->codePage == 0) ? m_docCodePage : found->codePage;
    return m_codePage;
}

void Importer::handleText(QByteArrayView text)
{
    switch (state().dest) {
    case Dest::Text:
    case Dest::FieldInstruction:
    case Dest::Bookmark: {
        const int codePage = codePageOf(state().chars.font);
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(text);
        break;
    }
    case Dest::FontTable:
        handleFontText(text);
        break;
    case Dest::ColorTable:
        handleColorText(text);
        break;
    case Dest::Picture:
        decodeHex(text, m_picture.data, m_picture.highNibble);
        break;
    case Dest::Skip:
    case Dest::NestedRowProps:
        break;
    }
}

void Importer::handleByte(unsigned char byte)
{
    // Control bytes carry no text; a tab is the one kept.
    if (byte < 0x20 && byte != '\t')
        return;
    const char c = static_cast<char>(byte);
    handleText(QByteArrayView(&c, 1));
}

void Importer::handleFontText(QByteArrayView text)
{
    for (char c : text) {
        if (c == ';')
            commitFont();
        else
            m_fontName.append(c);
    }
}

void Importer::commitFont()
{
    if (m_fontNumber >= 0) {
        Font font;
        const int charsetPage = codePageOfCharset(m_fontCharset);
        m_decoders.decode(charsetPage ? charsetPage : m_docCodePage, m_fontName, font.family);
        font.family = font.family.trimmed();
        font.hint = m_fontHint;
        if (m_fontCharset == 2)
            font.codePage = font.family.compare(u"Symbol", Qt::CaseInsensitive) == 0
                                ? kSymbolCodePage
                                : kPrivateCodePage;
        else
            font.codePage = m_fontCodePage > 0 ? m_fontCodePage : charsetPage;
        m_fonts.insert(m_fontNumber, font);
        m_codePageFont = kNoFont;
    }
    m_fontNumber = -1;
    m_fontName.clear();
}

void Importer::handleColorText(QByteArrayView text)
{
    for (char c : text) {
        if (c != ';')
            continue;
        m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_colorSet = false;
    }
}

QColor Importer::color(int index) const
{
    if (index <= 0 || size_t(index) >= m_colors.size())
        return {};
    return m_colors[size_t(index)];
}

void Importer::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_decoded.resize(0);
    m_decoders.decode(m_bytesCodePage, m_bytes, m_decoded);
    m_bytes.resize(0);
    appendChars(m_decoded);
}

void Importer::appendChars(QStringView chars)
{
    Group &g = state();
    if (g.dest == Dest::FieldInstruction) {
        if (!m_fields.empty())
            m_fields.back().instruction += chars;
        return;
    }
    if (g.dest == Dest::Bookmark) {
        m_bookmark += chars;
        return;
    }
    if (g.dest != Dest::Text || g.chars.hidden)
        return;
    if (!m_anchorNames.isEmpty()) {
        // A bookmark names the run that follows it.
        flushRun();
        m_runAnchorNames = std::exchange(m_anchorNames, {});
    }
    if (m_run.isEmpty()) {
        ensurePosition();
        m_runChars = g.chars;
    } else if (m_runChars != g.chars) {
        flushRun();
        m_runChars = g.chars;
    }
    m_run += chars;
}

void Importer::appendUnicode(int value)
{
    if (value < 0)
        value += 65536;
    if (value < 0x20 && value != '\t')
        return;
    if (value > 0xFFFF || value == 0xFDD0 || value == 0xFDD1)
        return; // out of range, or the marks the document keeps for its frames
    if (value == QChar::ParagraphSeparator)
        value = QChar::LineSeparator;
    if (value >= 0xF020 && value <= 0xF0FF && codePageOf(state().chars.font) == kSymbolCodePage) {
        if (const char16_t symbol = symbolToUnicode(static_cast<unsigned char>(value - 0xF000)))
            value = symbol;
    }
    const QChar ch(static_cast<char16_t>(value));
    appendChars(QStringView(&ch, 1));
}

QTextCharFormat Importer::charFormat(const CharState &s) const
{
    QTextCharFormat f;
    const auto font = m_fonts.constFind(s.font < 0 ? m_defaultFont : s.font);
    if (font != m_fonts.constEnd() && !font->family.isEmpty() &&
        font->codePage != kSymbolCodePage) {
        f.setFontFamilies({font->family});
        if (font->hint != QFont::AnyStyle)
            f.setFontStyleHint(font->hint);
    }
    f.setFontPointSize(s.halfPoints / 2.0);
    if (s.bold)
        f.setFontWeight(QFont::Bold);
    if (s.italic)
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.caps != QFont::MixedCase)
        f.setFontCapitalization(s.caps);
    if (s.vertical == Super)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertical == Sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (const QColor fg = color(s.foreground); fg.isValid())
        f.setForeground(fg);
    if (const QColor bg = color(s.background); bg.isValid())
        f.setBackground(bg);
    if (s.link >= 0)
        markAsLink(f, m_links[size_t(s.link)]);
    return f;
}

QTextBlockFormat Importer::blockFormat(const ParaState &p)
{
    QTextBlockFormat b;
    b.setAlignment(p.align);
    b.setLeftMargin(twipsToPixels(p.left));
    b.setRightMargin(twipsToPixels(p.right));
    b.setTextIndent(twipsToPixels(p.first));
    b.setTopMargin(twipsToPixels(p.before));
    b.setBottomMargin(twipsToPixels(p.after));
    setTabs(b, p);
    if (p.lineSpacing > 0 && p.lineMultiple)
        b.setLineHeight(p.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        b.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        b.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    if (m_pageBreakBefore) {
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreakBefore = false;
    }
    return b;
}

// A word processor measures tab stops from the paragraph's left edge and adds one at the
// hanging indent; Qt measures them from where the line starts. Stops are given from the
// first line's start, where list labels put their tabs.
void Importer::setTabs(QTextBlockFormat &format, const ParaState &p) const
{
    const int start = std::max(0, p.left + p.first);
    if (start == 0 && p.tabCount == 0)
        return;
    std::vector<QTextOption::Tab> stops(p.tabs.begin(), p.tabs.begin() + p.tabCount);
    if (p.first < 0)
        stops.emplace_back(p.left, QTextOption::LeftTab);
    std::sort(stops.begin(), stops.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
        return a.position < b.position;
    });
    QList<QTextOption::Tab> tabs;
    qreal last = start;
    for (const QTextOption::Tab &stop : stops) {
        if (stop.position <= last)
            continue;
        tabs.append(
            QTextOption::Tab(twipsToPixels(int(stop.position) - start), stop.type, stop.delimiter));
        last = stop.position;
    }
    for (qreal next = (int(last) / m_defaultTab + 1) * m_defaultTab; next <= start + kTabReach;
         next += m_defaultTab)
        tabs.append(QTextOption::Tab(twipsToPixels(int(next) - start), QTextOption::LeftTab));
    format.setTabPositions(tabs);
}

void Importer::flushRun()
{
    if (m_run.isEmpty())
        return;
    QTextCharFormat format = charFormat(m_runChars);
    if (!m_runAnchorNames.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorNames(std::exchange(m_runAnchorNames, {}));
    }
    const QTextBlock block = m_cursor.block();
    if (block != m_countedBlock) {
        m_countedBlock = block;
        m_blockRuns = 0;
        m_blockChars = 0;
    }
    // Qt takes time growing with the square of a paragraph's runs, and of its longest word,
    // to lay it out: a paragraph beyond any real one goes on in a new paragraph.
    if (m_blockRuns < kMaxParagraphRuns && m_blockChars + m_run.size() <= kMaxParagraphChars) {
        m_cursor.insertText(m_run, format);
        ++m_blockRuns;
        m_blockChars += m_run.size();
    } else {
        for (QStringView rest = m_run; !rest.isEmpty();) {
            if (m_blockRuns >= kMaxParagraphRuns || m_blockChars >= kMaxParagraphChars) {
                const QTextBlockFormat paragraph = blockFormat(state().para);
                m_cursor.setBlockFormat(paragraph);
                m_cursor.insertBlock(paragraph, format);
                m_countedBlock = m_cursor.block();
                m_blockRuns = 0;
                m_blockChars = 0;
            }
            const QStringView piece = rest.left(kMaxParagraphChars - m_blockChars);
            m_cursor.insertText(piece.toString(), format);
            ++m_blockRuns;
            m_blockChars += piece.size();
            rest = rest.mid(piece.size());
        }
    }
    m_run.resize(0);
    m_blockHasContent = true;
}

// Puts the cursor where the next content goes: a new paragraph, a table cell, or after a table.
void Importer::ensurePosition()
{
    if (state().para.nesting > 0) {
        enterCell();
        return;
    }
    if (m_table) {
        leaveTable();
    } else if (m_needBlock) {
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(state().chars));
        m_needBlock = false;
        m_blockHasContent = false;
    }
}

void Importer::endParagraph(bool pageBreak)
{
    ensurePosition();
    flushRun();
    m_cursor.setBlockFormat(blockFormat(state().para));
    m_needBlock = true;
    m_blockHasContent = false;
    m_pageBreakBefore = pageBreak;
}

void Importer::finish()
{
    flushBytes();
    if (!m_run.isEmpty()) {
        flushRun();
        if (!m_table)
            m_cursor.setBlockFormat(blockFormat(state().para));
    } else if (m_blockHasContent && !m_table) {
        m_cursor.setBlockFormat(blockFormat(state().para));
    }
    if (m_table)
        trimTable();
}

void Importer::createTable()
{
    // A table starts a paragraph of its own: a pending empty one is not needed.
    m_needBlock = false;
    const int columns = std::clamp(int(m_rowDef.size()), 1, kMaxColumns);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(std::clamp(twipsToPixels(m_rowGap), 0.0, 12.0));
    format.setBorder(m_rowBorders ? 1 : 0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QColor(0, 0, 0));
    format.setBorderCollapse(true);
    format.setAlignment(m_rowAlign);
    m_table = m_cursor.insertTable(1, columns, format);
    m_cellBudget -= columns;
    m_row = 0;
    m_usedRows = 1;
    m_mergesLeft = kMaxMergesPerTable;
    m_rowOpen = true;
    m_vmergeStart.assign(size_t(columns), -1);
    setColumnWidths();
}

void Importer::setColumnWidths()
{
    const int columns = m_table->columns();
    QList<QTextLength> widths(columns, QTextLength());
    int left = std::min(m_rowLeft, m_rowDef.empty() ? 0 : m_rowDef.front().right);
    for (int c = 0; c < columns && size_t(c) < m_rowDef.size(); ++c) {
        const int right = m_rowDef[size_t(c)].right;
        if (right > left)
            widths[c] = QTextLength(QTextLength::FixedLength, twipsToPixels(right - left));
        left = std::max(left, right);
    }
    QTextTableFormat format = m_table->format();
    format.setColumnWidthConstraints(widths);
    m_table->setFormat(format);
}

void Importer::openRow()
{
    // Qt recomputes a table's grid on each change, so rows are added in growing batches and
    // the spare ones dropped when the table ends (removing rows is slow too, hence the cap).
    // Once the cell budget is spent, further rows reuse the last one.
    const int columns = m_table->columns();
    if (m_usedRows == m_table->rows() && m_cellBudget >= columns) {
        const int batch = int(
            std::clamp<qint64>(std::min(m_usedRows / 4, kMaxRowBatch), 1, m_cellBudget / columns));
        m_table->appendRows(batch);
        m_cellBudget -= qint64(batch) * columns;
    }
    if (m_usedRows < m_table->rows())
        ++m_usedRows;
    m_row = m_usedRows - 1;
    m_rowOpen = true;
    const int wanted = std::min(int(m_rowDef.size()), kMaxColumns);
    if (wanted > columns && m_cellBudget >= qint64(wanted - columns) * m_table->rows()) {
        m_table->appendColumns(wanted - columns);
        m_cellBudget -= qint64(wanted - columns) * m_table->rows();
        m_vmergeStart.resize(size_t(wanted), -1);
        setColumnWidths();
    }
}

int Importer::columnForCell()
{
    const int columns = m_table->columns();
    if (m_cell >= columns && columns < kMaxColumns && m_cellBudget >= m_table->rows()) {
        m_table->appendColumns(1);
        m_cellBudget -= m_table->rows();
        m_vmergeStart.resize(size_t(columns + 1), -1);
        setColumnWidths();
    }
    return std::min(m_cell, m_table->columns() - 1);
}

void Importer::enterCell()
{
    if (!m_table)
        createTable();
    else if (!m_rowOpen)
        openRow();
    if (!m_cellEntered) {
        const QTextTableCell cell = m_table->cellAt(m_row, columnForCell());
        m_cursor.setPosition(cell.lastPosition());
        // A cell already holding text (a row reused past the budget) gets a new paragraph.
        if (cell.firstPosition() != cell.lastPosition())
            m_cursor.insertBlock(QTextBlockFormat(), charFormat(state().chars));
        m_cellEntered = true;
        m_needBlock = false;
        m_blockHasContent = false;
    } else if (m_needBlock) {
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(state().chars));
        m_needBlock = false;
        m_blockHasContent = false;
    }
}

void Importer::endCell()
{
    if (state().para.nesting == 0)
        state().para.nesting = 1; // a cell mark outside a table still ends a cell
    ensurePosition();
    flushRun();
    m_cursor.setBlockFormat(blockFormat(state().para));
    m_cell = std::min(m_cell + 1, kMaxColumns);
    m_cellEntered = false;
    m_needBlock = false;
    m_blockHasContent = false;
}

void Importer::endRow()
{
    flushRun();
    if (!m_table || !m_rowOpen)
        return;
    const int columns = m_table->columns();
    const int cells = std::min(int(m_rowDef.size()), columns);
    for (int c = 0; c < cells; ++c) {
        const CellDef &def = m_rowDef[size_t(c)];
        const QColor shading = color(def.shading);
        if (!shading.isValid() && def.align == QTextCharFormat::AlignTop)
            continue;
        QTextTableCell cell = m_table->cellAt(m_row, c);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        if (shading.isValid())
            format.setBackground(shading);
        format.setVerticalAlignment(def.align);
        cell.setFormat(format);
    }
    for (int c = 0; c < cells; ++c) {
        const CellDef &def = m_rowDef[size_t(c)];
        if (def.mergeFirst) {
            int span = 1;
            while (c + span < cells && m_rowDef[size_t(c + span)].mergeNext)
                ++span;
            if (span > 1 && m_mergesLeft-- > 0)
                m_table->mergeCells(m_row, c, 1, span);
        }
        int &start = m_vmergeStart[size_t(c)];
        if (def.vmergeFirst)
            start = m_row;
        else if (def.vmergeNext && start >= 0 && start < m_row && m_mergesLeft-- > 0)
            m_table->mergeCells(start, c, m_row - start + 1, 1);
        else
            start = -1;
    }
    m_rowOpen = false;
    m_cell = 0;
    m_cellEntered = false;
    m_needBlock = false;
}

void Importer::trimTable()
{
    if (m_table->rows() > m_usedRows)
        m_table->removeRows(m_usedRows, m_table->rows() - m_usedRows);
}

void Importer::leaveTable()
{
    trimTable();
    m_cursor.setPosition(m_table->lastPosition() + 1);
    m_table = nullptr;
    m_rowOpen = false;
    m_cell = 0;
    m_cellEntered = false;
    m_needBlock = false;
    m_blockHasContent = false;
}

void Importer::finishPicture()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    if ((picture.kind != Picture::Png && picture.kind != Picture::Jpeg) || picture.data.isEmpty() ||
        state().chars.hidden)
        return;
    const QString name = QStringLiteral("rtfimg:%1").arg(++m_pictureCount);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), picture.data);
    QTextImageFormat format;
    format.setName(name);
    const auto scaled = [](int goal, int size, int scale) {
        const qreal pixels = goal > 0 ? twipsToPixels(goal) : size;
        return std::clamp(pixels * (scale > 0 ? scale : 100) / 100.0, 0.0,
                          qreal(kMaxPicturePixels));
    };
    const qreal width = scaled(picture.goalWidth, picture.width, picture.scaleX);
    const qreal height = scaled(picture.goalHeight, picture.height, picture.scaleY);
    if (width >= 1 && height >= 1) {
        format.setWidth(width);
        format.setHeight(height);
    }
    ensurePosition();
    flushRun();
    m_cursor.insertImage(format);
    m_blockHasContent = true;
}

void Importer::startFieldResult()
{
    // A field inside another field's instruction adds its result to that instruction.
    Group &g = state();
    if (g.dest != Dest::Text)
        return;
    if (m_fields.empty())
        return;
    const QString target = hyperlinkTarget(m_fields.back().instruction);
    if (target.isEmpty())
        return;
    m_links.push_back(target);
    g.chars.link = int(m_links.size() - 1);
}

void Importer::handleSymbol(char symbol)
{
    if (symbol == '*') {
        m_star = true;
        return;
    }
    m_star = false;
    switch (symbol) {
    case '\\':
    case '{':
    case '}': {
        const char c = symbol;
        handleText(QByteArrayView(&c, 1));
        break;
    }
    case '~':
        appendChars(u"\u00A0");
        break;
    case '-':
        appendChars(u"\u00AD");
        break;
    case '_':
        appendChars(u"\u2011");
        break;
    case '\n':
        if (state().dest == Dest::Text)
            endParagraph(false);
        break;
    default:
        break;
    }
}

void Importer::setDestination(Kw kw)
{
    Group &g = state();
    if (g.dest == Dest::Skip)
        return;
    switch (kw) {
    case Kw::FontTable:
        g.dest = Dest::FontTable;
        break;
    case Kw::ColorTable:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        break;
    case Kw::Picture:
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            break;
        }
        g.dest = Dest::Picture;
        m_picture = Picture();
        break;
    case Kw::FieldInstruction:
        g.dest = (g.dest == Dest::Text || g.dest == Dest::FieldInstruction) ? Dest::FieldInstruction
                                                                            : Dest::Skip;
        break;
    case Kw::FieldResult:
        startFieldResult();
        break;
    case Kw::NestedRowProps:
        g.dest = Dest::NestedRowProps;
        break;
    case Kw::Bookmark:
        g.dest = g.dest == Dest::Text ? Dest::Bookmark : Dest::Skip;
        break;
    case Kw::ShapePicture:
        break; // its picture is read as any other
    default:
        g.dest = Dest::Skip;
        break;
    }
}

void Importer::handleWord(const Token &token)
{
    // \uN is by far the most frequent word in documents saved by word processors.
    const auto found = token.text == "u" ? keywords().constEnd() : keywords().constFind(token.text);
    const Keyword keyword = token.text == "u"                ? Keyword{Kw::Unicode}
                            : found == keywords().constEnd() ? Keyword{Kw::Unknown}
                                                             : *found;
    const Kw kw = keyword.kw;
    const bool star = m_star;
    m_star = false;

    if (kw == Kw::Binary) {
        const QByteArrayView bytes = m_tokens.takeBinary(token.hasParam ? token.param : 0);
        if (state().dest == Dest::Picture) {
            m_picture.data.append(bytes);
            m_picture.highNibble = -1;
        }
        return;
    }
    if (star && !isKnownUnderStar(kw)) {
        state().dest = Dest::Skip;
        return;
    }
    if (kw == Kw::UnicodeAlternative) {
        if (m_stack.size() > 2 && m_stack[m_stack.size() - 2].alternatives)
            state().dest = m_stack[m_stack.size() - 2].dest;
        return;
    }
    if (kw == Kw::Alternatives) {
        if (state().dest != Dest::Skip)
            state().alternatives = true;
        return;
    }
    const int param = token.param;
    Group &g = state();
    switch (g.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        if (kw == Kw::Font) {
            if (!m_fontName.isEmpty())
                commitFont();
            m_fontNumber = std::max(0, param);
            m_fontCharset = -1;
            m_fontCodePage = 0;
            m_fontHint = QFont::AnyStyle;
        } else if (kw == Kw::FontCharset) {
            m_fontCharset = param;
        } else if (kw == Kw::FontCodePage) {
            m_fontCodePage = param;
        } else if (kw == Kw::FontRoman) {
            m_fontHint = QFont::Serif;
        } else if (kw == Kw::FontSwiss) {
            m_fontHint = QFont::SansSerif;
        } else if (kw == Kw::FontModern) {
            m_fontHint = QFont::TypeWriter;
        } else if (kw == Kw::FontScript) {
            m_fontHint = QFont::Cursive;
        } else if (kw == Kw::FontDecor) {
            m_fontHint = QFont::Decorative;
        } else if (kw == Kw::Skip || kw == Kw::Picture) {
            g.dest = Dest::Skip;
        }
        return;
    case Dest::ColorTable:
        if (kw == Kw::Red || kw == Kw::Green || kw == Kw::Blue) {
            (kw == Kw::Red     ? m_red
             : kw == Kw::Green ? m_green
                               : m_blue) = std::clamp(param, 0, 255);
            m_colorSet = true;
        }
        return;
    case Dest::Picture:
        switch (kw) {
        case Kw::Png:
            m_picture.kind = Picture::Png;
            break;
        case Kw::Jpeg:
            m_picture.kind = Picture::Jpeg;
            break;
        case Kw::PicWidth:
            m_picture.width = std::clamp(param, 0, kMaxPicturePixels);
            break;
        case Kw::PicHeight:
            m_picture.height = std::clamp(param, 0, kMaxPicturePixels);
            break;
        case Kw::PicGoalWidth:
            m_picture.goalWidth = clampTwips(param);
            break;
        case Kw::PicGoalHeight:
            m_picture.goalHeight = clampTwips(param);
            break;
        case Kw::PicScaleX:
            m_picture.scaleX = std::clamp(param, 1, 1000);
            break;
        case Kw::PicScaleY:
            m_picture.scaleY = std::clamp(param, 1, 1000);
            break;
        case Kw::Skip:
            g.dest = Dest::Skip;
            break;
        default:
            break;
        }
        return;
    case Dest::NestedRowProps:
        if (kw == Kw::NestedRow)
            endParagraph(false);
        return;
    case Dest::Text:
    case Dest::FieldInstruction:
    case Dest::Bookmark:
        break;
    }

    switch (kw) {
    case Kw::Unknown:
        return;
    case Kw::FontTable:
    case Kw::ColorTable:
    case Kw::Skip:
    case Kw::Picture:
    case Kw::FieldInstruction:
    case Kw::FieldResult:
    case Kw::ShapePicture:
    case Kw::NestedRowProps:
    case Kw::Bookmark:
        setDestination(kw);
        return;
    case Kw::Field:
        if (m_fields.size() < kMaxFields)
            m_fields.push_back({m_stack.size(), QString()});
        return;
    case Kw::Ansi:
        m_docCodePage = 1252;
        m_codePageFont = kNoFont;
        return;
    case Kw::Mac:
        m_docCodePage = 10000;
        m_codePageFont = kNoFont;
        return;
    case Kw::Pc:
        m_docCodePage = 437;
        m_codePageFont = kNoFont;
        return;
    case Kw::Pca:
        m_docCodePage = 850;
        m_codePageFont = kNoFont;
        return;
    case Kw::AnsiCodePage:
        if (param > 0) {
            m_docCodePage = param;
            m_codePageFont = kNoFont;
        }
        return;
    case Kw::DefaultFont:
        m_defaultFont = std::max(0, param);
        m_codePageFont = kNoFont;
        return;
    case Kw::UnicodeSkip:
        g.unicodeSkip = std::clamp(param, 0, 16);
        return;
    case Kw::DefaultTab:
        if (param > 0) {
            m_defaultTab = std::clamp(param, kMinDefaultTab, kMaxTwips);
            QTextOption option = m_doc.defaultTextOption();
            option.setTabStopDistance(twipsToPixels(m_defaultTab));
            m_doc.setDefaultTextOption(option);
        }
        return;
    case Kw::Unicode:
        appendUnicode(param);
        m_skip = g.unicodeSkip;
        return;
    case Kw::Char: {
        const QChar ch(keyword.ch);
        appendChars(QStringView(&ch, 1));
        return;
    }
    default:
        break;
    }
    if (g.dest == Dest::Text)
        handleTextWord(kw, token);
}

void Importer::handleTextWord(Kw kw, const Token &token)
{
    Group &g = state();
    CharState &c = g.chars;
    ParaState &p = g.para;
    const int param = token.param;
    const bool on = !token.hasParam || param != 0;
    switch (kw) {
    case Kw::Font:
        c.font = std::max(0, param);
        break;
    case Kw::Plain: {
        const int link = c.link;
        c = CharState();
        c.link = link;
        break;
    }
    case Kw::Bold:
        c.bold = on;
        break;
    case Kw::Italic:
        c.italic = on;
        break;
    case Kw::Underline:
        c.underline = on;
        break;
    case Kw::UnderlineNone:
        c.underline = false;
        break;
    case Kw::Strike:
        c.strike = on;
        break;
    case Kw::Superscript:
        c.vertical = Super;
        break;
    case Kw::Subscript:
        c.vertical = Sub;
        break;
    case Kw::NoSuperSub:
        c.vertical = Baseline;
        break;
    case Kw::Up:
        c.vertical = param > 0 || !token.hasParam ? Super : Baseline;
        break;
    case Kw::Down:
        c.vertical = param > 0 || !token.hasParam ? Sub : Baseline;
        break;
    case Kw::FontSize:
        c.halfPoints = param > 0 ? std::min(param, 3276) : 24;
        break;
    case Kw::Foreground:
        c.foreground = param;
        break;
    case Kw::Background:
        c.background = param;
        break;
    case Kw::Hidden:
        c.hidden = on;
        break;
    case Kw::Caps:
        c.caps = on ? QFont::AllUppercase : QFont::MixedCase;
        break;
    case Kw::SmallCaps:
        c.caps = on ? QFont::SmallCaps : QFont::MixedCase;
        break;
    case Kw::Par:
        endParagraph(false);
        break;
    case Kw::Page:
        endParagraph(true);
        break;
    case Kw::Pard:
        p = ParaState();
        break;
    case Kw::TabStop:
        if (p.tabCount < kMaxTabStops && param > 0)
            p.tabs[p.tabCount++] =
                QTextOption::Tab(std::min(param, kMaxTwips), p.nextTabType,
                                 p.nextTabType == QTextOption::DelimiterTab ? u'.' : QChar());
        p.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::TabRight:
        p.nextTabType = QTextOption::RightTab;
        break;
    case Kw::TabCenter:
        p.nextTabType = QTextOption::CenterTab;
        break;
    case Kw::TabDecimal:
        p.nextTabType = QTextOption::DelimiterTab;
        break;
    case Kw::AlignLeft:
        p.align = Qt::AlignLeft;
        break;
    case Kw::AlignRight:
        p.align = Qt::AlignRight;
        break;
    case Kw::AlignCenter:
        p.align = Qt::AlignHCenter;
        break;
    case Kw::AlignJustify:
        p.align = Qt::AlignJustify;
        break;
    case Kw::LeftIndent:
        p.left = clampTwips(param);
        break;
    case Kw::RightIndent:
        p.right = clampTwips(param);
        break;
    case Kw::FirstIndent:
        p.first = clampTwips(param);
        break;
    case Kw::SpaceBefore:
        p.before = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::SpaceAfter:
        p.after = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::LineSpacing:
        p.lineSpacing = clampTwips(param);
        break;
    case Kw::LineMultiple:
        p.lineMultiple = on;
        break;
    case Kw::InTable:
        p.nesting = std::max(p.nesting, 1);
        break;
    case Kw::NestingLevel:
        p.nesting = std::clamp(param, 0, 64);
        break;
    case Kw::RowDefaults:
        m_rowDef.clear();
        m_nextCell = CellDef();
        m_rowLeft = 0;
        m_rowGap = 108;
        m_rowBorders = false;
        m_rowAlign = Qt::AlignLeft;
        break;
    case Kw::CellRight:
        if (m_rowDef.size() < size_t(kMaxColumns)) {
            m_nextCell.right = clampTwips(param);
            m_rowDef.push_back(m_nextCell);
        }
        m_nextCell = CellDef();
        break;
    case Kw::RowLeft:
        m_rowLeft = clampTwips(param);
        break;
    case Kw::RowGap:
        m_rowGap = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::Border:
        m_rowBorders = true;
        break;
    case Kw::MergeFirst:
        m_nextCell.mergeFirst = true;
        break;
    case Kw::MergeNext:
        m_nextCell.mergeNext = true;
        break;
    case Kw::VMergeFirst:
        m_nextCell.vmergeFirst = true;
        break;
    case Kw::VMergeNext:
        m_nextCell.vmergeNext = true;
        break;
    case Kw::CellShading:
        m_nextCell.shading = param;
        break;
    case Kw::CellTop:
        m_nextCell.align = QTextCharFormat::AlignTop;
        break;
    case Kw::CellMiddle:
        m_nextCell.align = QTextCharFormat::AlignMiddle;
        break;
    case Kw::CellBottom:
        m_nextCell.align = QTextCharFormat::AlignBottom;
        break;
    case Kw::RowAlignLeft:
        m_rowAlign = Qt::AlignLeft;
        break;
    case Kw::RowAlignCenter:
        m_rowAlign = Qt::AlignHCenter;
        break;
    case Kw::RowAlignRight:
        m_rowAlign = Qt::AlignRight;
        break;
    case Kw::Cell:
        endCell();
        break;
    case Kw::NestedCell:
        appendChars(u"\t"); // nested tables read as tab-separated lines inside their cell
        break;
    case Kw::Row:
        endRow();
        break;
    case Kw::FootnoteMark:
        // Footnote texts are not shown; their marks are, numbered as a word processor does.
        appendChars(QString::number(++m_footnotes));
        break;
    case Kw::NestedRow:
        endParagraph(false);
        break;
    default:
        break;
    }
}

} // namespace

void markAsLink(QTextCharFormat &format, const QString &href)
{
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setForeground(QColor(0, 0, 255));
    format.setFontUnderline(true);
}

void importRtf(QTextDocument &doc, QByteArrayView bytes)
{
    Importer(doc, bytes).run();
}

} // namespace rtf
