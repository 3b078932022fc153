#pragma once

#include "cli/RawFileNames.h"
#include "harvest/ScanRun.h"

#include <QList>

#include <cstdio>

namespace sorvane::cli {

// The scan run's display calls for a terminal: each finished file scan list entry and each error
// that ends the run go to the error stream, one line each. Progress is not shown. Overflow blocks
// are always saved automatically, so the run never asks for a file name.
//
// File names are printed as the user gave them, found by where they stand rather than by what
// they read like: entry i names files[i], and the run's errors name overflow files inside
// overflowDir.
class CliHooks : public ScanRunHooks {
public:
    CliHooks(std::FILE* err, QList<FileName> files, FileName overflowDir)
        : m_err(err), m_files(std::move(files)), m_overflowDir(std::move(overflowDir))
    {
    }

    void entryScanned(int index, const QString& entry) override;
    void error(const QString& message) override;

    // The entry at index (its file's name, marker and any suffix) with the name in its own bytes.
    QByteArray entryBytes(qsizetype index, const QString& entry) const;

private:
    std::FILE* m_err;
    QList<FileName> m_files;
    FileName m_overflowDir;
};

// Writes bytes and LF to stream and flushes it.
void printLine(std::FILE* stream, const QByteArray& bytes);

} // namespace sorvane::cli
