#include "cli/OverflowFolder.h"

#include "output/FileNames.h"

#include <cstdlib>
#include <unistd.h>

namespace sorvane::cli {

namespace {

// The bytes of a name made absolute against the current folder (an empty name is the current
// folder itself).
QByteArray absoluteName(const QByteArray& name)
{
    if (name.startsWith('/'))
        return name;
    char* current = ::getcwd(nullptr, 0);
    if (!current)
        return name.isEmpty() ? QByteArray(".") : name;
    QByteArray absolute(current);
    std::free(current);
    if (!name.isEmpty() && !absolute.endsWith('/'))
        absolute += '/';
    return absolute + name;
}

} // namespace

QString overflowFolder(const QByteArray& given)
{
    QByteArray bytes = absoluteName(given);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return decodeFileName(bytes);
}

} // namespace sorvane::cli
