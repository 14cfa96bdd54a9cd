#include "rtf/ListTables.h"

#include "rtf/CodePage.h"
#include "rtf/FontTable.h"

#include <algorithm>

namespace rtf {

namespace {

constexpr size_t kMaxLists = 1024; // hostile input must not make the tables grow without end
constexpr qsizetype kMaxLevelText = 64;

enum Format
{
    Decimal = 0,
    UpperRoman = 1,
    LowerRoman = 2,
    UpperLetter = 3,
    LowerLetter = 4,
    Ordinal = 5,
    LeadingZero = 22,
    Bullet = 23,
    None = 255,
};

QString roman(int value)
{
    static const std::pair<int, const char *> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    QString out;
    value = std::min(value, 3999);
    for (const auto &[step, text] : digits) {
        while (value >= step) {
            out += QLatin1StringView(text);
            value -= step;
        }
    }
    return out;
}

// A, B, ... Z, AA, BB, ... as a word processor letters its lists.
QString letters(int value)
{
    if (value <= 0)
        return {};
    const int repeat = std::min((value - 1) / 26 + 1, 16);
    return QString(repeat, QChar(u'a' + (value - 1) % 26));
}

// What a symbol font this reader does not know draws for a byte: Wingdings' glyph for the
// bytes lists use most (squares, dots, diamonds, arrows, ticks), else a bullet.
char16_t dingbat(unsigned char byte)
{
    switch (byte) {
    case 0xA7:
    case 0x6E:
    case 0x6C:
    case 0x71:
    case 0x76:
    case 0xD8:
    case 0xFC:
        return char16_t(symbolFontToUnicode(kWingdingsCodePage, byte));
    default:
        return 0x2022;
    }
}

} // namespace

ListTables::Level *ListTables::currentLevel()
{
    if (m_inOverride) {
        if (m_overrides.empty() || m_overrides.back().levels.empty())
            return nullptr;
        return &m_overrides.back().levels.back().level;
    }
    if (m_lists.empty() || m_lists.back().levels.empty())
        return nullptr;
    return &m_lists.back().levels.back();
}

void ListTables::word(Kw kw, int param)
{
    switch (kw) {
    case Kw::List:
        m_inOverride = false;
        if (m_lists.size() < kMaxLists)
            m_lists.emplace_back();
        return;
    case Kw::ListOverride:
        m_inOverride = true;
        if (m_overrides.size() < kMaxLists)
            m_overrides.emplace_back();
        return;
    case Kw::ListId:
        if (m_inOverride && !m_overrides.empty())
            m_overrides.back().listId = param;
        else if (!m_inOverride && !m_lists.empty())
            m_lists.back().id = param;
        return;
    case Kw::ListSelect:
        if (m_inOverride && !m_overrides.empty())
            m_overrides.back().ls = param;
        return;
    case Kw::OverrideLevel:
        if (m_inOverride && !m_overrides.empty() && m_overrides.back().levels.size() < kLevels)
            m_overrides.back().levels.emplace_back();
        return;
    case Kw::OverrideStartAt:
        if (m_inOverride && !m_overrides.empty() && !m_overrides.back().levels.empty())
            m_overrides.back().levels.back().start = true;
        return;
    case Kw::ListLevel:
        if (m_inOverride) {
            if (!m_overrides.empty() && !m_overrides.back().levels.empty()) {
                OverrideLevel &o = m_overrides.back().levels.back();
                o.level = Level();
                o.format = true;
            }
        } else if (!m_lists.empty() && m_lists.back().levels.size() < kLevels) {
            m_lists.back().levels.emplace_back();
        }
        return;
    default:
        break;
    }
    Level *level = currentLevel();
    if (!level)
        return;
    switch (kw) {
    case Kw::LevelFormat:
        level->format = param;
        break;
    case Kw::LevelStartAt:
        level->startAt = std::clamp(param, 0, 32767);
        break;
    case Kw::LevelNoRestart:
        level->noRestart = true;
        break;
    case Kw::LevelFollow:
        level->follow = quint8(std::clamp(param, 0, 2));
        break;
    case Kw::LevelLegal:
        level->legal = param != 0;
        break;
    case Kw::LevelJustify:
        level->align = quint8(std::clamp(param, int(LabelLeft), int(LabelRight)));
        break;
    case Kw::Font:
        level->font = std::max(0, param);
        break;
    case Kw::LeftIndent:
        level->left = clampTwips(param);
        break;
    case Kw::FirstIndent:
        level->first = clampTwips(param);
        break;
    default:
        break;
    }
}

CharState *ListTables::levelChars(Kw kw)
{
    Level *level = currentLevel();
    if (!level)
        return nullptr;
    switch (kw) {
    case Kw::FontSize:
        level->charsSet |= LabelSize;
        break;
    case Kw::Bold:
        level->charsSet |= LabelBold;
        break;
    case Kw::Italic:
        level->charsSet |= LabelItalic;
        break;
    case Kw::Underline:
    case Kw::UnderlineNone:
        level->charsSet |= LabelUnderline;
        break;
    case Kw::Strike:
        level->charsSet |= LabelStrike;
        break;
    case Kw::Foreground:
        level->charsSet |= LabelColor;
        break;
    case Kw::Caps:
    case Kw::SmallCaps:
        level->charsSet |= LabelCaps;
        break;
    case Kw::Plain:
        level->charsSet = quint16(LabelSize | LabelBold | LabelItalic | LabelUnderline |
                                  LabelStrike | LabelColor | LabelCaps);
        break;
    default:
        break;
    }
    return &level->chars;
}

CharState ListTables::labelChars(CharState c, const Label &label)
{
    const CharState &l = label.chars;
    c.link = -1;
    c.vertical = Baseline; // a label stands on the line, whatever its first run does
    c.underline = (label.charsSet & LabelUnderline) && l.underline;
    c.strike = (label.charsSet & LabelStrike) && l.strike;
    if (label.font >= 0)
        c.font = label.font;
    if (label.charsSet & LabelSize)
        c.halfPoints = l.halfPoints;
    if (label.charsSet & LabelBold)
        c.bold = l.bold;
    if (label.charsSet & LabelItalic)
        c.italic = l.italic;
    if (label.charsSet & LabelColor)
        c.foreground = l.foreground;
    if (label.charsSet & LabelCaps) {
        c.allCaps = l.allCaps;
        c.smallCaps = l.smallCaps;
    }
    return c;
}

void ListTables::levelText(QStringView text)
{
    if (Level *level = currentLevel(); level && level->text.size() < kMaxLevelText)
        level->text += text.left(kMaxLevelText - level->text.size());
}

const ListTables::Level *ListTables::levelOf(int ls, int level) const
{
    const auto override = std::find_if(m_overrides.begin(), m_overrides.end(),
                                       [ls](const Override &o) { return o.ls == ls; });
    if (override == m_overrides.end())
        return nullptr;
    if (size_t(level) < override->levels.size() && override->levels[size_t(level)].format)
        return &override->levels[size_t(level)].level;
    const auto list = std::find_if(m_lists.begin(), m_lists.end(),
                                   [&](const List &l) { return l.id == override->listId; });
    if (list == m_lists.end() || size_t(level) >= list->levels.size())
        return nullptr;
    return &list->levels[size_t(level)];
}

void ListTables::levelIndents(ParaState &para) const
{
    // Either indent given makes both the paragraph's, the other \pard's 0: Word writes \li
    // alone where the first line is not indented.
    if (para.indentsGiven)
        return;
    const Level *level = para.list > 0 ? levelOf(para.list, para.listLevel) : nullptr;
    para.left = level ? level->left : 0;
    para.first = level ? level->first : 0;
}

QString ListTables::number(int value, const Level &level, bool legal) const
{
    switch (legal ? Decimal : level.format) {
    case UpperRoman:
        return roman(value).toUpper();
    case LowerRoman:
        return roman(value);
    case UpperLetter:
        return letters(value).toUpper();
    case LowerLetter:
        return letters(value);
    case LeadingZero:
        return value < 10 ? u'0' + QString::number(value) : QString::number(value);
    case Bullet:
    case None:
        return {};
    default:
        return QString::number(value);
    }
}

bool ListTables::knows(int format)
{
    switch (format) {
    case Decimal:
    case UpperRoman:
    case LowerRoman:
    case UpperLetter:
    case LowerLetter:
    case LeadingZero:
    case Bullet:
    case None:
        return true;
    default:
        return false;
    }
}

QString ListTables::mapSymbols(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF)
            c = QChar(dingbat(static_cast<unsigned char>(c.unicode() - 0xF000)));
    }
    return text;
}

