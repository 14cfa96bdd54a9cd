#include "rtf/RtfImporter.h"

#include "rtf/Bookmarks.h"
#include "rtf/CodePage.h"
#include "rtf/ColorTable.h"
#include "rtf/DocumentBuilder.h"
#include "rtf/Fields.h"
#include "rtf/FontTable.h"
#include "rtf/Formats.h"
#include "rtf/Keywords.h"
#include "rtf/PictureReader.h"
#include "rtf/RtfState.h"
#include "rtf/RtfTokenizer.h"

#include <QColor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <vector>

namespace rtf {

namespace {

constexpr size_t kMaxGroupDepth = 2000; // deeper groups share the deepest state
constexpr int kMinDefaultTab = 360;     // a quarter of an inch apart at least

// Where the text of a group goes.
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

struct Group
{
    CharState chars;
    ParaState para;
    int unicodeSkip = 1;
    Dest dest = Dest::Text;
    bool alternatives = false; // \upr: of the groups inside, only \ud is read
};

// Words that \* does not turn into a skipped destination, because this reader knows them.
bool isKnownUnderStar(Kw kw)
{
    return kw == Kw::FieldInstruction || kw == Kw::ShapePicture || kw == Kw::NestedRowProps ||
           kw == Kw::UnicodeAlternative || kw == Kw::Bookmark;
}

// Reads the tokens, keeps the group stack and sends each destination's content to the unit
// that reads it; the document itself is built by DocumentBuilder.
class Importer
{
public:
    Importer(QTextDocument &doc, QByteArrayView bytes)
        : m_doc(doc), m_tokens(bytes), m_fonts(m_decoders), m_formats(m_fonts, m_colors, m_fields),
          m_builder(doc, m_formats, bytes.size() / 8 + 1024)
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
    void handleCharWord(Kw kw, const Token &token);
    void handleParaWord(Kw kw, const Token &token);
    void handleRowWord(Kw kw, int param);
    void setDestination(Kw kw);

    void flushBytes();
    void appendChars(QStringView chars);
    void appendUnicode(int value);
    void finishPicture();

    QTextDocument &m_doc;
    Tokenizer m_tokens;
    Decoders m_decoders;
    FontTable m_fonts;
    ColorTable m_colors;
    Fields m_fields;
    Bookmarks m_bookmarks;
    PictureReader m_picture;
    Formats m_formats;
    DocumentBuilder m_builder;

    std::vector<Group> m_stack;
    size_t m_overflow = 0; // groups opened beyond kMaxGroupDepth
    bool m_star = false;
    int m_skip = 0; // \uN fallback characters still to skip
    bool m_done = false;

