#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <zlib.h>

// Writes ZIP archives byte by byte, so that a test can build what no packing tool would:
// names that climb out, links, repeated names, sizes that lie, and bombs.
namespace fixture {

class ZipWriter
{
public:
    struct Entry
    {
        QByteArray name;
        QByteArray data;          // stored or deflated as given by `deflate`
        bool deflate = false;
        quint32 unixMode = 0100644;
        qint64 declaredSize = -1; // the uncompressed size the headers claim; -1: the real one
        qint64 zeros = 0;         // instead of data: this many zero bytes, deflated
    };

    void add(const Entry &entry)
    {
        QByteArray packed;
        quint32 crc = 0;
        qint64 size = 0;
        if (entry.zeros > 0) {
            packed = deflateZeros(entry.zeros, &crc);
            size = entry.zeros;
        } else {
            crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()),
                                uInt(entry.data.size())));
            size = entry.data.size();
            packed = entry.deflate ? deflateRaw(entry.data) : entry.data;
        }
        const bool deflated = entry.deflate || entry.zeros > 0;
        const quint32 declared = quint32(entry.declaredSize >= 0 ? entry.declaredSize : size);
        const quint32 offset = quint32(m_body.size());
        QByteArray common;
        put16(common, 20);                   // version needed
        // Names in UTF-8 say so; others are left, as Windows' packer leaves them, unmarked.
        put16(common, QString::fromUtf8(entry.name).toUtf8() == entry.name ? 0x0800 : 0);
        put16(common, deflated ? 8 : 0);     // method
        put16(common, 0);                    // time
        put16(common, 0x21);                 // date
        put32(common, crc);
        put32(common, quint32(packed.size()));
        put32(common, declared);
        put16(common, quint16(entry.name.size()));
        put16(common, 0);                    // extra field
        m_body += QByteArray("PK\x03\x04", 4) + common + entry.name + packed;

        m_directory += QByteArray("PK\x01\x02", 4);
        put16(m_directory, 0x0314);          // made by: Unix
        m_directory += common;
        put16(m_directory, 0);               // comment
        put16(m_directory, 0);               // disk
        put16(m_directory, 0);               // internal attributes
        put32(m_directory, entry.unixMode << 16);
        put32(m_directory, offset);
        m_directory += entry.name;
        ++m_count;
    }

    QByteArray bytes() const
    {
        QByteArray end("PK\x05\x06", 4);
        put16(end, 0);
        put16(end, 0);
        put16(end, quint16(m_count));
        put16(end, quint16(m_count));
        put32(end, quint32(m_directory.size()));
        put32(end, quint32(m_body.size()));
        put16(end, 0);
        return m_body + m_directory + end;
    }

private:
    static void put16(QByteArray &out, quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    static void put32(QByteArray &out, quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    static QByteArray deflateRaw(const QByteArray &data)
    {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        out.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        return out;
    }
    // Streams the zeros through the compressor a block at a time: the bomb is never whole.
    static QByteArray deflateZeros(qint64 count, quint32 *crc)
    {
        const QByteArray block(1 << 20, '\0');
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray out;
        char buffer[1 << 16];
        uLong sum = crc32(0, nullptr, 0);
        for (qint64 left = count; left > 0 || z.avail_in > 0;) {
            if (z.avail_in == 0) {
                const qint64 now = std::min<qint64>(left, block.size());
                sum = crc32(sum, reinterpret_cast<const Bytef *>(block.constData()), uInt(now));
                z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
                z.avail_in = uInt(now);
                left -= now;
            }
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        }
        int state = Z_OK;
        while (state != Z_STREAM_END) {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            state = deflate(&z, Z_FINISH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        }
        deflateEnd(&z);
        *crc = quint32(sum);
        return out;
    }

    QByteArray m_body;
    QByteArray m_directory;
    int m_count = 0;
};

} // namespace fixture
