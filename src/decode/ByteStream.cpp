/*
 * Implements readFully and the concrete streams: a memory view, a file descriptor, a QIODevice,
 * and a prefix replayed ahead of another stream. Each read gives a count, 0 at the end or -1 on an
 * error. FdStream and DeviceStream remember a failure and give -1 on every later read without
 * touching their source again.
 */
#include "decode/ByteStream.h"

#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

qint64 readFully(ByteStream& stream, char* data, qint64 maxSize, bool* failed)
{
    qint64 total = 0;
    *failed = false;
    // Loops because a read may return fewer bytes than asked. Asking 4096 of a 100-byte
    // MemoryStream reads 100, then gets 0, and returns 100 with *failed false.
    while (total < maxSize) {
        const qint64 count = stream.read(data + total, maxSize - total);
        if (count <= 0) {
            *failed = count < 0;
            break;
        }
        total += count;
    }
    return total;
}

qint64 MemoryStream::read(char* data, qint64 maxSize)
{
    // Once every byte has been read the remaining size is 0, so count is 0 and the end is
    // signalled.
    const qsizetype count = std::min<qint64>(maxSize, m_bytes.size() - m_position);
    if (count <= 0)
        return 0; // an empty view may have no data at all
    std::memcpy(data, m_bytes.data() + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

FdStream::FdStream(int fd) : m_fd(fd)
{
    struct stat info {};
    // Only a regular file has a length known beforehand; pipes and sockets keep -1.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        m_size = static_cast<qint64>(info.st_size);
}

qint64 FdStream::read(char* data, qint64 maxSize)
{
    if (m_done)
        return -1;
    for (;;) {
        const ssize_t count = ::read(m_fd, data, static_cast<size_t>(maxSize));
        if (count >= 0)
            return count;
        // A read interrupted by a signal is simply retried; any other error is sticky.
        if (errno != EINTR) {
            m_done = true;
            return -1;
        }
    }
}

qint64 DeviceStream::read(char* data, qint64 maxSize)
{
    if (m_done)
        return -1;
    const qint64 count = m_device.read(data, maxSize);
    if (count < 0)
        m_done = true;
    return count;
}

qint64 DeviceStream::size() const
{
    // A sequential device has no length known beforehand.
    return m_device.isSequential() ? -1 : m_device.size();
}

qint64 PrefixedStream::read(char* data, qint64 maxSize)
{
    // The prefix is served first, over as many reads as needed. A read never mixes prefix and
    // rest, so it may return fewer bytes than asked.
    if (m_position < m_prefix.size()) {
        const qsizetype count = std::min<qint64>(maxSize, m_prefix.size() - m_position);
        std::memcpy(data, m_prefix.constData() + m_position, static_cast<size_t>(count));
        m_position += count;
        return count;
    }
    return m_rest.read(data, maxSize);
}

} // namespace sorvane
