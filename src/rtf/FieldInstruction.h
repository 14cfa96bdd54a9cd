#pragma once

#include <QString>
#include <optional>

namespace rtf {

// What a SYMBOL field draws: a character code in a font, at a size.
struct SymbolField
{
    int code = 0;
    QString font;         // \f: empty for the text's own font
    int points = 0;       // \s: 0 for the text's own size
    bool unicode = false; // \u: the code is Unicode's, not a byte of the font
};

// The symbol of a SYMBOL field instruction, or none for any other field.
std::optional<SymbolField> symbolField(QStringView instruction);

// The target of a HYPERLINK field instruction ("#name" for a bookmark given with \l),
// or an empty string for any other field.
QString hyperlinkTarget(QStringView instruction);

} // namespace rtf
