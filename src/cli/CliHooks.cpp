/*
 * Writes the scan run's per-file entries, run errors and deep-decoding problems to the error
 * stream, one line each, passing every line through encodeFileName and flushing at once.
 */
#include "cli/CliHooks.h"

#include "output/FileNames.h"

namespace sorvane::cli {

void printLine(std::FILE* stream, const QByteArray& bytes)
{
    const QByteArray line = bytes + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
    std::fflush(stream);
}

void CliHooks::entryScanned(int, const QString& entry)
{
    printLine(m_err, encodeFileName(entry));
}

void CliHooks::error(const QString& message)
{
    printLine(m_err, encodeFileName(message));
}

void CliHooks::deepProblem(const QString& path, const QString& member, const QString& what)
{
    // An empty member means the problem is the file's own, so no member part is inserted.
    const QString inside = member.isEmpty() ? QString() : member + QStringLiteral(": ");
    printLine(m_err, encodeFileName(path + QStringLiteral(": ") + inside + what));
}

} // namespace sorvane::cli
