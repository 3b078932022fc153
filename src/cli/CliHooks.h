#pragma once

#include "cli/RawFileNames.h"
#include "harvest/ScanRun.h"

#include <cstdio>

namespace sorvane::cli {

// The scan run's display calls for a terminal: each finished file scan list entry and each error
// that ends the run go to the error stream, one line each. Progress is not shown. Overflow blocks
// are always saved automatically, so the run never asks for a file name.
class CliHooks : public ScanRunHooks {
public:
    CliHooks(std::FILE* err, const RawFileNames* names) : m_err(err), m_names(names) {}

    void entryScanned(int index, const QString& entry) override;
    void error(const QString& message) override;
    // "PATH: MEMBER: what happened", or "PATH: what happened" for the file itself.
    void deepProblem(const QString& path, const QString& member, const QString& what) override;

private:
    std::FILE* m_err;
    const RawFileNames* m_names;
};

// Writes one line to stream, file names in their original bytes (names may be null).
void printLine(std::FILE* stream, const QString& text, const RawFileNames* names = nullptr);

} // namespace sorvane::cli
