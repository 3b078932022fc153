#include "harvest/FolderWalk.h"

#include "harvest/FolderListing.h"
#include "output/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorvane {

namespace {

class PosixFolderOpener : public FolderOpener {
public:
    int openFolder(int parent, const char* name, bool followLink) override
    {
        const int flags = O_RDONLY | O_DIRECTORY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        for (;;) {
            const int fd = ::openat(parent, name, flags);
            if (fd >= 0 || errno != EINTR)
                return fd;
        }
    }
};

// Joins a folder's path and a name below it, without doubling a "/" the folder path ends in.
template <typename Text> Text childOf(const Text& folder, const Text& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

// One folder on the way down: its listing, how far it has been walked, and how to find it
// again once its descriptor has been given up.
struct Frame {
    int fd = -1;
    bool followLink = false; // only the root is reached through a link
    QByteArray bytePath;
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    FolderListing listing;
    qsizetype next = 0;
};

class Walker {
public:
    Walker(const WalkFilter& filter, FolderOpener& opener, int maxOpenFolders, const FolderWalk::Visit& visit)
        : m_include(filter.include), m_exclude(filter.exclude), m_opener(opener),
          m_maxOpenFolders(std::max(1, maxOpenFolders)), m_visit(visit)
    {
    }
    ~Walker()
    {
        for (Frame& frame : m_frames)
            closeFrame(frame);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    void run(const QString& root)
    {
        const QByteArray rootBytes = encodeFileName(root);
        const int fd = m_opener.openFolder(AT_FDCWD, rootBytes.constData(), true);
        if (fd < 0) {
            const bool notAFolder = errno == ENOTDIR || errno == ENOENT;
            m_visit(root, notAFolder ? FolderWalk::Found::File : FolderWalk::Found::Unreadable);
            return;
        }
        enter(fd, rootBytes, root, true);
        while (!m_frames.empty())
            step();
    }

private:
    // Takes the next name of the deepest folder, or leaves that folder when it is done.
    void step()
    {
        Frame& frame = m_frames.back();
        if (frame.next == frame.listing.size()) {
            closeFrame(frame);
            m_frames.pop_back();
            return;
        }
        const FolderListing::Entry entry = frame.listing.at(frame.next++);
        const QString path = childOf(frame.path, decodeFileName(entry.name));
        switch (entry.kind) {
        case FolderListing::Kind::File:
            m_visit(path, FolderWalk::Found::File);
            break;
        case FolderListing::Kind::Unreadable:
            m_visit(path, FolderWalk::Found::Unreadable);
            break;
        case FolderListing::Kind::Folder:
            openChild(frame, entry.name, path);
            break;
        }
    }

    void openChild(Frame& parent, const char* name, const QString& path)
    {
        const int parentFd = descriptor(parent);
        const int fd = parentFd < 0 ? -1 : m_opener.openFolder(parentFd, name, false);
        if (fd < 0) {
            // Gone, or replaced by a link since it was listed: nothing to walk.
            if (parentFd < 0 || (errno != ENOENT && errno != ENOTDIR && errno != ELOOP))
                m_visit(path, FolderWalk::Found::Unreadable);
            return;
        }
        enter(fd, childOf(parent.bytePath, QByteArray(name)), path, false);
    }

    // Reads the folder open as fd and puts it on the way down, unless it is already on it.
    void enter(int fd, const QByteArray& bytePath, const QString& path, bool followLink)
    {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            m_visit(path, FolderWalk::Found::Unreadable);
            return;
        }
        if (onTheWayDown(info)) {
            ::close(fd);
            return;
        }
        Frame& frame = m_frames.emplace_back();
        frame.fd = fd;
        frame.followLink = followLink;
        frame.bytePath = bytePath;
        frame.path = path;
        frame.device = info.st_dev;
        frame.inode = info.st_ino;
        ++m_openCount;
        if (!frame.listing.read(fd, m_include, m_exclude))
            m_visit(path, FolderWalk::Found::Unreadable);
        keepOpenWithinLimit();
    }

    bool onTheWayDown(const struct stat& info) const
    {
        return std::any_of(m_frames.cbegin(), m_frames.cend(), [&info](const Frame& frame) {
            return frame.device == info.st_dev && frame.inode == info.st_ino;
        });
    }

    // Gives up the descriptors of the folders highest up, which are needed again last.
    void keepOpenWithinLimit()
    {
        for (Frame& frame : m_frames) {
            if (m_openCount <= m_maxOpenFolders)
                return;
            closeFrame(frame);
        }
    }

    void closeFrame(Frame& frame)
    {
        if (frame.fd < 0)
            return;
        ::close(frame.fd);
        frame.fd = -1;
        --m_openCount;
    }

    // The frame's descriptor, opening the folder again by its path when it was given up; -1 when
    // that fails or finds another folder under the path.
    int descriptor(Frame& frame)
    {
        if (frame.fd >= 0)
            return frame.fd;
        const int fd = m_opener.openFolder(AT_FDCWD, frame.bytePath.constData(), frame.followLink);
        struct stat info {};
        if (fd < 0)
            return -1;
        if (::fstat(fd, &info) != 0 || info.st_dev != frame.device || info.st_ino != frame.inode) {
            ::close(fd);
            return -1;
        }
        frame.fd = fd;
        ++m_openCount;
        keepOpenWithinLimit();
        return frame.fd;
    }

    NamePatterns m_include;
    NamePatterns m_exclude;
    FolderOpener& m_opener;
    int m_maxOpenFolders;
    const FolderWalk::Visit& m_visit;
    std::vector<Frame> m_frames;
    int m_openCount = 0;
};

} // namespace

FolderOpener& defaultFolderOpener()
{
    static PosixFolderOpener opener;
    return opener;
}

FolderWalk::FolderWalk(const WalkFilter& filter, FolderOpener& opener, int maxOpenFolders)
    : m_filter(filter), m_opener(opener), m_maxOpenFolders(maxOpenFolders)
{
}

void FolderWalk::walk(const QString& root, const Visit& visit) const
{
    Walker walker(m_filter, m_opener, m_maxOpenFolders, visit);
    walker.run(root);
}

QStringList FolderWalk::paths(const QString& root) const
{
    QStringList found;
    walk(root, [&found](const QString& path, Found) { found.append(path); });
    return found;
}

} // namespace sorvane