    QByteArray m_bytes; // text bytes not yet decoded, all in one code page
    int m_bytesCodePage = 0;
    QString m_decoded;
    int m_pictureCount = 0;
    int m_footnotes = 0;
};

void Importer::run()
{
    while (!m_done) {
        if (m_skip == 0 && state().dest == Dest::Skip)
            m_tokens.skipText();
        else if (m_skip == 0 && state().dest == Dest::Picture &&
                 m_tokens.takeHex(m_picture.bytes(), m_picture.highNibble()) > 0)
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
    flushBytes();
    m_builder.finish(state().para);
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
    if (dest == Dest::FontTable)
        m_fonts.endGroup();
    if (dest == Dest::Bookmark && parent != Dest::Bookmark)
        m_bookmarks.endName();
    m_stack.pop_back();
    m_fields.closeAbove(m_stack.size());
}

void Importer::handleText(QByteArrayView text)
{
    switch (state().dest) {
    case Dest::Text:
    case Dest::FieldInstruction:
    case Dest::Bookmark: {
        const int codePage = m_fonts.codePageOf(state().chars.font);
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(text);
        break;
    }
    case Dest::FontTable:
        m_fonts.text(text);
        break;
    case Dest::ColorTable:
        m_colors.text(text);
        break;
    case Dest::Picture:
        m_picture.text(text);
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
        m_fields.appendInstruction(chars);
        return;
    }
    if (g.dest == Dest::Bookmark) {
        m_bookmarks.appendName(chars);
        return;
    }
    if (g.dest != Dest::Text || g.chars.hidden)
        return;
    if (m_bookmarks.hasPending())
        m_builder.nameNextRun(m_bookmarks.takePending(), g.para);
    m_builder.appendText(chars, g.chars, g.para);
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
    if (value >= 0xF020 && value <= 0xF0FF &&
        m_fonts.codePageOf(state().chars.font) == kSymbolCodePage) {
        if (const char16_t symbol = symbolToUnicode(static_cast<unsigned char>(value - 0xF000)))
            value = symbol;
    }
    const QChar ch(static_cast<char16_t>(value));
    appendChars(QStringView(&ch, 1));
}

void Importer::finishPicture()
{
    Picture picture = m_picture.take();
    if ((picture.data.kind != PictureData::Png && picture.data.kind != PictureData::Jpeg) ||
        picture.data.data.isEmpty() || state().chars.hidden)
        return;
    const QString name = QStringLiteral("rtfimg:%1").arg(++m_pictureCount);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), picture.data.data);
    QTextImageFormat format;
    format.setName(name);
    if (const QSizeF size = picture.size(); !size.isEmpty()) {
        format.setWidth(size.width());
        format.setHeight(size.height());
    }
    m_builder.insertImage(format, state().chars, state().para);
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
            m_builder.endParagraph(state().chars, state().para, false);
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
        m_picture.start();
        break;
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
    case Kw::ShapePicture:
        break; // its picture is read as any other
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
        if (kw == Kw::Skip || kw == Kw::Picture)
            g.dest = Dest::Skip;
        else
            m_fonts.word(kw, param);
        return;
    case Dest::ColorTable:
        m_colors.word(kw, param);
        return;
    case Dest::Picture:
        if (kw == Kw::Skip)
            g.dest = Dest::Skip;
        else if (kind == KwKind::Picture)
            m_picture.word(kw, param);
        return;
    case Dest::NestedRowProps:
        if (kw == Kw::NestedRow)
            m_builder.endParagraph(g.chars, g.para, false);
        return;
    case Dest::Text:
    case Dest::FieldInstruction:
    case Dest::Bookmark:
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
        if (g.dest == Dest::Text)
            handleCharWord(kw, token);
        return;
    case KwKind::Paragraph:
        if (g.dest == Dest::Text)
            handleParaWord(kw, token);
        return;
    case KwKind::Row:
        if (g.dest == Dest::Text)
            handleRowWord(kw, param);
        return;
    case KwKind::Table:
        if (kw == Kw::Font && g.dest == Dest::Text)
            g.chars.font = std::max(0, param);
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
            const int twips = std::clamp(param, kMinDefaultTab, kMaxTwips);
            m_formats.setDefaultTab(twips);
            QTextOption option = m_doc.defaultTextOption();
            option.setTabStopDistance(twipsToPixels(twips));
            m_doc.setDefaultTextOption(option);
        }
        break;
    case Kw::Unicode:
        appendUnicode(param);
        m_skip = g.unicodeSkip;
        break;
    case Kw::Char: {
        const QChar ch(keyword.ch);
        appendChars(QStringView(&ch, 1));
        break;
    }
    case Kw::FootnoteMark:
        // Footnote texts are not shown; their marks are, numbered as a word processor does.
        if (g.dest == Dest::Text)
            appendChars(QString::number(++m_footnotes));
        break;
    default:
        return false;
    }
    return true;
}

void Importer::handleCharWord(Kw kw, const Token &token)
{
    CharState &c = state().chars;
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
        c.caps = on ? QFont::AllUppercase : QFont::MixedCase;
        break;
    case Kw::SmallCaps:
        c.caps = on ? QFont::SmallCaps : QFont::MixedCase;
        break;
    default:
        break;
    }
}

void Importer::handleParaWord(Kw kw, const Token &token)
{
    Group &g = state();
    ParaState &p = g.para;
    const int param = token.param;
    const bool on = !token.hasParam || param != 0;
    switch (kw) {
    case Kw::Par:
        m_builder.endParagraph(g.chars, p, false);
        break;
    case Kw::Page:
        m_builder.endParagraph(g.chars, p, true);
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
        p.nesting = std::clamp(param, 0, 1);
        break;
    default:
        break;
    }
}

void Importer::handleRowWord(Kw kw, int param)
{
    Group &g = state();
    RowDef &row = m_builder.rowDef(1);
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
        break;
    case Kw::RowLeft:
        row.left = clampTwips(param);
        break;
    case Kw::RowGap:
        row.gap = std::clamp(param, 0, kMaxTwips);
        break;
    case Kw::Border:
        row.borders = true;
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
        next.align = QTextCharFormat::AlignTop;
        break;
    case Kw::CellMiddle:
        next.align = QTextCharFormat::AlignMiddle;
        break;
    case Kw::CellBottom:
        next.align = QTextCharFormat::AlignBottom;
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
    case Kw::Cell:
        g.para.nesting =
            std::max(g.para.nesting, 1); // a cell mark outside a table still ends a cell
        m_builder.endCell(1, g.chars, g.para);
        break;
    case Kw::NestedCell:
        appendChars(u"\t"); // nested tables read as tab-separated lines inside their cell
        break;
    case Kw::Row:
        m_builder.endRow(1, g.para);
        break;
    case Kw::NestedRow:
        m_builder.endParagraph(g.chars, g.para, false);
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
