#include "rtf/RtfImporter.h"

#include "rtf/Bookmarks.h"
#include "rtf/Keywords.h"
#include "rtf/ListTables.h"
#include "rtf/Output.h"
#include "rtf/RtfTokenizer.h"
#include "rtf/StyleSheet.h"
#include "rtf/TextBoxes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rtf {

namespace {

constexpr size_t kMaxGroupDepth = 2000; // deeper groups share the deepest state
constexpr int kMinDefaultTab = 360;     // a quarter of an inch apart at least
constexpr size_t kMaxShapeDepth = 16;
constexpr qsizetype kMaxPropertyChars = 4096;
constexpr int kMaxBorderTwips = 255; // the widest a word processor draws is 6 points
constexpr int kMaxBorderSpace = 620; // and the farthest from the text, 31 points

// Where the text of a group goes.
enum class Dest : quint8
{
    Text,
    Skip,
    FontTable,
    FontAlternative,
    FontPanose,
    StyleSheet, // \stylesheet: only its entries' words are read
    DefaultChars,
    ColorTable,
    Picture,
    FieldInstruction,
    NestedRowProps,
    Bookmark,
    ListText,  // a label as the writer drew it
    Lists,     // \listtable, \listoverridetable
    LevelText, // \leveltext in a list table
    Shape,     // \shpinst: only its properties are read
    PictureProperties,
    Property, // \sp
    PropertyName,
    PropertyValue,
};

struct Group
{
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    Dest dest = Dest::Text;
    bool alternatives = false; // \upr: of the groups inside, only \ud is read
    bool shapePicture = false; // inside \shppict
};

// A \shp being read: its picture frame's picture, drawn where the shape is anchored.
struct Shape
{
    size_t depth = 0;
    Picture picture;
    bool hasPicture = false;
    bool hasText = false;
    bool line = true; // a text box is framed unless its fLine is 0
    QString description;
    std::array<int, 4> bounds{}; // \shpleft and the like by Side, in twips
    bool turned = false;         // turned by a quarter: the bounds hold its height as width
    int size(Side from, Side to) const
    {
        return std::clamp(bounds[to] - bounds[from], 0, kMaxTwips);
    }
};

// A \brdr word: it describes the paragraph's borders or, failing those, the row's.
void describeBorder(Kw kw, int param, Border::Style style, ParaState &p, RowDef &row)
{
    const auto describe = [&](Border &border) {
        if (kw == Kw::BorderStyle)
            border.style = style;
        else if (kw == Kw::BorderWidth)
            border.width = std::clamp(param, 0, kMaxBorderTwips);
        else if (kw == Kw::BorderColor)
            border.color = std::max(0, param);
        else
            border.space = std::clamp(param, 0, kMaxBorderSpace);
    };
    if (p.borderTarget == ParaState::kBox)
        std::for_each(p.borders.begin(), p.borders.end(), describe);
    else if (p.borderTarget < p.borders.size())
        describe(p.borders[p.borderTarget]);
    else if (Border *border = row.describedBorder())
        describe(*border);
}

// Sets what a word of a row's description says; false for other words.
bool describeRow(RowDef &row, ParaState &para, const Keyword &keyword, int param)
{
    const Kw kw = keyword.kw;
    CellDef &next = row.next;
    switch (kw) {
    case Kw::RowDefaults:
        row = RowDef();
        break;
    case Kw::CellRight:
        if (row.cells.size() < size_t(kMaxColumns)) {
            next.right = clampTwips(param);
            row.cells.push_back(next);
        }
        next = CellDef();
        row.borderTarget = RowDef::kNoBorder;
        break;
    case Kw::RowLeft:
        row.left = clampTwips(param);
        break;
    case Kw::RowGap:
        row.gap = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::RowHeight:
        row.height = clampTwips(param);
        break;
    case Kw::CellBorder:
        next.borders[keyword.ch] = Border();
        row.borderTarget = quint8(keyword.ch);
        para.borderTarget = ParaState::kNoBorder;
        break;
    case Kw::RowBorder:
        row.borders[keyword.ch] = Border();
        row.borderTarget = quint8(RowDef::kRowBorder + keyword.ch);
        para.borderTarget = ParaState::kNoBorder;
        break;
    case Kw::BorderStyle:
    case Kw::BorderWidth:
    case Kw::BorderColor:
    case Kw::BorderSpace:
        describeBorder(kw, param, Border::Style(keyword.ch), para, row);
        break;
    case Kw::CellPadding:
        next.padding.twips[keyword.ch] = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::CellPaddingUnit:
        next.padding.units[keyword.ch] = quint8(std::clamp(param, 0, 255));
        break;
    case Kw::RowPadding:
        row.padding.twips[keyword.ch] = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::RowPaddingUnit:
        row.padding.units[keyword.ch] = quint8(std::clamp(param, 0, 255));
        break;
    case Kw::CellVerticalText:
    case Kw::CellHorizontalText:
        next.verticalText = kw == Kw::CellVerticalText;
        break;
    case Kw::MergeFirst:
        next.mergeFirst = true;
        break;
    case Kw::MergeNext:
        next.mergeNext = true;
        break;
    case Kw::VMergeFirst:
        next.vmergeFirst = true;
        break;
    case Kw::VMergeNext:
        next.vmergeNext = true;
        break;
    case Kw::CellShading:
        next.shading = param;
        break;
    case Kw::CellTop:
        next.align = CellAlign::Top;
        break;
    case Kw::CellMiddle:
        next.align = CellAlign::Middle;
        break;
    case Kw::CellBottom:
        next.align = CellAlign::Bottom;
        break;
    case Kw::RowAlignLeft:
        row.align = Qt::AlignLeft;
        break;
    case Kw::RowAlignCenter:
        row.align = Qt::AlignHCenter;
        break;
    case Kw::RowAlignRight:
        row.align = Qt::AlignRight;
        break;
    default:
        return false;
    }
    return true;
}

// Words that \* does not turn into a skipped destination, because this reader knows them.
// Sets the character property the word names.
void applyCharWord(CharState &c, Kw kw, const Token &token);

bool isKnownUnderStar(Kw kw)
{
    return kw == Kw::FieldInstruction || kw == Kw::FontAlternative || kw == Kw::FontPanose ||
           kw == Kw::ShapePicture || kw == Kw::NestedRowProps || kw == Kw::UnicodeAlternative ||
           kw == Kw::Bookmark || kw == Kw::ListTable || kw == Kw::ListOverrideTable ||
           kw == Kw::ShapeInstructions || kw == Kw::PictureProperties || kw == Kw::DefaultChars;
}

// Reads the tokens, keeps the group stack and sends each destination's content to the unit
// that reads it; what the text says goes to the output.
class Importer
{
public:
    Importer(QByteArrayView bytes, DocumentTables &tables, Output &out)
        : m_tokens(bytes), m_tables(tables), m_decoders(tables.decoders), m_fonts(tables.fonts),
          m_colors(tables.colors), m_fields(tables.fields), m_lists(m_fonts, m_decoders),
          m_picture(out.needsPictureData()), m_out(out), m_boxes(out)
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
    bool handleDocumentWord(const Keyword &keyword, int param);
    void handleParaWord(const Keyword &keyword, const Token &token);
    void handleRowWord(const Keyword &keyword, int param, int level);
    void applyStyle(int style);
    // \plain: the document's default character properties, the link staying.
    CharState plainChars(const CharState &chars) const;
    void startRowContent();
    void describeRowAhead();
    void setDestination(Kw kw);

