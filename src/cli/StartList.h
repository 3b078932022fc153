#pragma once

#include "harvest/AddressSet.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace sorvane::cli {

// Takes in the starting address list of a run, one entry per line (LF or CR LF), as a stream in
// pieces cut anywhere: it holds no more of a line than it may show, so memory follows the
// distinct addresses, not the length of the file or of its lines.
//
// Each line is added the way the Add Address command adds a typed text: it must pass
// checkstring, keeps its letter case, and is passed over when an equal entry (letter case
// ignored) is already present. Empty lines are no entries and are skipped silently.
class StartList {
public:
    // Called for a line that is not an address: its 1-based number, its bytes (only the first
    // kLongestShownLine of a longer line) and its whole length, CR not counted.
    using Reject = std::function<void(qsizetype lineNumber, QByteArrayView line, qint64 length)>;
    static constexpr qsizetype kLongestShownLine = 4096;

    StartList(AddressSet& set, Reject reject) : m_set(set), m_reject(std::move(reject)) {}

    // The next bytes of the list.
    void add(QByteArrayView bytes);
    // Ends the last line when the list does not end in LF.
    void finish();
    // Reads the file named by the bytes fileName to its end, then finishes. Only a regular file is
    // read; false with the reason when the file is not one or cannot be read.
    bool readFile(const QByteArray& fileName, QString* reason);

    qsizetype added() const { return m_added; }

private:
    void hold(QByteArrayView piece);
    void takeLine(QByteArrayView start, qint64 length, char last);

    AddressSet& m_set;
    Reject m_reject;
    QByteArray m_pending; // the start of a line cut by the end of the bytes given so far
    qint64 m_pendingLength = 0;
    char m_pendingLast = 0;
    qsizetype m_lineNumber = 0;
    qsizetype m_added = 0;
};

} // namespace sorvane::cli
