#include "harvest/ScanRun.h"

#include "harvest/IntegerText.h"

#include "output/FileNames.h"
#include "output/LineWriter.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

constexpr qsizetype kDefaultListmax = 30000;

// The overflow folder may be named by bytes that are not UTF-8, kept as escapes (FileNames.h).
// Qt's file classes would spell those as U+FFFD and reach another folder, so automatic blocks
// are looked for and written by the bytes of their names.
bool nameTaken(const QString& fileName)
{
    struct stat info {};
    return ::lstat(encodeFileName(fileName).constData(), &info) == 0;
}

// The full name as messages show it: absolute and clean, escapes kept.
QString fullName(const QString& fileName)
{
    return QDir::cleanPath(QDir::isAbsolutePath(fileName) ? fileName : QDir::currentPath() + '/' + fileName);
}

bool writeFully(int fd, const QByteArray& text)
{
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t count = ::write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

// Writes an automatic block to a file created under fileName. Whatever holds that name already
// is neither replaced nor written into, and a failed write leaves no half file behind. The
// messages are those of writeLines.
QString writeBlock(const QString& fileName, const QByteArrayList& lines)
{
    const QByteArray name = encodeFileName(fileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return QStringLiteral("Cannot create file %1").arg(fullName(fileName));
    const bool written = writeFully(fd, joinLines(lines)) && ::fdatasync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return QStringLiteral("Stream write error");
    }
    return {};
}

} // namespace

bool ScanRun::listmaxValue(const QString& text, qsizetype* value, QString* error)
{
    int number = 0;
    if (!toInteger(text, &number)) {
        if (error)
            *error = notIntegerMessage(text);
        return false;
    }
    *value = number < 1 ? kDefaultListmax : static_cast<qsizetype>(number);
    return true;
}

QString ScanRun::overflowFileName(const QString& dir, int n)
{
    const QDir folder(dir);
    const QString stem = QStringLiteral("File%1").arg(n);
    QString name = folder.filePath(stem + QStringLiteral(".txt"));
    for (int copy = 2; nameTaken(name); ++copy)
        name = folder.filePath(QStringLiteral("%1 (%2).txt").arg(stem).arg(copy));
    return name;
}

// Each pass moves a whole block of at least one entry out, so the loop ends.
bool ScanRun::checklistsize()
{
    for (;;) {
        qsizetype maximum = 0;
        QString message;
        if (!listmaxValue(m_settings.listmax, &maximum, &message))
            return fail(message);
        if (m_master.size() <= maximum)
            return true;
        if (!Savenewlist())
            return false;
    }
}

// The block is written before it is taken out of the master set, so a failed write loses nothing.
bool ScanRun::Savenewlist()
{
    qsizetype maximum = 0;
    QString message;
    if (!listmaxValue(m_settings.listmax, &maximum, &message))
        return fail(message);
    if (m_settings.autosave) {
        const int number = m_overflowCount + 1;
        m_hooks.updateform(false, 0, 0, QStringLiteral("Saving Excess Entrees to File%1.txt").arg(number));
        const QString error = writeBlock(overflowFileName(m_settings.saveto, number), m_master.front(maximum));
        if (!error.isEmpty())
            return fail(error);
        m_overflowCount = number;
        m_hooks.overflowCountChanged(m_overflowCount);
    } else {
        const QString fileName = m_hooks.askOverflowFile();
        const bool confirmed = !fileName.isEmpty();
        if (confirmed) {
            const QString error = writeLines(fileName, m_master.front(maximum));
            if (!error.isEmpty()) {
                m_hooks.overflowDialogClosed(confirmed);
                return fail(error);
            }
            ++m_overflowCount;
            m_hooks.overflowCountChanged(m_overflowCount);
        }
        m_hooks.overflowDialogClosed(confirmed);
    }
    showRebuilding();
    m_master.removeFront(maximum);
    return true;
}

} // namespace sorvane
