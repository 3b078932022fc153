/*
 * Turns command-line name bytes into names the program can open. A name whose QFile decoding
 * encodes back to the same bytes is used as it is; any other name is held open as a path handle
 * and reached through its /proc/self/fd entry. Those handles stay open until the object is
 * destroyed.
 */
#include "cli/RawFileNames.h"

#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane::cli {

namespace {

// Only descriptor numbers live in /proc/self/fd/, and nothing can be created there.
constexpr char kNeverExists[] = "/proc/self/fd/unopened";

} // namespace

RawFileNames::~RawFileNames()
{
    for (int handle : m_handles)
        ::close(handle);
}

FileName RawFileNames::name(const QByteArray& bytes)
{
    const QString decoded = QFile::decodeName(bytes);
    // Only an exact round trip keeps the decoded text; any lossy decoding takes the handle path
    // instead.
    if (QFile::encodeName(decoded) == bytes)
        return {decoded, bytes};
    const int handle = ::open(bytes.constData(), O_PATH | O_CLOEXEC);
    if (handle < 0)
        return {QString::fromLatin1(kNeverExists), bytes};
    m_handles.append(handle);
    return {QStringLiteral("/proc/self/fd/%1").arg(handle), bytes};
}

QByteArray absoluteName(const QByteArray& name)
{
    if (name.startsWith('/'))
        return name;
    char* current = ::getcwd(nullptr, 0);
    // When the current folder cannot be read, a relative name comes back unchanged, or "." for an
    // empty one.
    if (!current)
        return name.isEmpty() ? QByteArray(".") : name;
    QByteArray absolute(current);
    std::free(current);
    if (!name.isEmpty() && !absolute.endsWith('/'))
        absolute += '/';
    return absolute + name;
}

} // namespace sorvane::cli
