#pragma once

#include "harvest/ScanRun.h"

#include <QByteArray>

#include <cstdio>

namespace sorvane::cli {

// The scan run's display calls for a terminal: each finished file scan list entry and each error
// that ends the run go to the error stream, one line each. Progress is not shown. Overflow blocks
// are always saved automatically, so the run never asks for a file name.
//
// The run spells file names as escapes where their bytes are not UTF-8 (FileNames.h); every line
// is printed through encodeFileName, so each name comes out in the bytes it was given as.
class CliHooks : public ScanRunHooks {
public:
    explicit CliHooks(std::FILE* err) : m_err(err) {}

    void entryScanned(int index, const QString& entry) override;
    void error(const QString& message) override;
    // "PATH: MEMBER: what happened", or "PATH: what happened" for the file itself.
    void deepProblem(const QString& path, const QString& member, const QString& what) override;

private:
    std::FILE* m_err;
};

// Writes bytes and LF to stream and flushes it.
void printLine(std::FILE* stream, const QByteArray& bytes);

} // namespace sorvane::cli
