#pragma once

#include "output/TemporaryFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace sorvane {

// How a written temporary file takes its real name without replacing whatever holds that name.
enum class ClaimMethod {
    RenameNoReplace, // renameat2() with RENAME_NOREPLACE
    Link,            // a hard link under the real name, then the temporary name removed
    Exclusive,       // the real name created exclusively and the text written into it directly
};

enum class ClaimResult { Claimed, Taken, CannotCreate, WriteFailed };

// Puts temp, which already holds text, in place under name unless something holds that name.
// When the file system refuses the method, steps down to the next one and keeps it in method.
// The temporary file is gone afterwards unless the result is Taken.
ClaimResult claimName(TemporaryFile& temp, const QByteArray& name, const QByteArray& text, ClaimMethod& method);

// True when something, a dangling symbolic link included, holds the name.
bool nameTaken(const QString& fileName);

// Writes text to a new file and never replaces anything: the file gets the first of the names
// candidate(0), candidate(1), ... (all in one folder) that is free at the moment it is claimed.
// Returns an empty string and sets *fileName on success; else "Cannot create file <full name>"
// or "Stream write error", and nothing is left behind.
QString writeNewFile(const QByteArray& text, const std::function<QString(int)>& candidate, QString* fileName = nullptr,
                     ClaimMethod method = ClaimMethod::RenameNoReplace);

// For tests: called by claimName with the name about to be claimed, after the name was found free
// and the text written, so that a test can take the name in between. Empty to reset.
void setBeforeClaimHook(std::function<void(const QString&)> hook);

} // namespace sorvane
