#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sorvane::cli {

// A file named on the command line: the text the program opens it by, and the bytes the user
// gave, which are what every message prints.
struct FileName {
    QString text;
    QByteArray bytes;
};

// File names on Linux are bytes, and a name that is not valid UTF-8 does not survive the trip
// into a QString and back. Such a name is opened once as a path handle, and the program opens
// the handle's /proc/self/fd/N name instead, which does survive. A name that cannot be opened
// so gets a name under /proc/self/fd/ that never exists: it fails as its own name would, and
// never stands for another file that happens to be named like its lossy decoding.
class RawFileNames {
public:
    RawFileNames() = default;
    ~RawFileNames();
    RawFileNames(const RawFileNames&) = delete;
    RawFileNames& operator=(const RawFileNames&) = delete;

    // The file named by bytes, as the program opens it and as messages print it.
    FileName name(const QByteArray& bytes);

private:
    QList<int> m_handles;
};

// The bytes of a folder name made absolute against the current folder, byte for byte (an empty
// name is the current folder itself).
QByteArray absoluteName(const QByteArray& name);

} // namespace sorvane::cli
