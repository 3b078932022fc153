#include "output/TargetWriter.h"

#include "output/FileNames.h"
#include "output/NewFile.h"
#include "output/SaveTarget.h"
#include "output/TemporaryFile.h"
#include "output/WriteErrors.h"

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace sorvane {

namespace {

// While it lives, a write into a pipe whose reader went away fails with EPIPE instead of ending
// the program through SIGPIPE; a SIGPIPE raised meanwhile is taken back before unblocking.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~PipeSignalHeld()
    {
        if (!m_wasPending) {
            const timespec noWait{};
            while (sigtimedwait(&m_pipe, nullptr, &noWait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_wasPending = false;
};

// The descriptor is open on the very file that was examined, not on one put there meanwhile.
bool isExaminedFile(const FileDescriptor& file, const SaveTarget& target)
{
    struct stat status {};
    return file.isOpen() && ::fstat(file.get(), &status) == 0 && status.st_dev == target.status.st_dev &&
           status.st_ino == target.status.st_ino;
}

QString createNew(const QString& fileName, const SaveTarget& target, const QByteArray& text)
{
    TemporaryFile temp;
    if (!temp.create(folderOf(target.path)))
        return cannotCreateMessage(fileName);
    if (!temp.write(text))
        return streamWriteErrorMessage();
    ClaimMethod method = ClaimMethod::RenameNoReplace;
    switch (claimName(temp, target.path, text, method)) {
    case ClaimResult::Claimed:
        return {};
    case ClaimResult::WriteFailed:
        return streamWriteErrorMessage();
    case ClaimResult::Taken: // something appeared under the name meanwhile: it is left alone
    case ClaimResult::CannotCreate:
        break;
    }
    return cannotCreateMessage(fileName);
}

// The temporary file takes the group of the file it replaces; false when that group cannot be given.
bool takeGroup(const TemporaryFile& temp, gid_t group)
{
    struct stat status {};
    if (::fstat(temp.descriptor(), &status) != 0)
        return false;
    return status.st_gid == group || ::fchown(temp.descriptor(), static_cast<uid_t>(-1), group) == 0;
}

// No result when the replacement could not keep the file's group: it is then written in place.
std::optional<QString> replaceAtomically(const QString& fileName, const SaveTarget& target, const QByteArray& text)
{
    TemporaryFile temp;
    if (!temp.create(folderOf(target.path)))
        return cannotCreateMessage(fileName);
    if (!takeGroup(temp, target.status.st_gid))
        return std::nullopt;
    if (::fchmod(temp.descriptor(), target.status.st_mode & 07777) != 0)
        return cannotCreateMessage(fileName);
    if (!temp.write(text))
        return streamWriteErrorMessage();
    if (::rename(temp.path().constData(), target.path.constData()) != 0)
        return cannotCreateMessage(fileName);
    temp.release();
    return QString();
}

QString writeInPlace(const QString& fileName, const SaveTarget& target, const QByteArray& text)
{
    FileDescriptor file(::open(target.path.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!isExaminedFile(file, target))
        return cannotCreateMessage(fileName);
    const bool written =
        ::ftruncate(file.get(), 0) == 0 && writeFully(file.get(), text) && ::fdatasync(file.get()) == 0;
    return file.close() && written ? QString() : streamWriteErrorMessage();
}

// Opened without waiting, so that a FIFO nobody reads fails at once instead of hanging the program;
// the writes themselves wait for the reader.
QString writeIntoStream(const QString& fileName, const SaveTarget& target, const QByteArray& text)
{
    FileDescriptor file(::open(target.path.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!isExaminedFile(file, target))
        return cannotCreateMessage(fileName);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return streamWriteErrorMessage();
    bool written = false;
    {
        PipeSignalHeld held;
        written = writeFully(file.get(), text);
    }
    return file.close() && written ? QString() : streamWriteErrorMessage();
}

} // namespace

QString saveToTarget(const QString& fileName, const QByteArray& text)
{
    const SaveTarget target = examineTarget(encodeFileName(fileName));
    switch (target.kind) {
    case TargetKind::Missing:
        return createNew(fileName, target, text);
    case TargetKind::Replaceable:
        if (const std::optional<QString> result = replaceAtomically(fileName, target, text))
            return *result;
        return writeInPlace(fileName, target, text);
    case TargetKind::InPlace:
        return writeInPlace(fileName, target, text);
    case TargetKind::Stream:
        return writeIntoStream(fileName, target, text);
    case TargetKind::Folder:
    case TargetKind::Unusable:
        break;
    }
    return cannotCreateMessage(fileName);
}

} // namespace sorvane
