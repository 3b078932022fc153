#pragma once

#include "cli/CliOptions.h"
#include "cli/RawFileNames.h"

#include <QStringList>

#include <cstdio>

namespace sorvane::cli {

// The whole of sorvane-scan: parses the arguments (without the program name), loads the starting
// list, runs the scan over the files in argument order, prints the final list to out and the
// file scan list entries and errors to err. Returns the exit status. names, if given, turns the
// aliases of file names that are not valid UTF-8 back into their bytes for printing.
int runScanCommand(const QStringList& arguments, std::FILE* out, std::FILE* err, const RawFileNames* names = nullptr);

// The scan itself, for valid options.
int runScan(const Options& options, std::FILE* out, std::FILE* err, const RawFileNames* names = nullptr);

} // namespace sorvane::cli
