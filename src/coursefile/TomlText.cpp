#include "coursefile/TomlText.h"

#include "coursefile/Limits.h"

#include <QStringList>
#include <array>

namespace course {

namespace {
bool isBareKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Walks the text a character at a time, keeping its line and column.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    std::optional<TextPlace> run()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"' || c == '\'') {
                // A quoted key part counts as a bare one: the dots around it go on counting.
                skipString(c);
                continue;
            }
            if (c == '#') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    step();
                continue;
            }
            if (c == '.') {
                if (++m_dots >= limits::kKeyParts)
                    return problem(QStringLiteral("Ключ из более чем %1 частей через точку: "
                                                  "программа не читает такие ключи")
                                       .arg(limits::kKeyParts));
            } else if (c == '[' || c == '{') {
                if (++m_depth > limits::kNesting)
                    return problem(QStringLiteral("Вложенность скобок больше %1: программа не "
                                                  "читает такие записи")
                                       .arg(limits::kNesting));
                m_dots = 0;
            } else if (c == ']' || c == '}') {
                m_depth = m_depth > 0 ? m_depth - 1 : 0;
                m_dots = 0;
            } else if (!isBareKeyChar(c) && c != ' ' && c != '\t') {
                m_dots = 0;
            }
            step();
        }
        return std::nullopt;
    }

private:
    void step()
    {
        if (m_text[m_pos++] == '\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
    }

    // Skips a string of any of the four kinds; an unclosed one runs to where the library
    // will find it unclosed.
    void skipString(char quote)
    {
        const bool multiline = m_text.substr(m_pos, 3) == std::string(3, quote);
        const size_t open = multiline ? 3 : 1;
        for (size_t i = 0; i < open; ++i)
            step();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\\' && quote == '"' && m_pos + 1 < m_text.size()) {
                step();
                step();
                continue;
            }
            if (c == '\n' && !multiline)
                return;
            if (c == quote && (!multiline || m_text.substr(m_pos, 3) == std::string(3, quote))) {
                for (size_t i = 0; i < open; ++i)
                    step();
                return;
            }
            step();
        }
    }

    std::optional<TextPlace> problem(const QString &message) const
    {
        return TextPlace{m_line, m_column, message};
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    int m_dots = 0;
    int m_depth = 0;
};

// The first byte of the character at the line and column (both from 1, the column counting
// characters as the library does), or 0 past the end.
char charAt(std::string_view text, int line, int column)
{
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    size_t pos = 0;
    for (int l = 1; l < line && pos < text.size(); ++pos)
        if (text[pos] == '\n')
            ++l;
    for (int c = 1; c < column && pos < text.size(); ++c)
        do
            ++pos;
        while (pos < text.size() && continuation(text[pos]));
    return pos < text.size() ? text[pos] : '\0';
}

struct Retelling
{
    std::string_view english; // a part of the library's description
    const char16_t *russian;
};
// The first row whose part the description holds; the order matters where parts overlap.
const Retelling kRetellings[] = {
    {"invalid utf-8", u"файл записан не в UTF-8: сохраните его в кодировке UTF-8"},
    {"expected '='", u"пропущен знак «=» между ключом и значением"},
    {"cannot redefine", u"ключ или раздел уже задан выше: каждый задаётся один раз"},
    {"unknown escape", u"неизвестная последовательность с «\\» в строке: обратную косую черту "
                       u"пишут как «\\\\»"},
    {"dangling comma", u"лишняя запятая перед закрывающей скобкой"},
    {"saw comma", u"лишняя запятая"},
    {"table header", u"заголовок раздела записывается в квадратных скобках на одной строке: "
                     u"[раздел] или [[lesson]]"},
    {"inline table", u"таблица в фигурных скобках записывается на одной строке и закрывается «}»"},
    {"parsing array", u"список в квадратных скобках не закрыт «]» или в нём неверное значение"},
    {"expected a comment or whitespace",
     u"после значения лишний текст: на строке одна запись «ключ = значение»"},
    {"expected keys, tables", u"неожиданный символ: строка начинается с ключа, заголовка "
                              u"раздела или знака комментария «#»"},
    {"comment", u"управляющий символ в комментарии"},
    {"end-of-file", u"файл кончился посреди записи: не закрыта кавычка или скобка"},
    {"parsing key", u"неверный ключ: ключ пишут латинскими буквами, цифрами, «_» и «-» или в "
                    u"кавычках"},
};
} // namespace

std::optional<TextPlace> tomlShapeProblem(std::string_view text)
{
    return Scanner(text).run();
}

QString russianTomlError(std::string_view description, std::string_view text, int line, int column)
{
    const bool inString = description.find("string") != std::string_view::npos;
    QString message;
    if (inString && description.find("control characters") != std::string_view::npos) {
        const char at = charAt(text, line, column);
        message = at == '\n' || at == '\r' || at == '\0'
                      ? QStringLiteral("строка не закрыта: нет закрывающей кавычки до конца строки")
                      : QStringLiteral("управляющий символ в строке: запишите его как \\uXXXX");
    } else if (inString && description.find("end-of-file") != std::string_view::npos) {
        message = QStringLiteral("строка не закрыта: нет закрывающих кавычек до конца файла");
    } else {
        for (const Retelling &row : kRetellings)
            if (description.find(row.english) != std::string_view::npos) {
                message = QString::fromUtf16(row.russian);
                break;
            }
    }
    if (message.isEmpty())
        message = QStringLiteral("неверное значение: строки пишут в кавычках, числа цифрами, "
                                 "«да» и «нет» словами true и false");
    return QStringLiteral("Ошибка записи TOML в столбце %1: %2").arg(column).arg(message);
}

} // namespace course
