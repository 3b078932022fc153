#pragma once

#include "harvest/ScanRun.h"

#include <QString>

namespace sorvane::cli {

// The --stats line, in one fixed form for scripts:
//   sorvane-scan: stats: scanned=N denied=N bytes=N found=N removed=N list=N seconds=S mb_per_s=R
// S with three decimals, R (millions of bytes read per second) with one.
QString summaryLine(const ScanTotals& totals, qsizetype listLength, qint64 nanoseconds);

} // namespace sorvane::cli
