#include "decode/Lookaround.h"

namespace sorvane {

void Lookaround::feed(QByteArrayView piece)
{
    const qsizetype n = piece.size();
    if (n < 2 * seamWidth()) {
        feedSmall(piece);
        return;
    }
    // The seam: what the last positions of the kept bytes and the first of the piece need.
    const qint64 start = m_offset;
    m_seam = m_keep;
    m_seam.append(piece.first(seamWidth()));
    m_position = scan(m_seam.constData(), m_keepOffset, m_seam.size(), start + seamWidth() - m_ahead, false);
    m_position = scan(piece.data(), start, n, start + n - m_ahead, false);
    m_offset = start + n;
    m_keep = piece.last(seamWidth()).toByteArray();
    m_keepOffset = m_offset - seamWidth();
}

void Lookaround::feedSmall(QByteArrayView piece)
{
    m_keep.append(piece);
    m_offset += piece.size();
    const qint64 until = m_offset - m_ahead;
    if (until > m_position)
        m_position = scan(m_keep.constData(), m_keepOffset, m_keep.size(), until, false);
    // Drop what no position still to be examined can look at, in steps large enough not to move
    // the kept bytes for every small piece.
    const qint64 needed = m_position - m_behind;
    if (needed - m_keepOffset > 4 * seamWidth()) {
        m_keep.remove(0, needed - m_keepOffset);
        m_keepOffset = needed;
    }
}

void Lookaround::finish()
{
    scan(m_keep.constData(), m_keepOffset, m_keep.size(), m_offset, true);
    m_keep.clear();
    m_seam.clear();
    m_keepOffset = 0;
    m_offset = 0;
    m_position = 0;
}

qint64 Lookaround::scan(const char* begin, qint64 offset, qsizetype size, qint64 until, bool last)
{
    const Window window{begin, begin + size, begin + (m_position - offset), begin + (until - offset), offset, last};
    return m_scanner.scan(window);
}

} // namespace sorvane
