#pragma once

#include "harvest/AddressSet.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace sorvane::cli {

// Reads the starting address list for a run: one entry per line, LF or CR LF.
class StartList {
public:
    // Called for a line that is not an address, with its 1-based line number.
    using Reject = std::function<void(qsizetype lineNumber, QByteArrayView line)>;

    // Adds each line of text to set the way the Add Address command adds a typed text: it must
    // pass checkstring, keeps its letter case, and is passed over when an equal entry (letter case
    // ignored) is already present. Empty lines are no entries and are skipped silently.
    // Returns the number of entries added.
    static qsizetype addLines(QByteArrayView text, AddressSet& set, const Reject& reject);

    // Reads the whole file; false with a message when it cannot be read.
    static bool readFile(const QString& fileName, QByteArray* text, QString* error);
};

} // namespace sorvane::cli
