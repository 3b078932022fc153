#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace sorvane {

// Checks the central directory and end record of a zip archive that is read as a stream. The
// entries are read from their local headers, which is what lets an archive with a damaged
// directory still give them; the directory is kept as it streams past (the last kKeep bytes of
// the archive) and checked against the entries once they have been read.
class ZipEndCheck {
public:
    // Room for a directory of some ten thousand entries and the longest archive comment.
    static constexpr qsizetype kKeep = (qsizetype(1) << 20) + 0xFFFF + 22;

    // Bytes of the archive, in order, each once.
    void observe(QByteArrayView block);
    // What is wrong with the end of the archive, given the number of entries read from it; empty
    // when nothing is.
    QString problem(qint64 entriesRead) const;

private:
    qsizetype findEndRecord() const;
    QString checkDirectory(qint64 start, qint64 end, qint64 entries) const;

    QByteArray m_tail;
    qint64 m_total = 0;
};

} // namespace sorvane
