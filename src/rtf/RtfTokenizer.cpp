#include "rtf/RtfTokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rtf {

namespace {

constexpr qsizetype kMaxWordLength = 32;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr std::array<qint8, 256> kHexValues = [] {
    std::array<qint8, 256> table{};
    for (auto &v : table)
        v = -1;
    for (int c = 0; c < 10; ++c)
        table[size_t('0' + c)] = qint8(c);
    for (int c = 0; c < 6; ++c)
        table[size_t('a' + c)] = table[size_t('A' + c)] = qint8(10 + c);
    return table;
}();

int hexValue(char c)
{
    return kHexValues[static_cast<unsigned char>(c)];
}

constexpr std::array<bool, 256> kTextBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 256; ++c)
        table[size_t(c)] = c != '\\' && c != '{' && c != '}';
    table['\t'] = true;
    return table;
}();

bool isTextByte(char c)
{
    return kTextBytes[static_cast<unsigned char>(c)];
}

} // namespace

Token Tokenizer::next()
{
    Token token;
    while (!nextToken(token)) {
    }
    return token;
}

// Reads one token; false when the bytes read yield none (a broken \'hh) and reading goes on.
bool Tokenizer::nextToken(Token &token)
{
    const qsizetype size = m_data.size();
    const char *data = m_data.data();
    token = Token();
    while (m_pos < size) {
        const char c = data[m_pos];
        if (c == '{') {
            ++m_pos;
            token.type = Token::GroupOpen;
            return true;
        }
        if (c == '}') {
            ++m_pos;
            token.type = Token::GroupClose;
            return true;
        }
        if (c == '\\')
            break;
        if (!isTextByte(c)) {
            ++m_pos; // line breaks and control bytes carry no text in RTF
            continue;
        }
        const qsizetype start = m_pos;
        while (m_pos < size && isTextByte(data[m_pos]))
            ++m_pos;
        token.type = Token::Text;
        token.text = m_data.sliced(start, m_pos - start);
        return true;
    }
    if (m_pos >= size)
        return true;

    ++m_pos; // the backslash
    if (m_pos >= size)
        return true;
    const char c = data[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            const int high = m_pos < size ? hexValue(data[m_pos]) : -1;
            const int low = m_pos + 1 < size ? hexValue(data[m_pos + 1]) : -1;
            if (high < 0 || low < 0) {
                m_pos += high < 0 ? 0 : 1;
                return false;
            }
            m_pos += 2;
            token.type = Token::Byte;
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return true;
        }
        token.type = Token::Symbol;
        token.symbol = (c == '\n' || c == '\r') ? '\n' : c;
        return true;
    }

    const qsizetype start = m_pos;
    while (m_pos < size && isLetter(data[m_pos]))
        ++m_pos;
    token.type = Token::Word;
    token.text = m_data.sliced(start, std::min(m_pos - start, kMaxWordLength));
    bool negative = false;
    if (m_pos + 1 < size && data[m_pos] == '-' && isDigit(data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < size && isDigit(data[m_pos])) {
        qint64 value = 0;
        constexpr qint64 limit = std::numeric_limits<int>::max();
        while (m_pos < size && isDigit(data[m_pos])) {
            value = std::min(limit, value * 10 + (data[m_pos] - '0'));
            ++m_pos;
        }
        token.hasParam = true;
        token.param = static_cast<int>(negative ? -value : value);
    }
    if (m_pos < size && data[m_pos] == ' ')
        ++m_pos;
    return true;
}

void decodeHex(QByteArrayView bytes, QByteArray &out, int &highNibble)
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size() / 2 + 1);
    char *write = out.data() + start;
    int high = highNibble;
    for (const char c : bytes) {
        const int v = hexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            *write++ = char(high * 16 + v);
            high = -1;
        }
    }
    out.resize(write - out.constData());
    highNibble = high;
}

qsizetype Tokenizer::textEnd() const
{
    // Pictures and skipped destinations are most of a large document: look for the three
    // bytes that end plain text many bytes at a time.
    const char *data = m_data.data();
    const qsizetype size = m_data.size();
    qsizetype pos = m_pos;
#ifdef __SSE2__
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    while (pos + 16 <= size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, backslash),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, open), _mm_cmpeq_epi8(chunk, close)));
        if (const int mask = _mm_movemask_epi8(hits))
            return pos + __builtin_ctz(unsigned(mask));
        pos += 16;
    }
#else
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto holds = [](quint64 word, unsigned char byte) {
        const quint64 x = word ^ (ones * byte);
        return (x - ones) & ~x & highs;
    };
    while (pos + 8 <= size) {
        quint64 word;
        std::memcpy(&word, data + pos, sizeof word);
        if (holds(word, '\\') | holds(word, '{') | holds(word, '}'))
            break;
        pos += 8;
    }
#endif
    while (pos < size && data[pos] != '\\' && data[pos] != '{' && data[pos] != '}')
        ++pos;
    return pos;
}

void Tokenizer::skipText()
{
    m_pos = textEnd();
}

QByteArrayView Tokenizer::takeText()
{
    const qsizetype end = textEnd();
    const QByteArrayView text = m_data.sliced(m_pos, end - m_pos);
    m_pos = end;
    return text;
}

QByteArrayView Tokenizer::takeBinary(qint64 count)
{
    const qsizetype n = static_cast<qsizetype>(std::clamp<qint64>(count, 0, m_data.size() - m_pos));
    const QByteArrayView bytes = m_data.sliced(m_pos, n);
    m_pos += n;
    return bytes;
}

} // namespace rtf