    void flushBytes();
    void flushText();
    void queueChars(QStringView chars);
    void appendChars(QStringView chars);
    void appendUnicode(int value);
    void finishPicture();
    bool insertPicture(Picture picture);
    void appendSymbol(const SymbolField &symbol);
    void startListParagraph();
    void endProperty();
    void endShape();
    void startTextBox(Group &g);
    void endTextBox();
    // While a text box is read, its text is held back until its anchor paragraph ends.
    Output &out() { return m_boxDepth > 0 ? static_cast<Output &>(m_boxes) : m_out; }
    void endParagraph(const CharState &chars, const ParaState &para, bool pageBreak);
    // \par and its like: the paragraph ends, with its list label if nothing came after it.
    void markParagraphEnd(bool pageBreak);

    Tokenizer m_tokens;
    DocumentTables &m_tables;
    Decoders &m_decoders;
    FontTable &m_fonts;
    ColorTable &m_colors;
    Fields &m_fields;
    Bookmarks m_bookmarks;
    ListTables m_lists;
    StyleSheet m_styles;
    CharState m_defaultChars; // \defchp's, what \plain returns to
    size_t m_styleDepth = 0;  // the group of the style sheet, 0 outside it
    PictureReader m_picture;
    Output &m_out;
    TextBoxes m_boxes;
    size_t m_boxDepth = 0; // the group of the text box being read, 0 outside boxes
    bool m_anchorLabelDone = false;
    std::vector<Shape> m_shapes;
    QString m_propertyName;
    QString m_propertyValue;
    bool m_propertyOfPicture = false; // the \sp being read describes a picture, not a shape
    bool m_shapePictureShown = false; // the last \shppict gave a picture: its \nonshppict is not

    std::vector<Group> m_stack;
    size_t m_overflow = 0;     // groups opened beyond kMaxGroupDepth
    bool m_groupStart = false; // no token yet in the group just opened
    bool m_star = false;
    int m_skip = 0; // \uN fallback characters still to skip
    bool m_done = false;