// Bytes of the level text are read in the level's font, as the label is drawn in it.
QString ListTables::decoded(QByteArrayView bytes, const Level &level) const
{
    const Font *font = m_fonts.find(level.font);
    const int codePage = font && font->codePage ? font->codePage : m_fonts.documentCodePage();
    QString out;
    if (isSymbolFont(codePage)) {
        for (char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            const char32_t symbol = symbolFontToUnicode(codePage, byte);
            // Word draws Symbol's bullet as a large solid dot.
            if (codePage == kSymbolCodePage && symbol == 0x2022)
                out += QChar(0x25CF);
            else if (symbol)
                out += QString::fromUcs4(&symbol, 1);
            else
                out += QChar(dingbat(byte));
        }
        return out;
    }
    m_decoders.decode(codePage, bytes, out);
    return out;
}

ListTables::Label ListTables::next(int ls, int level)
{
    level = std::clamp(level, 0, kLevels - 1);
    const Level *def = levelOf(ls, level);
    if (!def)
        return {{}, -1, false, {}, 0};
    const auto override = std::find_if(m_overrides.begin(), m_overrides.end(),
                                       [ls](const Override &o) { return o.ls == ls; });
    const auto startOf = [&](int l) {
        if (size_t(l) < override->levels.size() && override->levels[size_t(l)].start)
            return override->levels[size_t(l)].level.startAt;
        const Level *d = levelOf(ls, l);
        return d ? d->startAt : 1;
    };
    Counters &c = m_counters[ls];
    if (c.started[size_t(level)]) {
        ++c.value[size_t(level)];
    } else {
        c.value[size_t(level)] = startOf(level);
        c.started[size_t(level)] = true;
    }
    for (int deeper = level + 1; deeper < kLevels; ++deeper) {
        const Level *d = levelOf(ls, deeper);
        if (!d || !d->noRestart)
            c.started[size_t(deeper)] = false;
    }

    // The level text starts with its length; U+F000..U+F008 stand for the levels' numbers,
    // other U+F0xx for bytes, read together as they may be double-byte characters.
    Label label;
    label.font = def->font;
    label.chars = def->chars;
    label.charsSet = def->charsSet;
    label.align = def->align;
    const QString &text = def->text;
    const qsizetype length = text.isEmpty() ? 0 : text[0].unicode() & 0xFF;
    QByteArray bytes;
    for (qsizetype i = 1; i < text.size() && i <= length; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= 0xF000 + kLevels && ch <= 0xF0FF) {
            bytes += char(ch - 0xF000);
            continue;
        }
        label.text += decoded(std::exchange(bytes, {}), *def);
        if (ch >= 0xF000 && ch < 0xF000 + kLevels) {
            const int l = ch - 0xF000;
            if (!c.started[size_t(l)]) {
                c.value[size_t(l)] = startOf(l);
                c.started[size_t(l)] = true;
            }
            const Level *d = levelOf(ls, l);
            const bool legal = def->legal && l < level;
            label.exact = label.exact && (legal || knows(d ? d->format : def->format));
            label.text += number(c.value[size_t(l)], d ? *d : *def, legal);
        } else {
            label.text += QChar(ch);
        }
    }
    label.text += decoded(bytes, *def);
    if (label.text.isEmpty())
        return label;
    if (def->follow == 0)
        label.text += u'\t';
    else if (def->follow == 1)
        label.text += u' ';
    return label;
}

} // namespace rtf
