#include "cli/CliHooks.h"

#include <QFile>

namespace sorvane::cli {

void printLine(std::FILE* stream, const QString& text, const RawFileNames* names)
{
    const QByteArray bytes = (names ? names->encode(text) : QFile::encodeName(text)) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void CliHooks::entryScanned(int, const QString& entry)
{
    printLine(m_err, entry, m_names);
}

void CliHooks::error(const QString& message)
{
    printLine(m_err, message, m_names);
}

void CliHooks::deepProblem(const QString& path, const QString& member, const QString& what)
{
    const QString inside = member.isEmpty() ? QString() : member + QStringLiteral(": ");
    printLine(m_err, path + QStringLiteral(": ") + inside + what, m_names);
}

} // namespace sorvane::cli
