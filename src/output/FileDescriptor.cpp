/*
 * Owns a move-only POSIX file descriptor and adds a full-write loop and a folder-of-path helper.
 */
#include "output/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace sorvane {

FileDescriptor::~FileDescriptor()
{
    close();
}

// The moved-from object is left at -1, so its destructor closes nothing.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Linux releases the descriptor even when close() fails, so it is never retried.
bool FileDescriptor::close()
{
    if (m_fd < 0)
        return true;
    const int fd = std::exchange(m_fd, -1);
    // m_fd is reset first, so even after a failed close the object counts as closed and a second
    // call returns true.
    return ::close(fd) == 0 || errno == EINTR;
}

bool writeFully(int fd, const QByteArray& text)
{
    const char* next = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // For example "out/a.txt" gives "out" and "/a.txt" gives "/".
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace sorvane