    QByteArray m_bytes; // text bytes not yet decoded, all in one code page
    int m_bytesCodePage = 0;
    QString m_decoded;
    std::u16string m_pending;    // text read in one state, not yet sent to where its group's goes
    bool m_labelDone = false;    // the paragraph being read has its list label
    bool m_rowDescribed = false; // a \trowd at level 1 since the last \row
    bool m_rowStarted = false;   // content of a level-1 row since the last \row
    QString m_writtenLabel;      // the \listtext of the paragraph to come
    // TextEdit's labels place themselves with their own tabs ("\t•\t"), which its list
    // table's do not say: they are shown as written.
    bool m_writtenLabelsFirst = false;
    int m_footnotes = 0;
};

void Importer::run()
{
    while (!m_done && m_out.wantsMore()) {
        if (m_skip == 0 && state().dest == Dest::Skip)
            m_tokens.skipText();
        else if (m_skip == 0 && state().dest == Dest::Picture)
            m_picture.text(m_tokens.takeText());
        const Token token = m_tokens.next();
        if (token.type == Token::End)
            break;
        if (token.type != Token::Text && token.type != Token::Byte)
            flushBytes();
        if (token.type == Token::GroupOpen || token.type == Token::GroupClose) {
            flushText();
            m_skip = 0;
            m_star = false;
            m_groupStart = token.type == Token::GroupOpen;
            if (token.type == Token::GroupOpen)
                openGroup();
            else
                closeGroup();
            continue;
        }
        // \* marks a destination only as the first thing in its group.
        if (std::exchange(m_groupStart, false) && token.type == Token::Symbol &&
            token.symbol == '*') {
            m_star = true;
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
    flushText();
    if (m_boxDepth > 0)
        endTextBox();
    if (!m_boxes.isEmpty()) {
        if (!m_out.atParagraphStart())
            m_out.endParagraph(state().chars, state().para, false);
        m_boxes.sendTo(m_out, state().para.nesting, false);
    }
    m_out.finish(state().para);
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
    if (m_styleDepth > 0 && m_stack.size() == m_styleDepth + 1)
        m_styles.beginEntry();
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
    if (dest == Dest::FontTable)
        m_fonts.endGroup();
    // The document's own defaults stand from here on, as if \plain had been said.
    if (dest == Dest::DefaultChars && parent != Dest::DefaultChars)
        m_stack[m_stack.size() - 2].chars = plainChars(m_stack[m_stack.size() - 2].chars);
    if (m_styleDepth > 0 && m_stack.size() == m_styleDepth + 1)
        m_styles.endEntry(dest == Dest::StyleSheet); // a skipped group (\*\cs) is no entry
    if (m_stack.size() == m_styleDepth)
        m_styleDepth = 0;
    if (dest == Dest::Bookmark && parent != Dest::Bookmark)
        m_bookmarks.endName();
    if (dest == Dest::Property && parent != Dest::Property)
        endProperty();
    if (m_stack.size() == m_boxDepth)
        endTextBox();
    m_stack.pop_back();
    if (const std::optional<SymbolField> symbol = m_fields.closeAbove(m_stack.size()))
        appendSymbol(*symbol);
    while (!m_shapes.empty() && m_shapes.back().depth > m_stack.size())
        endShape();
}

void Importer::handleText(QByteArrayView text)
{
    switch (state().dest) {
    case Dest::Text:
    case Dest::NestedRowProps: // report generators write text there, which word processors show
    case Dest::FieldInstruction:
    case Dest::Bookmark:
    case Dest::ListText:
    case Dest::PropertyName:
    case Dest::PropertyValue: {
        const CharState &c = state().chars;
        const int codePage =
            m_fonts.codePageOf(c.doubleByte && c.eastAsianFont >= 0 ? c.eastAsianFont : c.font);
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(text);
        break;
    }
    case Dest::FontTable:
        m_fonts.text(text);
        break;
    case Dest::FontAlternative:
        m_fonts.alternativeText(text);
        break;
    case Dest::FontPanose:
        m_fonts.panoseText(text);
        break;
    case Dest::ColorTable:
        m_colors.text(text);
        break;
    case Dest::Picture:
        m_picture.text(text);
        break;
    case Dest::LevelText:
        for (char c : text)
            queueChars(QString(QChar(0xF000 + static_cast<unsigned char>(c))));
        break;
    case Dest::Skip:
    case Dest::StyleSheet:
    case Dest::DefaultChars:
    case Dest::Lists:
    case Dest::Shape:
    case Dest::PictureProperties:
    case Dest::Property:
        break;
    }
}

void Importer::handleByte(unsigned char byte)
{
    if (state().dest == Dest::LevelText) {
        queueChars(QString(QChar(0xF000 + byte))); // level numbers are bytes 0 to 8
        return;
    }
    // Control bytes carry no text; a tab is the one kept.
    if (byte < 0x20 && byte != '\t')
        return;
    const char c = static_cast<char>(byte);
    handleText(QByteArrayView(&c, 1));
}

void Importer::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_decoded.resize(0);
    m_decoders.decode(m_bytesCodePage, m_bytes, m_decoded);
    m_pending.append(reinterpret_cast<const char16_t *>(m_decoded.constData()),
                     size_t(m_decoded.size()));
    m_bytes.resize(0);
}

// Text comes in many pieces (bytes, \'hh, \uN) that mostly share one state: they are sent on
// together when the state may change.
void Importer::flushText()
{
    flushBytes();
    if (m_pending.empty())
        return;
    appendChars(QStringView(m_pending.data(), qsizetype(m_pending.size())));
    m_pending.clear();
}

void Importer::queueChars(QStringView chars)
{
    flushBytes();
    m_pending.append(reinterpret_cast<const char16_t *>(chars.data()), size_t(chars.size()));
}

void Importer::appendChars(QStringView chars)
{
    Group &g = state();
    if (g.dest == Dest::FieldInstruction) {
        m_fields.appendInstruction(chars);
        return;
    }
    if (g.dest == Dest::Bookmark) {
        m_bookmarks.appendName(chars);
        return;
    }
    if (g.dest == Dest::PropertyName || g.dest == Dest::PropertyValue) {
        QString &property = g.dest == Dest::PropertyName ? m_propertyName : m_propertyValue;
        property += chars.left(kMaxPropertyChars - property.size());
        return;
    }
    if (g.dest == Dest::LevelText) {
        m_lists.levelText(chars);
        return;
    }
    if (g.dest == Dest::ListText) {
        m_writtenLabel += chars.left(kMaxPropertyChars - m_writtenLabel.size());
        return;
    }
    if ((g.dest != Dest::Text && g.dest != Dest::NestedRowProps) || g.chars.hidden)
        return;
    startListParagraph();
    if (m_bookmarks.hasPending())
        out().nameNextRun(m_bookmarks.takePending(), g.para);
    m_fields.noteShown();
    out().appendText(chars, g.chars, g.para);
}

// A symbol font's byte is mapped as in the text; a Unicode code is taken as it stands, but for
// a symbol font's private ones.
void Importer::appendSymbol(const SymbolField &symbol)
{
    const Group &g = state();
    if (g.dest != Dest::Text || g.chars.hidden)
        return;
    const int codePage = symbolFontCodePage(symbol.font);
    const bool privateCode = symbol.code >= 0xF020 && symbol.code <= 0xF0FF;
    QString text;
    if (codePage && (privateCode || (!symbol.unicode && symbol.code <= 0xFF))) {
        const char byte = char(symbol.code & 0xFF);
        m_decoders.decode(codePage, QByteArrayView(&byte, 1), text);
    } else if (symbol.unicode || symbol.code > 0xFF) {
        const auto code = char32_t(symbol.code);
        if (QChar::isPrint(code))
            text = QString::fromUcs4(&code, 1);
    } else {
        const char byte = char(symbol.code);
        m_decoders.decode(m_fonts.documentCodePage(), QByteArrayView(&byte, 1), text);
    }
    if (text.isEmpty() || !text[0].isPrint())
        return;
    CharState chars = g.chars;
    if (symbol.points > 0)
        chars.halfPoints = symbol.points * 2;
    startListParagraph();
    out().appendText(text, chars, g.para);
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
    if (value >= 0xF020 && value <= 0xF0FF) {
        const int codePage = m_fonts.codePageOf(state().chars.font);
        const auto byte = static_cast<unsigned char>(value - 0xF000);
        if (const char32_t symbol = symbolFontToUnicode(codePage, byte)) {
            queueChars(QString::fromUcs4(&symbol, 1));
            return;
        }
    }
    const QChar ch(static_cast<char16_t>(value));
    queueChars(QStringView(&ch, 1));
}

void Importer::finishPicture()
{
    Picture picture = m_picture.take();
    if (m_stack.size() > 2 && m_stack[m_stack.size() - 2].dest == Dest::PropertyValue) {
        // The picture of a picture frame, drawn when its shape ends.
        if (!m_shapes.empty() && m_propertyName == u"pib") {
            m_shapes.back().picture = std::move(picture);
            m_shapes.back().hasPicture = true;
        }
        return;
    }
    const bool shapePicture = state().shapePicture;
    if (insertPicture(std::move(picture)) && shapePicture)
        m_shapePictureShown = true;
}

bool Importer::insertPicture(Picture picture)
{
    if (picture.data.kind == PictureData::Unknown || !picture.hasData() || state().chars.hidden)
        return false;
    startListParagraph();
    out().insertPicture(std::move(picture), state().chars, state().para);
    return true;
}

void Importer::endProperty()
{
    const QString name = std::exchange(m_propertyName, {});
    const QString value = std::exchange(m_propertyValue, {}).trimmed();
    if (name == u"fLine" && !m_propertyOfPicture && !m_shapes.empty())
        m_shapes.back().line = value != u"0";
    if (name == u"rotation" && !m_propertyOfPicture && !m_shapes.empty()) {
        // In 1/65536 of a degree; a word processor swaps the bounds from 45 degrees on.
        const double degrees = std::fmod(std::abs(value.toDouble()) / 65536, 180.0);
        m_shapes.back().turned = degrees >= 45 && degrees < 135;
    }
    if (name != u"wzDescription" || value.isEmpty())
        return;
    if (m_propertyOfPicture)
        m_picture.setDescription(value);
    else if (!m_shapes.empty())
        m_shapes.back().description = value;
}

void Importer::endShape()
{
    Shape shape = std::move(m_shapes.back());
    m_shapes.pop_back();
    if (!shape.hasPicture)
        return;
    if (shape.picture.description.isEmpty())
        shape.picture.description = shape.description;
    // The frame's size is the one the author gave: the picture's own scale is rounded to a
    // whole per cent, too coarse for a large picture shown small.
    int width = shape.size(Left, Right);
    int height = shape.size(Top, Bottom);
    if (shape.turned)
        std::swap(width, height);
    if (width > 0 && height > 0) {
        shape.picture.goalWidth = width;
        shape.picture.goalHeight = height;
        shape.picture.scaleX = 100;
        shape.picture.scaleY = 100;
    }
    insertPicture(std::move(shape.picture));
}

void Importer::startTextBox(Group &g)
{
    // A picture frame's text is not shown: its picture is.
    g.dest = m_shapes.back().hasPicture ? Dest::Skip : Dest::Text;
    if (m_boxDepth > 0 || g.dest == Dest::Skip)
        return; // a box in a box: its text stays where it is, in the outer box
    m_boxDepth = m_stack.size();
    m_shapes.back().hasText = true;
    m_anchorLabelDone = std::exchange(m_labelDone, false);
    m_boxes.begin(m_stack[m_stack.size() - 2].para.nesting);
}

void Importer::endTextBox()
{
    m_boxes.end(m_shapes.empty() || m_shapes.back().line, state().chars, state().para);
    m_boxDepth = 0;
    m_labelDone = m_anchorLabelDone;
}

void Importer::markParagraphEnd(bool pageBreak)
{
    startListParagraph();
    endParagraph(state().chars, state().para, pageBreak);
    m_labelDone = false;
    state().para.labelAlign = LabelLeft;
}

void Importer::endParagraph(const CharState &chars, const ParaState &para, bool pageBreak)
{
    out().endParagraph(chars, para, pageBreak);
    if (m_boxDepth == 0 && !m_boxes.isEmpty())
        m_boxes.sendTo(m_out, para.nesting, false);
}

// A paragraph of a list starts with the label the list table gives it, or the one the writer
// drew where the table's numbers are in a style this reader does not know.
void Importer::startListParagraph()
{
    startRowContent();
    if (m_labelDone || !out().atParagraphStart())
        return;
    m_labelDone = true;
    const ParaState &p = state().para;
    ListTables::Label label{{}, -1, false, {}, 0};
    if (p.list > 0 && !m_lists.isEmpty())
        label = m_lists.next(p.list, p.listLevel);
    // A level that shows no label (a heading in an outline list) shows none whatever the
    // writer drew: LibreOffice draws a tab there.
    if ((!label.exact || m_writtenLabelsFirst) && !m_writtenLabel.isEmpty())
        label = ListTables::Label{ListTables::mapSymbols(m_writtenLabel), -1, true, {}, 0};
    m_writtenLabel.clear();
    if (label.text.isEmpty())
        return;
    // A label centred on or ending at the first line's start reaches left of it: the line
    // starts at the indent's edge, and a tab takes the label to its place.
    if (label.align != LabelLeft && p.left + p.first > 0 && p.left >= 0) {
        state().para.labelAlign = label.align;
        label.text.prepend(u'\t');
    }
    out().appendText(label.text, ListTables::labelChars(state().chars, label), state().para);
}

// The outputs place a row's cells when its first content comes, by the row's description.
void Importer::startRowContent()
{
    if (m_rowStarted || state().para.nesting < 1 || m_boxDepth > 0)
        return;
    m_rowStarted = true;
    if (!m_rowDescribed)
        describeRowAhead();
}

CharState Importer::plainChars(const CharState &chars) const
{
    CharState plain = m_defaultChars;
    plain.link = chars.link;
    return plain;
}

// The style's words act as if written where the paragraph names it; the words after that
// name change what the paragraph changes.
void Importer::applyStyle(int style)
{
    Group &g = state();
    const bool doubleByte = g.chars.doubleByte;
    for (const StyleSheet::Word &word : m_styles.words(style)) {
        const Kw kw = word.keyword.kw;
        Token token;
        token.type = Token::Word;
        token.param = word.param;
        token.hasParam = word.hasParam;
        if (kw == Kw::Font)
            (g.chars.doubleByte ? g.chars.eastAsianFont : g.chars.font) = std::max(0, word.param);
        else
            applyCharWord(g.chars, kw, token);
    }
    g.chars.doubleByte = doubleByte;
}

// A row with no \trowd before its cells keeps the last row's description, unless one comes
// after its cells (\cell ... \cellx ... \row): Word takes that one, so it is read ahead.
void Importer::describeRowAhead()
{
    Tokenizer ahead = m_tokens;
    RowDef def;
    ParaState para;
    bool described = false;
    int depth = 0;
    int skipFrom = -1; // the depth of a group read past: its words describe nothing here
    bool groupStart = false;
    for (Token token = ahead.next(); token.type != Token::End; token = ahead.next()) {
        const bool first = std::exchange(groupStart, token.type == Token::GroupOpen);
        if (token.type == Token::GroupOpen) {
            ++depth;
        } else if (token.type == Token::GroupClose) {
            if (--depth < skipFrom)
                skipFrom = -1;
        } else if (token.type == Token::Symbol && token.symbol == '*' && first) {
            if (skipFrom < 0)
                skipFrom = depth;
        } else if (token.type == Token::Word && skipFrom < 0) {
            const Keyword keyword = findKeyword(token.text);
            if (keyword.kw == Kw::Binary) {
                ahead.takeBinary(token.hasParam ? token.param : 0);
            } else if (keyword.kw == Kw::Row) {
                break;
            } else if (keyword.kw == Kw::Picture) {
                skipFrom = depth;
            } else if (keyword.kw == Kw::RowDefaults) {
                def = RowDef();
                described = true;
            } else if (keyword.kw == Kw::ParaBorder) {
                para.borderTarget = quint8(keyword.ch);
            } else if (described) {
                describeRow(def, para, keyword, token.param);
            }
        }
    }
    if (described)
        m_tables.rowDef(1) = std::move(def);
}

void Importer::handleSymbol(char symbol)
{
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
        queueChars(u"\u00A0");
        break;
    case '-':
        queueChars(u"\u00AD");
        break;
    case '_':
        queueChars(u"\u2011");
        break;
    case '\n':
        // A backslash before a line end marks a paragraph's end as \par does (TextEdit's way).
        flushText();
        if (state().dest == Dest::Text)
            markParagraphEnd(false);
        break;
    default:
        break;
    }
}

void Importer::setDestination(Kw kw)
{
    Group &g = state();
    switch (kw) {
    case Kw::FontTable:
        g.dest = Dest::FontTable;
        break;
    case Kw::StyleSheet:
        g.dest = Dest::StyleSheet;
        m_styleDepth = m_stack.size();
        break;
    case Kw::DefaultChars:
        g.dest = Dest::DefaultChars;
        break;
    case Kw::ColorTable:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        break;
    case Kw::Picture:
        if (g.dest != Dest::Text && !(g.dest == Dest::PropertyValue && m_propertyName == u"pib")) {
            g.dest = Dest::Skip;
            break;
        }
        g.dest = Dest::Picture;
        m_picture.start();
        break;
    case Kw::ListTable:
    case Kw::ListOverrideTable:
        g.dest = Dest::Lists;
        break;
    case Kw::ListText:
        // A label as the writer drew it: the list table's own is preferred where there is one.
        if (!m_lists.isEmpty() && g.dest == Dest::Text) {
            g.dest = Dest::ListText;
            m_writtenLabel.clear();
        }
        break;
    case Kw::Shape:
        if (g.dest == Dest::Text && m_shapes.size() < kMaxShapeDepth) {
            Shape shape;
            shape.depth = m_stack.size();
            m_shapes.push_back(std::move(shape));
        }
        break;
    case Kw::ShapeInstructions:
        g.dest = m_shapes.empty() ? Dest::Skip : Dest::Shape;
        break;
    case Kw::ShapeResult:
        // What a reader without shapes shows instead: not needed when the frame's picture is.
        if (!m_shapes.empty() && (m_shapes.back().hasPicture || m_shapes.back().hasText))
            g.dest = Dest::Skip;
        break;
    case Kw::ShapePicture:
        g.shapePicture = true;
        m_shapePictureShown = false;
        break;
    case Kw::NonShapePicture:
        // The same picture in an older kind, for readers without \shppict.
        if (std::exchange(m_shapePictureShown, false))
            g.dest = Dest::Skip;
        break;
    case Kw::Object:
    case Kw::ObjectResult:
        break; // an object shows its result picture; its data is skipped on its own

    case Kw::FieldInstruction:
        g.dest = (g.dest == Dest::Text || g.dest == Dest::FieldInstruction) ? Dest::FieldInstruction
                                                                            : Dest::Skip;
        break;
    case Kw::FieldResult:
        // A field inside another field's instruction adds its result to that instruction.
        if (g.dest == Dest::Text) {
            if (const int link = m_fields.startResult(); link >= 0)
                g.chars.link = link;
        }
        break;
    case Kw::Field:
        m_fields.open(m_stack.size());
        break;
    case Kw::NestedRowProps:
        g.dest = Dest::NestedRowProps;
        break;
    case Kw::Bookmark:
        g.dest = g.dest == Dest::Text ? Dest::Bookmark : Dest::Skip;
        break;
    default:
        g.dest = Dest::Skip;
        break;
    }
}

void Importer::handleWord(const Token &token)
{
    const Keyword keyword = findKeyword(token.text);
    const Kw kw = keyword.kw;
    const bool star = std::exchange(m_star, false);
    if (kw != Kw::Unicode && kw != Kw::Char && kw != Kw::UnicodeSkip && kw != Kw::Unknown)
        flushText();

    if (kw == Kw::Binary) {
        const QByteArrayView bytes = m_tokens.takeBinary(token.hasParam ? token.param : 0);
        if (state().dest == Dest::Picture)
            m_picture.binary(bytes);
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
    const KwKind kind = kindOf(kw);
    Group &g = state();
    // Inside the tables and pictures, only their own words count.
    switch (g.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        if (kw == Kw::FontAlternative)
            g.dest = Dest::FontAlternative;
        else if (kw == Kw::FontPanose)
            g.dest = Dest::FontPanose;
        else if (kw == Kw::Skip || kw == Kw::Picture)
            g.dest = Dest::Skip;
        else
            m_fonts.word(kw, param);
        return;
    case Dest::ColorTable:
        m_colors.word(kw, param);
        return;
    case Dest::FontAlternative:
    case Dest::FontPanose:
        return;
    case Dest::Picture:
        if (kw == Kw::PictureProperties)
            g.dest = Dest::PictureProperties;
        else if (kind == KwKind::Destination)
            g.dest = Dest::Skip;
        else if (kind == KwKind::Picture)
            m_picture.word(kw, param);
        return;
    case Dest::NestedRowProps:
        if (kw == Kw::Unicode || kw == Kw::UnicodeSkip || kw == Kw::Char)
            handleDocumentWord(keyword, param);
        else if (kind == KwKind::Row)
            handleRowWord(keyword, param, std::max(2, g.para.nesting));
        return;
    case Dest::DefaultChars:
        if (kw == Kw::Font)
            m_defaultChars.font = std::max(0, param);
        else if (kind == KwKind::Character && kw != Kw::Plain && kw != Kw::DoubleByte)
            applyCharWord(m_defaultChars, kw, token);
        else if (kind == KwKind::Destination)
            g.dest = Dest::Skip;
        return;
    case Dest::StyleSheet:
        if (kind == KwKind::Destination)
            g.dest = Dest::Skip;
        else
            m_styles.word(keyword, param, token.hasParam);
        return;
    case Dest::Lists:
        if (kw == Kw::LevelText)
            g.dest = Dest::LevelText;
        else if (kind == KwKind::List || kw == Kw::ListSelect || kw == Kw::Font ||
                 kw == Kw::LeftIndent || kw == Kw::FirstIndent)
            m_lists.word(kw, param);
        else if (CharState *chars = kind == KwKind::Character ? m_lists.levelChars(kw) : nullptr)
            applyCharWord(*chars, kw, token);
        else if (kind == KwKind::Destination)
            g.dest = Dest::Skip;
        return;
    case Dest::LevelText:
        if (kw == Kw::Unicode || kw == Kw::UnicodeSkip)
            handleDocumentWord(keyword, param);
        return;
    case Dest::Shape:
    case Dest::PictureProperties:
        if (kw == Kw::ShapeProperty) {
            m_propertyOfPicture = g.dest == Dest::PictureProperties;
            m_propertyName.clear();
            m_propertyValue.clear();
            g.dest = Dest::Property;
        } else if (kw == Kw::ShapeText && g.dest == Dest::Shape) {
            startTextBox(g);
        } else if (kw == Kw::ShapeBound && g.dest == Dest::Shape && !m_shapes.empty()) {
            m_shapes.back().bounds[keyword.ch] = clampTwips(param);
        } else if (kind == KwKind::Destination) {
            g.dest = Dest::Skip;
        }
        return;
    case Dest::Property:
        if (kw == Kw::PropertyName)
            g.dest = Dest::PropertyName;
        else if (kw == Kw::PropertyValue)
            g.dest = Dest::PropertyValue;
        else if (kind == KwKind::Destination)
            g.dest = Dest::Skip;
        return;
    case Dest::PropertyName:
    case Dest::PropertyValue:
        if (kw == Kw::Picture)
            setDestination(kw);
        else if (kw == Kw::Unicode || kw == Kw::UnicodeSkip || kw == Kw::Char)
            handleDocumentWord(keyword, param);
        else if (kind == KwKind::Destination)
            g.dest = Dest::Skip;
        return;
    case Dest::Text:
    case Dest::FieldInstruction:
    case Dest::Bookmark:
    case Dest::ListText:
        break;
    }

    switch (kind) {
    case KwKind::Destination:
        if (kw == Kw::Alternatives || kw == Kw::UnicodeAlternative)
            return;
        setDestination(kw);
        return;
    case KwKind::Document:
        handleDocumentWord(keyword, param);
        return;
    case KwKind::Character:
        if (kw == Kw::Plain && (g.dest == Dest::Text || g.dest == Dest::ListText))
            g.chars = plainChars(g.chars);
        else if (g.dest == Dest::Text || g.dest == Dest::ListText)
            applyCharWord(g.chars, kw, token);
        return;
    case KwKind::Paragraph:
        if (g.dest == Dest::Text)
            handleParaWord(keyword, token);
        return;
    case KwKind::Row:
        if (g.dest == Dest::Text)
            handleRowWord(keyword, param, 1);
        return;
    case KwKind::List:
    case KwKind::Table:
        if (kw == Kw::Font && (g.dest == Dest::Text || g.dest == Dest::ListText))
            (g.chars.doubleByte ? g.chars.eastAsianFont : g.chars.font) = std::max(0, param);
        return;
    case KwKind::Picture:
    case KwKind::Unknown:
        return;
    }
}

bool Importer::handleDocumentWord(const Keyword &keyword, int param)
{
    Group &g = state();
    switch (keyword.kw) {
    case Kw::Ansi:
        m_fonts.setDocumentCodePage(1252);
        break;
    case Kw::Mac:
        m_fonts.setDocumentCodePage(10000);
        break;
    case Kw::Pc:
        m_fonts.setDocumentCodePage(437);
        break;
    case Kw::Pca:
        m_fonts.setDocumentCodePage(850);
        break;
    case Kw::AnsiCodePage:
        if (param > 0)
            m_fonts.setDocumentCodePage(param);
        break;
    case Kw::DefaultFont:
        m_fonts.setDefaultFont(param);
        break;
    case Kw::UnicodeSkip:
        g.unicodeSkip = std::clamp(param, 0, 16);
        break;
    case Kw::DefaultTab:
        if (param > 0) {
            m_out.setDefaultTab(std::clamp(param, kMinDefaultTab, kMaxTwips));
        }
        break;
    case Kw::Unicode:
        appendUnicode(param);
        m_skip = g.unicodeSkip;
        break;
    case Kw::Char: {
        const QChar ch(keyword.ch);
        queueChars(QStringView(&ch, 1));
        break;
    }
    case Kw::Cocoa:
        m_writtenLabelsFirst = true;
        break;
    case Kw::FootnoteMark:
        // Footnote texts are not shown; their marks are, numbered as a word processor does.
        if (g.dest == Dest::Text)
            queueChars(QString::number(++m_footnotes));
        break;
    default:
        return false;
    }
    return true;
}

void applyCharWord(CharState &c, Kw kw, const Token &token)
{
    const int param = token.param;
    const bool on = !token.hasParam || param != 0;
    switch (kw) {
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
        c.allCaps = on;
        break;
    case Kw::SmallCaps:
        c.smallCaps = on;
        break;
    case Kw::LowAnsi:
        c.doubleByte = false;
        break;
    case Kw::DoubleByte:
        c.doubleByte = true;
        break;
    case Kw::AssociatedFont:
        if (c.doubleByte)
            c.eastAsianFont = std::max(0, param);
        break;
    default:
        break;
    }
}

void Importer::handleParaWord(const Keyword &keyword, const Token &token)
{
    const Kw kw = keyword.kw;
    Group &g = state();
    ParaState &p = g.para;
    const int param = token.param;
    const bool on = !token.hasParam || param != 0;
    switch (kw) {
    case Kw::Par:
    case Kw::Page:
        markParagraphEnd(kw == Kw::Page);
        break;
    case Kw::Pard:
        p = ParaState();
        break;
    case Kw::TabStop:
        if (p.tabCount < kMaxTabStops && param > 0)
            p.tabs[p.tabCount++] = {std::min(param, kMaxTwips), p.nextTabKind, p.nextTabLeader};
        p.nextTabKind = TabStop::Left;
        p.nextTabLeader = TabStop::NoLeader;
        break;
    case Kw::TabLeader:
        p.nextTabLeader = TabStop::Leader(keyword.ch);
        break;
    case Kw::TabRight:
        p.nextTabKind = TabStop::Right;
        break;
    case Kw::TabCenter:
        p.nextTabKind = TabStop::Center;
        break;
    case Kw::TabDecimal:
        p.nextTabKind = TabStop::Decimal;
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
        if (!std::exchange(p.indentsGiven, true))
            p.first = 0; // not the list level's: the paragraph gives its indents now
        p.left = clampTwips(param);
        break;
    case Kw::RightIndent:
        p.right = clampTwips(param);
        break;
    case Kw::FirstIndent:
        if (!std::exchange(p.indentsGiven, true))
            p.left = 0;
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
    case Kw::ListSelect:
        p.list = std::max(0, param);
        m_lists.levelIndents(p);
        break;
    case Kw::ListLevelSelect:
        p.listLevel = std::clamp(param, 0, ListTables::kLevels - 1);
        m_lists.levelIndents(p);
        break;
    case Kw::Style:
        p.style = param;
        applyStyle(param);
        break;
    case Kw::ContextualSpace:
        p.contextualSpace = on;
        break;
    case Kw::ParaBackground:
        p.background = param;
        break;
    case Kw::ParaPattern:
        p.pattern = param;
        break;
    case Kw::ParaShading:
        p.shading = std::clamp(param, 0, 10000);
        break;
    case Kw::ParaBorder:
        if (keyword.ch == ParaState::kBox)
            p.borders.fill(Border());
        else
            p.borders[keyword.ch] = Border();
        p.borderTarget = quint8(keyword.ch);
        for (RowDef &row : m_tables.rows)
            row.borderTarget = RowDef::kNoBorder;
        break;
    default:
        break;
    }
}

// Rows at level 1 are described in the text, deeper ones in \nesttableprops.
void Importer::handleRowWord(const Keyword &keyword, int param, int level)
{
    const Kw kw = keyword.kw;
    Group &g = state();
    if (kw == Kw::RowDefaults && level == 1)
        m_rowDescribed = true;
    if (describeRow(m_tables.rowDef(level), g.para, keyword, param))
        return;
    switch (kw) {
    case Kw::Cell:
    case Kw::NestedCell:
        startListParagraph();
        // A cell mark outside a table still ends a cell.
        g.para.nesting = std::max(g.para.nesting, kw == Kw::Cell ? 1 : 2);
        startRowContent();
        if (m_boxDepth == 0 && !m_boxes.isEmpty()) {
            m_out.endParagraph(g.chars, g.para, false);
            m_boxes.sendTo(m_out, kw == Kw::Cell ? 1 : g.para.nesting, true);
        } else {
            out().endCell(kw == Kw::Cell ? 1 : g.para.nesting, g.chars, g.para);
        }
        m_labelDone = false;
        g.para.labelAlign = LabelLeft;
        break;
    case Kw::Row:
        out().endRow(1, g.para);
        m_rowDescribed = false;
        m_rowStarted = false;
        break;
    case Kw::NestedRow:
        out().endRow(level, g.para);
        break;
    default:
        break;
    }
}

} // namespace

void importRtf(QByteArrayView bytes, DocumentTables &tables, Output &out)
{
    Importer(bytes, tables, out).run();
}

} // namespace rtf
