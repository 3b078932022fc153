#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane {

// Writes text to a file the user chose, as a careful editor saves: a symbolic link is followed to
// what it names; a new file is created, never replacing what appears meanwhile; a regular file of
// ours with no other names, in a folder we may write, is replaced atomically through a temporary
// file and keeps its permissions and group, so a failed write leaves it whole; a FIFO or a device
// is written into and never replaced; any other regular file (more names, another owner, a
// folder we may not write) is emptied and written in place, every failure reported.
// Returns an empty string on success, else "Cannot create file <full name>" or "Stream write error".
QString saveToTarget(const QString& fileName, const QByteArray& text);

} // namespace sorvane
