#include "cli/StartList.h"

#include "harvest/Recognizer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::cli {

namespace {

constexpr qsizetype kReadSize = 1 << 16;

// A line cut short for showing is never an address.
static_assert(StartList::kLongestShownLine >= Recognizer::kMaxLength);

QString notRegularReason(const struct stat& info)
{
    return S_ISDIR(info.st_mode) ? QStringLiteral("it is a directory") : QStringLiteral("it is not a regular file");
}

// Only a regular file is opened: it is checked before opening, so that a FIFO or a device is
// never opened, and again on the descriptor, in case the name was swapped meanwhile. The open
// does not block, so that a FIFO put there in between cannot make it wait for a writer.
int openRegularFile(const QByteArray& name, QString* reason)
{
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        *reason = qt_error_string(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = notRegularReason(info);
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = notRegularReason(info);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

void StartList::add(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            hold(bytes);
            return;
        }
        const QByteArrayView piece = bytes.first(end);
        bytes = bytes.sliced(end + 1);
        if (m_pendingLength == 0) {
            // The whole line lies in these bytes: no copy.
            takeLine(piece, piece.size(), piece.isEmpty() ? '\0' : piece.back());
            continue;
        }
        hold(piece);
        finish();
    }
}

void StartList::finish()
{
    if (m_pendingLength == 0)
        return;
    takeLine(m_pending, m_pendingLength, m_pendingLast);
    m_pending.clear();
    m_pendingLength = 0;
    m_pendingLast = '\0';
}

void StartList::hold(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    const qsizetype room = kLongestShownLine - m_pending.size();
    if (room > 0)
        m_pending.append(piece.first(std::min(room, piece.size())));
    m_pendingLength += piece.size();
    m_pendingLast = piece.back();
}

// start holds the whole line, or at least its first kLongestShownLine bytes; length counts every
// byte of it, and last is the last one (a CR that closes the line is not part of it).
void StartList::takeLine(QByteArrayView start, qint64 length, char last)
{
    ++m_lineNumber;
    if (last == '\r')
        --length;
    if (length == 0)
        return;
    if (length > kLongestShownLine) {
        if (m_reject)
            m_reject(m_lineNumber, start.first(kLongestShownLine), length);
        return;
    }
    const QByteArrayView line = start.first(length);
    if (!Recognizer::checkstring(line)) {
        if (m_reject)
            m_reject(m_lineNumber, line, length);
        return;
    }
    if (m_set.insert(line))
        ++m_added;
}

bool StartList::readFile(const QByteArray& fileName, QString* reason)
{
    const int fd = openRegularFile(fileName, reason);
    if (fd < 0)
        return false;
    const std::unique_ptr<char[]> block(new char[kReadSize]);
    for (;;) {
        const ssize_t count = ::read(fd, block.get(), kReadSize);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            *reason = qt_error_string(errno);
            ::close(fd);
            return false;
        }
        add(QByteArrayView(block.get(), count));
    }
    ::close(fd);
    finish();
    return true;
}

} // namespace sorvane::cli
