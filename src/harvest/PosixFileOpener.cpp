#include "harvest/FileScanner.h"
#include "output/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sorvane {

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

class PosixFileSource : public FileSource {
public:
    PosixFileSource(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    ~PosixFileSource() override { ::close(m_fd); }
    PosixFileSource(const PosixFileSource&) = delete;
    PosixFileSource& operator=(const PosixFileSource&) = delete;

    qint64 size() const override { return m_size; }

    qint64 read(char* data, qint64 maxSize) override
    {
        for (;;) {
            const ssize_t count = ::read(m_fd, data, static_cast<size_t>(maxSize));
            if (count >= 0)
                return count;
            if (errno != EINTR)
                return -1;
        }
    }

private:
    int m_fd;
    qint64 m_size;
};

// A regular file that somebody may write to. Root passes every access check, so the
// permission bits are read here rather than left to open().
bool isWritableRegularFile(const struct stat& info)
{
    return S_ISREG(info.st_mode) && (info.st_mode & kAnyWriteBit) != 0;
}

bool onReadOnlyMount(int fd)
{
    struct statvfs fs {};
    return ::fstatvfs(fd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// The file is opened for reading and writing, so that a read-only file or one on read-only media
// fails here. It is checked before opening, so that a FIFO or a device is never opened, and the
// opened descriptor is checked again in case the path was swapped meanwhile.
class PosixFileOpener : public FileOpener {
public:
    std::unique_ptr<FileSource> open(const QString& path) override
    {
        const QByteArray name = encodeFileName(path);
        struct stat info {};
        if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || !isWritableRegularFile(info))
            return nullptr;
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        if (::fstat(fd, &info) != 0 || !isWritableRegularFile(info) || onReadOnlyMount(fd)) {
            ::close(fd);
            return nullptr;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return std::make_unique<PosixFileSource>(fd, static_cast<qint64>(info.st_size));
    }
};

} // namespace

FileOpener& defaultFileOpener()
{
    static PosixFileOpener opener;
    return opener;
}

} // namespace sorvane
