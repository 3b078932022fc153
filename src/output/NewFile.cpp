/*
 * Creates a file under the first free candidate name without ever replacing an existing entry.
 * writeNewFile writes the text into a TemporaryFile in the target folder. claimName then moves it
 * under the name by rename with RENAME_NOREPLACE, by a hard link, or by exclusive creation. When
 * the file system refuses a method it steps down, and method is passed by reference so the
 * step-down also holds for later candidates. A Taken result makes writeNewFile move on to the next
 * free index.
 */
#include "output/NewFile.h"

#include "output/FileNames.h"
#include "output/WriteErrors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

std::function<void(const QString&)>& beforeClaimHook()
{
    // One hook for the whole process; it stays empty until setBeforeClaimHook sets it.
    static std::function<void(const QString&)> hook;
    return hook;
}

ClaimResult claimByRename(TemporaryFile& temp, const QByteArray& name, ClaimMethod& method)
{
    if (::renameat2(AT_FDCWD, temp.path().constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
        // The temporary name no longer exists, so it is only forgotten, not unlinked.
        temp.release();
        return ClaimResult::Claimed;
    }
    if (errno == EEXIST)
        return ClaimResult::Taken;
    // EINVAL or ENOSYS means the flag or the call is not supported. Taken with a changed method
    // makes claimName retry the same name by link.
    if (errno != EINVAL && errno != ENOSYS)
        return ClaimResult::CannotCreate;
    method = ClaimMethod::Link;
    return ClaimResult::Taken;
}

ClaimResult claimByLink(TemporaryFile& temp, const QByteArray& name, ClaimMethod& method)
{
    if (::link(temp.path().constData(), name.constData()) == 0) {
        // The file now also lives under the real name; only the temporary name is dropped.
        temp.remove();
        return ClaimResult::Claimed;
    }
    if (errno == EEXIST)
        return ClaimResult::Taken;
    // These errors mean the file system offers no hard links, so the next try creates the name
    // exclusively.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return ClaimResult::CannotCreate;
    method = ClaimMethod::Exclusive;
    return ClaimResult::Taken;
}

// Without rename or link that refuse to replace, the text goes straight into a name created
// exclusively; a partial file is removed again.
ClaimResult claimExclusively(TemporaryFile& temp, const QByteArray& name, const QByteArray& text)
{
    // The temporary file is not used on this path and is removed so that nothing stays behind.
    // When it was never created, removing does nothing.
    temp.remove();
    // O_EXCL with O_NOFOLLOW refuses any existing entry, a dangling symbolic link included.
    FileDescriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file.isOpen())
        return errno == EEXIST ? ClaimResult::Taken : ClaimResult::CannotCreate;
    const bool written = writeFully(file.get(), text) && ::fdatasync(file.get()) == 0;
    if (file.close() && written)
        return ClaimResult::Claimed;
    ::unlink(name.constData());
    return ClaimResult::WriteFailed;
}

int firstFree(const std::function<QString(int)>& candidate, int index)
{
    // Loops until candidate yields a name that nameTaken reports free.
    while (nameTaken(candidate(index)))
        ++index;
    return index;
}

} // namespace

ClaimResult claimName(TemporaryFile& temp, const QByteArray& name, const QByteArray& text, ClaimMethod& method)
{
    if (beforeClaimHook())
        beforeClaimHook()(decodeFileName(name));
    // A method that the file system refuses reports Taken after stepping down; the next one tries
    // the same name again.
    for (;;) {
        const ClaimMethod tried = method;
        ClaimResult result = ClaimResult::CannotCreate;
        switch (tried) {
        case ClaimMethod::RenameNoReplace:
            result = claimByRename(temp, name, method);
            break;
        case ClaimMethod::Link:
            result = claimByLink(temp, name, method);
            break;
        case ClaimMethod::Exclusive:
            return claimExclusively(temp, name, text);
        }
        // An unchanged method means the result is final. Example: rename fails with EINVAL, method
        // becomes Link and the result is Taken, so the loop runs again and link claims the same
        // name.
        if (method == tried)
            return result;
    }
}

bool nameTaken(const QString& fileName)
{
    struct stat status {};
    // lstat, not stat, so a dangling symbolic link also counts as taken.
    return ::lstat(encodeFileName(fileName).constData(), &status) == 0;
}

QString writeNewFile(const QByteArray& text, const std::function<QString(int)>& candidate, QString* fileName,
                     ClaimMethod method)
{
    // The name was free when checked, but something may take it before the claim; claimName's
    // result decides.
    int index = firstFree(candidate, 0);
    QString name = candidate(index);
    TemporaryFile temp;
    // Exclusive writes straight into the real name, so no temporary file is prepared.
    if (method != ClaimMethod::Exclusive) {
        if (!temp.create(folderOf(encodeFileName(name))))
            return cannotCreateMessage(name);
        if (!temp.write(text))
            return streamWriteErrorMessage();
    }
    for (;;) {
        switch (claimName(temp, encodeFileName(name), text, method)) {
        case ClaimResult::Claimed:
            if (fileName)
                *fileName = name;
            return {};
        case ClaimResult::Taken:
            // Starting at index + 1 keeps the name just found taken from being tried again.
            index = firstFree(candidate, index + 1);
            name = candidate(index);
            break;
        case ClaimResult::CannotCreate:
            return cannotCreateMessage(name);
        case ClaimResult::WriteFailed:
            return streamWriteErrorMessage();
        }
    }
}

void setBeforeClaimHook(std::function<void(const QString&)> hook)
{
    beforeClaimHook() = std::move(hook);
}

} // namespace sorvane
