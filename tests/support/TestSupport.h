#pragma once

// Shared helpers of the tests.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace sorvane::test {

// Reads a whole file as bytes (empty when it cannot be read).
QByteArray readAll(const QString& fileName);
// Reads a whole file named by bytes, which need not be UTF-8 (empty when it cannot be read).
QByteArray readRaw(const QByteArray& name);
// The lines as a line file holds them: each followed by CR LF, the last one too.
QByteArray crlfLines(const QByteArrayList& lines);
// Writes bytes to a file, creating its folder; false on failure.
bool writeAll(const QString& fileName, const QByteArray& bytes);
// Every name in a folder, hidden ones (a temporary file left behind) and special files included, sorted.
QStringList entriesOf(const QString& dir);

// Makes every file write of this process beyond limit bytes fail (instead of raising SIGXFSZ)
// for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace sorvane::test
