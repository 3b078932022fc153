#include "cli/RawFileNames.h"

#include "output/FileNames.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane::cli {

RawFileNames::~RawFileNames()
{
    for (int handle : m_handles)
        ::close(handle);
}

QString RawFileNames::alias(const QByteArray& name)
{
    const int handle = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (handle < 0)
        return {};
    m_handles.append(handle);
    const QByteArray aliasName = "/proc/self/fd/" + QByteArray::number(handle);
    m_aliases.append({aliasName, name});
    std::sort(m_aliases.begin(), m_aliases.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return QString::fromLatin1(aliasName);
}

QStringList RawFileNames::decodeArguments(int argc, char* argv[])
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        QString decoded = QFile::decodeName(raw);
        if (QFile::encodeName(decoded) != raw) {
            const QString replacement = alias(raw);
            if (!replacement.isEmpty())
                decoded = replacement;
        }
        arguments.append(decoded);
    }
    return arguments;
}

QByteArray RawFileNames::encode(const QString& text) const
{
    QByteArray bytes = encodeFileName(text);
    for (const auto& [aliasName, name] : m_aliases)
        bytes.replace(aliasName, name);
    return bytes;
}

} // namespace sorvane::cli
