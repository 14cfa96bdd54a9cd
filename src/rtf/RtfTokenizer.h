#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace rtf {

struct Token
{
    enum Type
    {
        End,
        GroupOpen,
        GroupClose,
        Word,   // control word: text holds its name
        Symbol, // control symbol: symbol holds the character after the backslash
        Text,   // plain bytes without line breaks
        Byte,   // \'hh: byte holds the value
    };
    Type type = End;
    QByteArrayView text;
    bool hasParam = false;
    int param = 0;
    char symbol = 0;
    unsigned char byte = 0;
};

// Appends the bytes that pairs of hex digits stand for to out, skipping anything else;
// highNibble carries a lone digit over to the next call (-1 when there is none).
void decodeHex(QByteArrayView bytes, QByteArray &out, int &highNibble);

// Splits RTF bytes into tokens without copying; never reads past the end, whatever the input.
class Tokenizer
{
public:
    explicit Tokenizer(QByteArrayView data) : m_data(data) {}

    Token next();
    // Moves past plain text up to the next brace or backslash.
    void skipText();
    // Takes the plain text that follows, up to the next brace or backslash, in one piece.
    QByteArrayView takeText();
    // Takes up to count raw bytes after \binN, no more than what is left.
    QByteArrayView takeBinary(qint64 count);

private:
    bool nextToken(Token &token);
    qsizetype textEnd() const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

} // namespace rtf
