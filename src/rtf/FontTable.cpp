#include "rtf/FontTable.h"

#include <QStringView>
#include <algorithm>

namespace rtf {

namespace {

// Faces a word processor names with their script for old Windows code pages: the face is the
// base one ("Times New Roman CE" is Times New Roman), which a system may have under that name.
constexpr QStringView kScriptSuffixes[] = {
    u" CE", u" Cyr", u" Greek", u" Tur", u" Baltic", u" (Hebrew)", u" (Arabic)", u" (Vietnamese)"};

// The kinds of the faces lessons use most, for a font table that says \fnil (WordPad does).
struct KnownFace
{
    QStringView prefix;
    Font::Kind kind;
};
constexpr KnownFace kKnownFaces[] = {
    {u"Arial", Font::Swiss},
    {u"Calibri", Font::Swiss},
    {u"Candara", Font::Swiss},
    {u"Century Gothic", Font::Swiss},
    {u"Corbel", Font::Swiss},
    {u"Franklin Gothic", Font::Swiss},
    {u"Helvetica", Font::Swiss},
    {u"Lucida Sans", Font::Swiss},
    {u"Microsoft Sans Serif", Font::Swiss},
    {u"Segoe UI", Font::Swiss},
    {u"Tahoma", Font::Swiss},
    {u"Trebuchet", Font::Swiss},
    {u"Verdana", Font::Swiss},
    {u"Aptos", Font::Swiss},
    {u"Liberation Sans", Font::Swiss},
    {u"DejaVu Sans Mono", Font::Modern},
    {u"DejaVu Sans", Font::Swiss},
    {u"PT Sans", Font::Swiss},
    {u"Book Antiqua", Font::Roman},
    {u"Bookman", Font::Roman},
    {u"Cambria", Font::Roman},
    {u"Constantia", Font::Roman},
    {u"Garamond", Font::Roman},
    {u"Georgia", Font::Roman},
    {u"Palatino", Font::Roman},
    {u"Times", Font::Roman},
    {u"Liberation Serif", Font::Roman},
    {u"DejaVu Serif", Font::Roman},
    {u"PT Serif", Font::Roman},
    {u"Consolas", Font::Modern},
    {u"Courier", Font::Modern},
    {u"Lucida Console", Font::Modern},
    {u"Liberation Mono", Font::Modern},
    {u"Comic Sans", Font::Script},
};

// PANOSE's first byte is the family kind, the second the serif style, the fourth the
// proportion.
constexpr int kPanoseText = 2;
constexpr int kPanoseScript = 3;
constexpr int kPanoseDecorative = 4;
constexpr int kPanoseFirstSans = 11; // normal, obtuse and perpendicular sans, flared, rounded
constexpr int kPanoseMonospaced = 9;

Font::Kind kindOfPanose(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.size() < 4)
        return Font::Any;
    switch (bytes[0]) {
    case kPanoseText:
        if (bytes[3] == kPanoseMonospaced)
            return Font::Modern;
        if (bytes[1] >= kPanoseFirstSans)
            return Font::Swiss;
        return bytes[1] >= 2 ? Font::Roman : Font::Any;
    case kPanoseScript:
        return Font::Script;
    case kPanoseDecorative:
        return Font::Decor;
    default:
        return Font::Any;
    }
}

Font::Kind kindOfName(const QString &family)
{
    for (const KnownFace &face : kKnownFaces)
        if (family.startsWith(face.prefix, Qt::CaseInsensitive))
            return face.kind;
    return Font::Any;
}

} // namespace

void FontTable::word(Kw kw, int param)
{
    switch (kw) {
    case Kw::Font:
        if (!m_name.isEmpty())
            commit();
        m_number = std::max(0, param);
        m_charset = -1;
        m_codePage = 0;
        m_kind = Font::Any;
        break;
    case Kw::FontCharset:
        m_charset = param;
        break;
    case Kw::FontCodePage:
        m_codePage = param;
        break;
    case Kw::FontRoman:
        m_kind = Font::Roman;
        break;
    case Kw::FontSwiss:
        m_kind = Font::Swiss;
        break;
    case Kw::FontModern:
        m_kind = Font::Modern;
        break;
    case Kw::FontScript:
        m_kind = Font::Script;
        break;
    case Kw::FontDecor:
        m_kind = Font::Decor;
        break;
    default:
        break;
    }
}

void FontTable::text(QByteArrayView text)
{
    for (char c : text) {
        if (c == ';')
            commit();
        else
            m_name.append(c);
    }
}

void FontTable::endGroup()
{
    if (!m_name.isEmpty())
        commit();
}

void FontTable::commit()
{
    if (m_number >= 0) {
        Font font;
        // Word for Mac marks its fonts ANSI, yet writes their bytes in the Mac code page.
        const int charsetPage =
            m_charset == 0 && isMacCodePage(m_docCodePage) ? 0 : codePageOfCharset(m_charset);
        const int namePage = charsetPage ? charsetPage : m_docCodePage;
        m_decoders.decode(namePage, m_name, font.family);
        // Word adds OpenType features to a name: "Times New Roman:frac=1&lnum".
        font.family = font.family.left(font.family.indexOf(u':')).trimmed();
        m_decoders.decode(namePage, m_alternative, font.alternative);
        font.alternative = font.alternative.left(font.alternative.indexOf(u':')).trimmed();
        for (QStringView suffix : kScriptSuffixes) {
            if (font.family.endsWith(suffix, Qt::CaseInsensitive)) {
                font.family.chop(suffix.size());
                break;
            }
        }
        // The kind chooses the stand-in for a missing face: what the table says, else what
        // the face's classification or its well-known name tells.
        font.kind = m_kind != Font::Any ? m_kind : kindOfPanose(m_panose);
        if (font.kind == Font::Any)
            font.kind = kindOfName(font.family);
        if (m_charset == 2) {
            const int mapped = symbolFontCodePage(font.family);
            font.codePage = mapped ? mapped : kPrivateCodePage;
        } else
            font.codePage = m_codePage > 0 ? m_codePage : charsetPage;
        m_fonts.insert(m_number, font);
        m_cachedFont = std::numeric_limits<int>::min();
    }
    m_number = -1;
    m_name.clear();
    m_alternative.clear();
    m_panose.clear();
}

void FontTable::setDocumentCodePage(int codePage)
{
    m_docCodePage = codePage;
    m_cachedFont = std::numeric_limits<int>::min();
}

void FontTable::setDefaultFont(int font)
{
    m_defaultFont = std::max(0, font);
    m_cachedFont = std::numeric_limits<int>::min();
}

const Font *FontTable::find(int font) const
{
    const auto found = m_fonts.constFind(font < 0 ? m_defaultFont : font);
    return found == m_fonts.constEnd() ? nullptr : &*found;
}

int FontTable::codePageOf(int font)
{
    // Text comes in many short runs of one font: remember the last answer.
    if (font == m_cachedFont)
        return m_cachedCodePage;
    const Font *found = find(font);
    m_cachedFont = font;
    m_cachedCodePage = (!found || found->codePage == 0) ? m_docCodePage : found->codePage;
    return m_cachedCodePage;
}

} // namespace rtf
