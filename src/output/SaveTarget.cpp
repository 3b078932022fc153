/*
 * Follows a chosen save name through its symbolic links and classifies what it ends at.
 * examineTarget calls lstat on each path and reads each link with readLink. A relative link target
 * is joined to the folder of the link. kindOf then tells a folder, a stream, or a regular file
 * that may be replaced from one that must be written in place.
 */
#include "output/SaveTarget.h"

#include "output/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane {

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

bool readLink(const QByteArray& path, QByteArray* target)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
    // A zero length, or one that fills the whole buffer and may be cut short, is refused, and
    // examineTarget then reports Unusable.
    if (length <= 0 || length >= buffer.size())
        return false;
    buffer.truncate(length);
    *target = buffer;
    return true;
}

bool folderWritable(const QByteArray& path)
{
    return ::faccessat(AT_FDCWD, folderOf(path).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

TargetKind kindOf(const SaveTarget& target)
{
    const struct stat& status = target.status;
    if (S_ISDIR(status.st_mode))
        return TargetKind::Folder;
    if (!S_ISREG(status.st_mode))
        return TargetKind::Stream;
    // Replacing needs one name only, ownership by the effective user, and write and search rights
    // on the folder, checked with effective IDs through AT_EACCESS.
    const bool replaceable = status.st_nlink == 1 && status.st_uid == ::geteuid() && folderWritable(target.path);
    return replaceable ? TargetKind::Replaceable : TargetKind::InPlace;
}

} // namespace

SaveTarget examineTarget(const QByteArray& name)
{
    SaveTarget target;
    target.path = name;
    // link runs from 0 to 40, so at most 41 lstat calls; a longer chain ends as Unusable.
    for (int link = 0; link <= kMaxLinks; ++link) {
        if (::lstat(target.path.constData(), &target.status) != 0) {
            target.kind = errno == ENOENT ? TargetKind::Missing : TargetKind::Unusable;
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.kind = kindOf(target);
            return target;
        }
        QByteArray next;
        if (!readLink(target.path, &next))
            break;
        // An absolute target replaces the path; a relative one is resolved from the folder holding
        // the link.
        target.path = next.startsWith('/') ? next : folderOf(target.path) + '/' + next;
    }
    target.kind = TargetKind::Unusable;
    return target;
}

} // namespace sorvane
