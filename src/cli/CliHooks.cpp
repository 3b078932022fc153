#include "cli/CliHooks.h"

#include <QFile>

namespace sorvane::cli {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = QFile::encodeName(text) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void CliHooks::entryScanned(int, const QString& entry)
{
    printLine(m_err, entry);
}

void CliHooks::error(const QString& message)
{
    printLine(m_err, message);
}

} // namespace sorvane::cli
