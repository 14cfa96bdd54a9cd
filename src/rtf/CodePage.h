#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <map>

namespace rtf {

// Code page numbers as RTF names them; negative values stand for fonts without one.
constexpr int kSymbolCodePage = -2;    // the "Symbol" font: bytes map to Unicode symbols
constexpr int kPrivateCodePage = -3;   // other symbol fonts: bytes map to U+F000 + byte
constexpr int kWingdingsCodePage = -4; // "Wingdings" and "Webdings" map as "Symbol" does
constexpr int kWebdingsCodePage = -5;

// A symbol font's bytes, mapped to Unicode or not.
inline bool isSymbolFont(int codePage)
{
    return codePage <= kSymbolCodePage && codePage >= kWebdingsCodePage;
}
// Mapped to Unicode: drawn in a text font, not in the symbol font, which may be missing.
inline bool isMappedSymbolFont(int codePage)
{
    return isSymbolFont(codePage) && codePage != kPrivateCodePage;
}

// The code page of an RTF \fcharset value, or 0 when the charset does not fix one.
int codePageOfCharset(int charset);

// Mac OS code pages, 10000 (Roman) to 10081 (Turkish).
bool isMacCodePage(int codePage);

// The Unicode character the "Symbol" font draws for a byte, or 0 when it draws none.
char16_t symbolToUnicode(unsigned char byte);
// The same for any mapped symbol font's code page.
char32_t symbolFontToUnicode(int codePage, unsigned char byte);
// The code page of a symbol font this reader maps by its family, or 0 for others.
int symbolFontCodePage(QStringView family);

// Decodes byte runs of any code page, keeping one decoder per code page.
class Decoders
{
public:
    // Appends the bytes decoded in codePage to out; an unknown code page reads as 1252.
    void decode(int codePage, QByteArrayView bytes, QString &out);

private:
    QStringDecoder &decoderFor(int codePage);

    std::map<int, QStringDecoder> m_decoders;
};

} // namespace rtf
