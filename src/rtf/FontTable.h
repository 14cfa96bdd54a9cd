#pragma once

#include "rtf/CodePage.h"
#include "rtf/Keywords.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <algorithm>
#include <limits>

namespace rtf {

struct Font
{
    // The family's kind, for a stand-in when the family is missing.
    enum Kind : quint8
    {
        Any,
        Roman,
        Swiss,
        Modern,
        Script,
        Decor,
    };
    QString family;
    QString alternative; // \falt: the family to use where the first is missing
    Kind kind = Any;
    int codePage = 0; // 0: the document's code page
};

// The \fonttbl destination, the document's code page and default font, and the code page
// each font's bytes are read in.
class FontTable
{
public:
    explicit FontTable(Decoders &decoders) : m_decoders(decoders) {}

    void word(Kw kw, int param);
    void text(QByteArrayView text);
    void alternativeText(QByteArrayView text) { m_alternative.append(text); }
    void panoseText(QByteArrayView text)
    {
        m_panose.append(text.first(std::min(text.size(), kPanoseDigits - m_panose.size())));
    }
    // The table's group ends: an entry without its closing semicolon still counts.
    void endGroup();

    void setDocumentCodePage(int codePage);
    int documentCodePage() const { return m_docCodePage; }
    void setDefaultFont(int font);
    // The font a run in font (-1 for the default) is drawn in, or null when there is none.
    const Font *find(int font) const;
    int codePageOf(int font);

private:
    void commit();

    Decoders &m_decoders;
    QHash<int, Font> m_fonts;
    int m_docCodePage = 1252;
    int m_defaultFont = 0;
    int m_cachedFont = std::numeric_limits<int>::min(); // the font codePageOf answered for last
    int m_cachedCodePage = 0;

    int m_number = -1; // the entry being read
    int m_charset = -1;
    int m_codePage = 0;
    Font::Kind m_kind = Font::Any;
    QByteArray m_name;
    QByteArray m_alternative;
    static constexpr qsizetype kPanoseDigits = 20;
    QByteArray m_panose;
};

} // namespace rtf
