/*
 * Gives TemporaryFile its behaviour. create tries random hidden names in the folder, each opened
 * exclusively, until one is new. write fills the file, syncs it and closes it. remove and the
 * destructor unlink whatever path the object still holds.
 */
#include "output/TemporaryFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane {

namespace {

// Short and of fixed length, so that it fits wherever the real name fits.
QByteArray freshName()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = QByteArrayLiteral(".sorvane-");
    for (int i = 0; i < 10; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name + ".tmp";
}

} // namespace

TemporaryFile::~TemporaryFile()
{
    remove();
}

bool TemporaryFile::create(const QByteArray& folder)
{
    // Any file this object held before is dropped first.
    remove();
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = prefix + freshName();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            m_file = FileDescriptor(fd);
            m_path = path;
            return true;
        }
        // Only a name collision gets another try, up to 100. Any other error returns false with
        // errno left by open.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TemporaryFile::write(const QByteArray& text)
{
    const bool written = writeFully(m_file.get(), text) && ::fdatasync(m_file.get()) == 0;
    // close runs even after a failed write, so the descriptor never stays open.
    return m_file.close() && written;
}

void TemporaryFile::remove()
{
    m_file.close();
    // An empty path, after release or before create, means there is nothing to unlink.
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
    m_path.clear();
}

} // namespace sorvane
