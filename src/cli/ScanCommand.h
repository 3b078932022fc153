#pragma once

#include "cli/CliOptions.h"

#include <QByteArrayList>

#include <cstdio>

namespace sorvane::cli {

// The whole of sorvane-scan: parses the arguments (without the program name), loads the starting
// list, runs the scan over the files in argument order, prints the final list to out and the
// file scan list entries and errors to err, every file name in the bytes it was given as.
// Returns the exit status.
int runScanCommand(const QByteArrayList& arguments, std::FILE* out, std::FILE* err);

// The scan itself, for valid options.
int runScan(const Options& options, std::FILE* out, std::FILE* err);

} // namespace sorvane::cli
