/*
 * Holds a run of bytes, from m_start to m_end in stream offsets, in memory until appending would
 * pass m_memoryLimit and then in an unnamed temporary file. Offsets stay those of the original
 * stream even after discardBefore drops a prefix. Memory and file offset 0 both stand for m_start.
 * spoolStream fills a spool from a ByteStream, and SpoolStream reads it back in order.
 */
#include "decode/Spool.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace sorvane {

namespace {

constexpr qint64 kBlockSize = 256 * 1024;

// A temporary file without a name, so that nothing is left behind even by a crash.
int openAnonymousFile()
{
    const QByteArray dir = QFile::encodeName(QDir::tempPath());
    // With O_TMPFILE, the path names a directory and the file gets no name in it.
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // A file system without O_TMPFILE: a named file, removed at once.
    QByteArray pattern = dir + "/sorvane-spool-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.constData());
    return fd;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, static_cast<size_t>(size));
        // An interrupted write is retried; a zero-byte write counts as failure, so the loop cannot
        // spin forever.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= count;
    }
    return true;
}

} // namespace

Spool::~Spool()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Spool::append(const char* data, qint64 size)
{
    // Crossing the limit moves what is held into a file first; if that fails, nothing is appended.
    if (inMemory() && m_end - m_start + size > m_memoryLimit && !toFile())
        return false;
    if (inMemory())
        m_memory.append(data, size);
    else if (!writeAll(m_fd, data, size))
        return false;
    m_end += size;
    return true;
}

qint64 Spool::readAt(qint64 offset, char* data, qint64 maxSize) const
{
    if (offset < m_start)
        return -1;
    // An offset at or past m_end gives 0.
    const qint64 count = std::min(maxSize, m_end - offset);
    if (count <= 0)
        return 0;
    if (inMemory()) {
        std::copy_n(m_memory.constData() + (offset - m_start), count, data);
        return count;
    }
    for (;;) {
        const ssize_t read = ::pread(m_fd, data, static_cast<size_t>(count), offset - m_start);
        if (read >= 0 || errno != EINTR)
            return read;
    }
}

bool Spool::discardBefore(qint64 offset)
{
    offset = std::clamp(offset, m_start, m_end);
    // Drops nothing unless the bytes kept fit the memory limit, since they are reloaded into
    // memory and any file is closed.
    if (offset == m_start || m_end - offset > m_memoryLimit)
        return false;
    QByteArray kept(m_end - offset, Qt::Uninitialized);
    if (readAt(offset, kept.data(), kept.size()) != kept.size())
        return false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_memory = std::move(kept);
    m_start = offset;
    return true;
}

bool Spool::toFile()
{
    const int fd = openAnonymousFile();
    if (fd < 0)
        return false;
    if (!writeAll(fd, m_memory.constData(), m_memory.size())) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    // Once the file holds the bytes, the memory copy is freed.
    m_memory = QByteArray();
    return true;
}

qint64 SpoolStream::read(char* data, qint64 maxSize)
{
    const qint64 count = m_spool.readAt(m_position, data, maxSize);
    // A 0 or -1 leaves the position where it was.
    if (count > 0)
        m_position += count;
    return count;
}

SpoolEnd spoolStream(ByteStream& stream, Spool& spool)
{
    const std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    for (;;) {
        const qint64 count = stream.read(buffer.get(), kBlockSize);
        if (count <= 0)
            return count == 0 ? SpoolEnd::Complete : SpoolEnd::StreamFailed;
        if (!spool.append(buffer.get(), count))
            return SpoolEnd::NoRoom;
    }
}

} // namespace sorvane
