/*
 * File helpers for tests, plus FileSizeLimit. FileSizeLimit lowers the soft RLIMIT_FSIZE and
 * ignores SIGXFSZ, so writes over the limit fail instead of ending the process. Its destructor
 * restores both.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace sorvane::test {

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray readRaw(const QByteArray& name)
{
    QByteArray bytes;
    // stdio opens the name as raw bytes, with no conversion through QString.
    if (std::FILE* file = std::fopen(name.constData(), "rb")) {
        char buffer[4096];
        // Reads 4096-byte chunks until fread returns 0, at end of file or on error.
        for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, static_cast<qsizetype>(count));
        std::fclose(file);
    }
    return bytes;
}

QByteArray crlfLines(const QByteArrayList& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

bool writeAll(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

FileSizeLimit::FileSizeLimit(rlim_t limit)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_old;
    // Only the soft limit changes and the hard limit stays as it was; if setrlimit refuses, m_set
    // stays false.
    lowered.rlim_cur = limit;
    m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace sorvane::test
