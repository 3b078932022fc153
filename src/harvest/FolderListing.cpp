#include "harvest/FolderListing.h"

#include "output/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>

namespace sorvane {

namespace {

constexpr size_t kReadSize = 64 * 1024;

enum class Taken { File, Folder, Unreadable, Skipped };

// A name that cannot be examined because there is nothing behind it (it vanished, or it is a
// link that leads nowhere or in a circle) is passed over; any other failure is reported.
Taken failedLookup(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? Taken::Skipped : Taken::Unreadable;
}

// What a name is. The folder's own record usually tells; a link is looked through once, and
// only a link to a regular file is taken.
Taken examine(int folder, const char* name, unsigned char type)
{
    if (type == DT_REG)
        return Taken::File;
    if (type == DT_DIR)
        return Taken::Folder;
    struct stat info {};
    if (type == DT_UNKNOWN) {
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return failedLookup(errno);
        if (S_ISREG(info.st_mode))
            return Taken::File;
        if (S_ISDIR(info.st_mode))
            return Taken::Folder;
        type = S_ISLNK(info.st_mode) ? DT_LNK : DT_FIFO;
    }
    if (type != DT_LNK)
        return Taken::Skipped;
    if (::fstatat(folder, name, &info, 0) != 0)
        return failedLookup(errno);
    return S_ISREG(info.st_mode) ? Taken::File : Taken::Skipped;
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

NamePatterns::NamePatterns(const QStringList& patterns)
{
    for (const QString& pattern : patterns)
        m_patterns.append(encodeFileName(pattern));
}

bool NamePatterns::matches(const char* name) const
{
    return std::any_of(m_patterns.cbegin(), m_patterns.cend(),
                       [name](const QByteArray& pattern) { return ::fnmatch(pattern.constData(), name, 0) == 0; });
}

void FolderListing::add(const char* name, Kind kind)
{
    m_entries.push_back({m_names.size(), kind});
    m_names.append(name, static_cast<qsizetype>(std::strlen(name) + 1));
}

FolderListing::Entry FolderListing::at(qsizetype i) const
{
    const Name& entry = m_entries[static_cast<size_t>(i)];
    return {m_names.constData() + entry.offset, entry.kind};
}

bool FolderListing::read(int fd, const NamePatterns& include, const NamePatterns& exclude)
{
    const std::unique_ptr<char[]> buffer(new char[kReadSize]);
    bool complete = true;
    for (;;) {
        const ssize_t count = ::getdents64(fd, buffer.get(), kReadSize);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            complete = count == 0;
            break;
        }
        for (ssize_t offset = 0; offset < count;) {
            const auto* record = reinterpret_cast<const dirent64*>(buffer.get() + offset);
            offset += record->d_reclen;
            const char* name = record->d_name;
            if (isDotOrDotDot(name) || exclude.matches(name))
                continue;
            const Taken taken = examine(fd, name, record->d_type);
            if (taken == Taken::Folder)
                add(name, Kind::Folder);
            else if (taken == Taken::Unreadable)
                add(name, Kind::Unreadable);
            else if (taken == Taken::File && (include.isEmpty() || include.matches(name)))
                add(name, Kind::File);
        }
    }
    const char* names = m_names.constData();
    std::sort(m_entries.begin(), m_entries.end(),
              [names](const Name& a, const Name& b) { return std::strcmp(names + a.offset, names + b.offset) < 0; });
    return complete;
}

} // namespace sorvane
