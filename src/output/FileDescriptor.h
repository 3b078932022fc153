#pragma once

#include <QByteArray>

namespace sorvane {

// An open POSIX file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now; false when close reports an error (a write that only failed at the end).
    bool close();

private:
    int m_fd = -1;
};

// Writes all of text, going on after partial and interrupted writes; false on any error.
bool writeFully(int fd, const QByteArray& text);

// The folder part of a path as the system calls read it: "." for a bare name, "/" for the root.
QByteArray folderOf(const QByteArray& path);

} // namespace sorvane
