/*
 * Builds the --stats line from the run totals, the final list length and the elapsed nanoseconds.
 */
#include "cli/RunSummary.h"

namespace sorvane::cli {

QString summaryLine(const ScanTotals& totals, qsizetype listLength, qint64 nanoseconds)
{
    const double seconds = static_cast<double>(nanoseconds) / 1e9;
    // A zero elapsed time gives a rate of 0 instead of a division by zero; 2,000,000 bytes in 0.5
    // seconds gives 4.0.
    const double megabytesPerSecond = seconds > 0 ? static_cast<double>(totals.bytesRead) / 1e6 / seconds : 0.0;
    return QStringLiteral("sorvane-scan: stats: scanned=%1 denied=%2 bytes=%3 found=%4 removed=%5 list=%6 "
                          "seconds=%7 mb_per_s=%8")
        .arg(totals.filesCompleted)
        .arg(totals.filesDenied)
        .arg(totals.bytesRead)
        .arg(totals.addressesFound)
        .arg(totals.addressesRemoved)
        .arg(listLength)
        .arg(QString::number(seconds, 'f', 3), QString::number(megabytesPerSecond, 'f', 1));
}

} // namespace sorvane::cli
