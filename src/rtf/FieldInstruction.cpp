#include "rtf/FieldInstruction.h"

#include <algorithm>
#include <vector>

namespace rtf {

namespace {

struct Argument
{
    QString text;
    bool isSwitch = false;
};

// Splits a field instruction into words, quoted strings and \switches; inside quotes a
// backslash takes the next character as it stands.
std::vector<Argument> splitArguments(QStringView s)
{
    std::vector<Argument> args;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s[i].isSpace())
            ++i;
        if (i >= n)
            break;
        Argument arg;
        if (s[i] == u'"') {
            for (++i; i < n && s[i] != u'"'; ++i) {
                if (s[i] == u'\\' && i + 1 < n)
                    ++i;
                arg.text += s[i];
            }
            ++i;
        } else {
            arg.isSwitch = s[i] == u'\\';
            const qsizetype start = i;
            while (i < n && !s[i].isSpace() && s[i] != u'"')
                ++i;
            arg.text = s.mid(start, i - start).toString();
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace

std::optional<SymbolField> symbolField(QStringView instruction)
{
    const std::vector<Argument> args = splitArguments(instruction);
    if (args.size() < 2 || args[0].isSwitch || args[1].isSwitch ||
        args[0].text.compare(u"SYMBOL", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    SymbolField symbol;
    bool ok = false;
    // Decimal, or hexadecimal after 0x.
    symbol.code = args[1].text.toInt(&ok, 0);
    if (!ok || symbol.code <= 0 || symbol.code > 0x10FFFF)
        return std::nullopt;
    for (size_t i = 2; i < args.size(); ++i) {
        if (!args[i].isSwitch)
            continue;
        const QString name = args[i].text.mid(1).toLower();
        if (name == u"u")
            symbol.unicode = true;
        else if (name == u"f" && i + 1 < args.size())
            symbol.font = args[++i].text;
        else if (name == u"s" && i + 1 < args.size())
            symbol.points = std::clamp(args[++i].text.toInt(), 0, 1638);
    }
    return symbol;
}

QString hyperlinkTarget(QStringView instruction)
{
    const std::vector<Argument> args = splitArguments(instruction);
    if (args.empty() || args.front().isSwitch ||
        args.front().text.compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString url;
    QString bookmark;
    for (size_t i = 1; i < args.size(); ++i) {
        const Argument &arg = args[i];
        if (!arg.isSwitch) {
            if (url.isEmpty())
                url = arg.text;
            continue;
        }
        const QString name = arg.text.mid(1).toLower();
        // \l names a bookmark; \o (tip), \t (frame) take a value we do not show.
        if ((name == u"l" || name == u"o" || name == u"t") && i + 1 < args.size()) {
            ++i;
            if (name == u"l")
                bookmark = args[i].text;
        }
    }
    if (!bookmark.isEmpty())
        url += u'#' + bookmark;
    return url;
}

} // namespace rtf
