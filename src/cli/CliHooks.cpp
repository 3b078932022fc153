#include "cli/CliHooks.h"

#include "output/FileNames.h"

namespace sorvane::cli {

void printLine(std::FILE* stream, const QString& text, const RawFileNames* names)
{
    const QByteArray bytes = (names ? names->encode(text) : encodeFileName(text)) + '\n';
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

} // namespace sorvane::cli
