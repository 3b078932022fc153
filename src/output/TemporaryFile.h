#pragma once

#include "output/FileDescriptor.h"

#include <QByteArray>

namespace sorvane {

// A file of a fresh, hidden name in the folder where the real file goes. It is written whole and
// flushed to the disk before it is put in place under the real name; until then it is removed again
// on every path, so no temporary file is ever left behind.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file in folder with the permissions a new file gets (0666 less the umask).
    // False, with errno set, when it cannot be created.
    bool create(const QByteArray& folder);
    // The open descriptor, for setting permissions or the group before writing.
    int descriptor() const { return m_file.get(); }
    const QByteArray& path() const { return m_path; }
    // Writes text, flushes it to the disk and closes the file; false when any of it fails.
    bool write(const QByteArray& text);
    // The file now lives under another name (or is gone): nothing to remove.
    void release() { m_path.clear(); }
    // Removes the file now.
    void remove();

private:
    FileDescriptor m_file;
    QByteArray m_path;
};

} // namespace sorvane
