#pragma once

#include <QByteArrayView>
#include <QtEndian>
#include <cstring>

namespace rtf::pictures {

// Little-endian (and, for Mac pictures, big-endian) reads at offsets into a byte range: a read past
// the end gives zero and marks the reader as failed instead of touching memory outside the range.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    qint64 size() const { return m_bytes.size(); }
    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() &&
               length <= m_bytes.size() - offset;
    }

    quint8 u8(qint64 offset) { return read<quint8>(offset); }
    quint16 u16(qint64 offset) { return read<quint16>(offset); }
    qint16 i16(qint64 offset) { return read<qint16>(offset); }
    quint32 u32(qint64 offset) { return read<quint32>(offset); }
    qint32 i32(qint64 offset) { return read<qint32>(offset); }
    quint16 u16be(qint64 offset) { return read<quint16, Big>(offset); }
    qint16 i16be(qint64 offset) { return read<qint16, Big>(offset); }
    quint32 u32be(qint64 offset) { return read<quint32, Big>(offset); }
    float f32(qint64 offset)
    {
        const quint32 bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The bytes at [offset, offset + length), or an empty view (and a failure) when out of range.
    QByteArrayView slice(qint64 offset, qint64 length)
    {
        if (!has(offset, length)) {
            m_failed = true;
            return {};
        }
        return m_bytes.sliced(offset, length);
    }
    QByteArrayView from(qint64 offset) { return slice(offset, m_bytes.size() - offset); }

private:
    static constexpr bool Big = true;
    template <typename T, bool big = false> T read(qint64 offset)
    {
        if (!has(offset, qint64(sizeof(T)))) {
            m_failed = true;
            return 0;
        }
        if constexpr (big)
            return qFromBigEndian<T>(m_bytes.data() + offset);
        else
            return qFromLittleEndian<T>(m_bytes.data() + offset);
    }

    QByteArrayView m_bytes;
    bool m_failed = false;
};

} // namespace rtf::pictures
