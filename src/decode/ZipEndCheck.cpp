/*
 * Keeps the last kKeep bytes of an archive streamed through observe(), then, once every byte has
 * been seen, problem() finds the end record in them, takes the directory's entry count, size and
 * offset (from the zip64 end record when a locator precedes the end record) and checks them. The
 * directory must end exactly where the end record, or the zip64 end record, begins. Its entries
 * are walked when they lie within the kept bytes, and their count must match the entries read.
 */
#include "decode/ZipEndCheck.h"

namespace sorvane {

namespace {

// Fixed part of an end record; its comment length sits at offset 20.
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kMaxComment = 0xFFFF;
constexpr qsizetype kZip64LocatorSize = 20;
constexpr qsizetype kZip64EndSize = 56;
constexpr qsizetype kDirectoryEntrySize = 46;

// Reads size bytes at at as a little-endian number, e.g. bytes 34 12 with size 2 give 0x1234.
quint64 little(QByteArrayView bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// False for a negative position or one that leaves fewer than four bytes.
bool signatureAt(QByteArrayView bytes, qsizetype at, const char* signature)
{
    return at >= 0 && at + 4 <= bytes.size() && bytes.sliced(at, 4) == QByteArrayView(signature, 4);
}

} // namespace

// Afterwards m_tail holds at least the last kKeep bytes seen, or all of them while fewer have
// come.
void ZipEndCheck::observe(QByteArrayView block)
{
    m_total += block.size();
    if (block.size() >= kKeep) {
        m_tail = block.last(kKeep).toByteArray();
        return;
    }
    m_tail.append(block);
    // Trimmed in steps, so that appending stays cheap.
    if (m_tail.size() >= 2 * kKeep)
        m_tail.remove(0, m_tail.size() - kKeep);
}

// The last end record whose comment reaches exactly to the end, else the last one at all.
qsizetype ZipEndCheck::findEndRecord() const
{
    const QByteArrayView tail(m_tail);
    // A record starting before this cannot have a comment long enough to reach the end.
    const qsizetype earliest = tail.size() - kEndRecordSize - kMaxComment;
    qsizetype found = -1;
    for (qsizetype from = tail.size() - kEndRecordSize; from >= 0;) {
        // The view reaches from + 4 so that a signature starting exactly at from is found.
        const qsizetype at = tail.first(from + 4).lastIndexOf(QByteArrayView("PK\5\6"));
        if (at < 0 || at < earliest)
            break;
        if (found < 0)
            found = at;
        // E.g. tail of 100 bytes, record at 70 with comment length 8: 70 + 22 + 8 = 100, so this
        // one is taken.
        if (at + kEndRecordSize + qsizetype(little(tail, at + 20, 2)) == tail.size())
            return at;
        // Searches on before this match; a signature can also occur inside a comment.
        from = at - 1;
    }
    return found;
}

QString ZipEndCheck::problem(qint64 entriesRead) const
{
    // Offset in the archive of m_tail's first byte.
    const qint64 tailStart = m_total - m_tail.size();
    const qsizetype at = findEndRecord();
    if (at < 0)
        return QStringLiteral("damaged zip directory: its end record is missing");
    // End record fields: total entries at 10, directory size at 12, directory offset at 16.
    qint64 entries = qint64(little(m_tail, at + 10, 2));
    qint64 size = qint64(little(m_tail, at + 12, 4));
    qint64 offset = qint64(little(m_tail, at + 16, 4));
    qint64 end = tailStart + at;
    // A zip64 end record, where there is one, lies between the directory and the end record and
    // holds the true figures.
    const qsizetype locator = at - kZip64LocatorSize;
    // The locator is 20 bytes long and holds the zip64 end record's archive offset at its byte 8.
    if (signatureAt(m_tail, locator, "PK\6\7")) {
        end = qint64(little(m_tail, locator + 8, 8));
        const qsizetype record = end - tailStart;
        // The zip64 end record must lie wholly within the kept bytes; it then replaces end as the
        // place the directory must reach.
        if (end < tailStart || record + kZip64EndSize > m_tail.size() || !signatureAt(m_tail, record, "PK\6\6"))
            return QStringLiteral("damaged zip directory: its zip64 end record is missing");
        entries = qint64(little(m_tail, record + 32, 8));
        size = qint64(little(m_tail, record + 40, 8));
        offset = qint64(little(m_tail, record + 48, 8));
    } else if (entries == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        return QStringLiteral("damaged zip directory: its zip64 end record is missing");
    }
    // E.g. end 1000 and size 200 require offset 800.
    if (size < 0 || size > end || end - size != offset)
        return QStringLiteral("damaged zip directory: its place in the archive is wrong");
    const qint64 start = end - size;
    const QString damage = checkDirectory(start, end, entries);
    if (!damage.isEmpty())
        return damage;
    if (entries != entriesRead)
        return QStringLiteral("damaged zip archive: its directory lists %1 entries, %2 were read")
            .arg(entries)
            .arg(entriesRead);
    return QString();
}

// Walks the directory's entries where it lies within the bytes kept.
QString ZipEndCheck::checkDirectory(qint64 start, qint64 end, qint64 entries) const
{
    // Without the directory's first byte in the kept bytes it cannot be walked, and nothing is
    // reported.
    const qint64 tailStart = m_total - m_tail.size();
    if (start < tailStart)
        return QString();
    qsizetype at = start - tailStart;
    const qsizetype stop = end - tailStart;
    for (qint64 i = 0; i < entries; ++i) {
        if (at + kDirectoryEntrySize > stop || !signatureAt(m_tail, at, "PK\1\2"))
            return QStringLiteral("damaged zip directory: entry %1 of %2 is unreadable").arg(i + 1).arg(entries);
        // Each entry is 46 bytes plus the name, extra and comment lengths stored at 28, 30 and 32.
        at += kDirectoryEntrySize +
              qsizetype(little(m_tail, at + 28, 2) + little(m_tail, at + 30, 2) + little(m_tail, at + 32, 2));
    }
    // The entries must fill the directory exactly, with no bytes left over or missing.
    if (at != stop)
        return QStringLiteral("damaged zip directory: its size is wrong");
    return QString();
}

} // namespace sorvane
