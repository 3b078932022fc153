#include "cli/CliHooks.h"

#include <QFile>

namespace sorvane::cli {

void printLine(std::FILE* stream, const QByteArray& bytes)
{
    const QByteArray line = bytes + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
    std::fflush(stream);
}

QByteArray CliHooks::entryBytes(qsizetype index, const QString& entry) const
{
    const FileName& file = m_files.at(index);
    return file.bytes + QFile::encodeName(entry.mid(file.text.size()));
}

void CliHooks::entryScanned(int index, const QString& entry)
{
    printLine(m_err, entryBytes(index, entry));
}

// The only file names in the run's messages are those of overflow files ("Cannot create file
// <folder>/File1.txt"), and no message text before the name holds a "/".
void CliHooks::error(const QString& message)
{
    QByteArray bytes = QFile::encodeName(message);
    const QByteArray folder = QFile::encodeName(m_overflowDir.text) + '/';
    const qsizetype at = bytes.indexOf(folder);
    if (at >= 0)
        bytes.replace(at, folder.size(), m_overflowDir.bytes + '/');
    printLine(m_err, bytes);
}

} // namespace sorvane::cli
