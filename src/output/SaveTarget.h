#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace sorvane {

// What a name chosen in a save dialog holds, and so how the file is written.
enum class TargetKind {
    Missing,     // nothing: a new file is created, never replacing what appears meanwhile
    Replaceable, // a regular file of ours with no other names, in a folder we may write: replaced atomically
    InPlace,     // a regular file with other names, another owner, or in a folder we may not write:
                 // emptied and written in place
    Stream,      // a FIFO, a device or a socket: written into, never replaced
    Folder,      // a directory: cannot be written
    Unusable,    // a link loop or a path that cannot be examined
};

struct SaveTarget {
    QByteArray path; // where symbolic links lead, as the system calls read it
    TargetKind kind = TargetKind::Unusable;
    struct stat status {};
};

// Follows symbolic links from name to what they finally name and tells what is there.
SaveTarget examineTarget(const QByteArray& name);

} // namespace sorvane
