/*
 * Produces a ustar archive on demand instead of holding it in memory. The constructor builds the
 * 512-byte header. Each read then asks pieceAt for runs of head, repeated letter lines, tail or
 * zero padding by position, so a member of any size costs only a few small buffers. Reads move
 * forward only, through the single cursor m_position.
 */
#pragma once

#include "decode/ByteStream.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>

namespace sorvane::test {

// A tar archive of one member of `size` bytes, made as it is read: an address at the member's
// start and end, text between.
class GeneratedTar final : public ByteStream {
public:
    explicit GeneratedTar(qint64 size) : m_size(size)
    {
        // Fields sit at the ustar offsets: name, mode, size as eleven octal digits, mtime, the
        // type flag '0' for a regular file, then magic and version.
        QByteArray header(512, '\0');
        header.replace(0, 7, "big.txt");
        header.replace(100, 7, "0000644");
        header.replace(124, 11, QByteArray::number(size, 8).rightJustified(11, '0'));
        header.replace(136, 11, "00000000000");
        header[156] = '0';
        header.replace(257, 6, QByteArray("ustar\0", 6));
        header.replace(263, 2, "00");
        // The checksum is summed with its own field filled with spaces, then written as six octal
        // digits and a NUL, which leaves the eighth byte a space.
        header.replace(148, 8, "        ");
        int sum = 0;
        for (const char c : header)
            sum += static_cast<unsigned char>(c);
        header.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
        m_head = header + "start@example.org\n";
        m_tail = "\nend@example.org\n";
        // The total is the header, the member data padded to whole 512-byte blocks, and two zero
        // blocks that close the archive: size 1000 gives 512 + 1024 + 1024 = 2560.
        m_total = 512 + ((size + 511) / 512) * 512 + 1024;
    }

    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_total - m_position);
        const qint64 end = m_position + count;
        for (qint64 at = m_position; at < end;) {
            const QByteArrayView piece = pieceAt(at).first(std::min<qint64>(pieceAt(at).size(), end - at));
            std::copy_n(piece.data(), piece.size(), data + (at - m_position));
            at += piece.size();
        }
        m_position = end;
        return count;
    }

private:
    // The bytes from `at` on, as far as they are alike.
    QByteArrayView pieceAt(qint64 at) const
    {
        static const QByteArray kLine = QByteArray("abcdefghijklmnopqrstuvwxyz").repeated(3).left(63) + '\n';
        static const QByteArray kZeros(512, '\0');
        const qint64 member = at - 512;
        if (at < m_head.size())
            return QByteArrayView(m_head).sliced(at);
        if (member >= m_size)
            return QByteArrayView(kZeros).first(std::min<qint64>(kZeros.size(), m_total - at));
        const qint64 tailStart = m_size - m_tail.size();
        if (member >= tailStart)
            return QByteArrayView(m_tail).sliced(member - tailStart);
        return QByteArrayView(kLine)
            .sliced(member % kLine.size())
            .first(std::min<qint64>(kLine.size() - member % kLine.size(), tailStart - member));
    }

    QByteArray m_head;
    QByteArray m_tail;
    const qint64 m_size;
    qint64 m_total;
    qint64 m_position = 0;
};

} // namespace sorvane::test
