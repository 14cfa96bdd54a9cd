#include "rtf/FontTable.h"

#include <algorithm>

namespace rtf {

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
        m_decoders.decode(charsetPage ? charsetPage : m_docCodePage, m_name, font.family);
        font.family = font.family.trimmed();
        font.kind = m_kind;
        if (m_charset == 2)
            font.codePage = font.family.compare(u"Symbol", Qt::CaseInsensitive) == 0
                                ? kSymbolCodePage
                                : kPrivateCodePage;
        else
            font.codePage = m_codePage > 0 ? m_codePage : charsetPage;
        m_fonts.insert(m_number, font);
        m_cachedFont = std::numeric_limits<int>::min();
    }
    m_number = -1;
    m_name.clear();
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
