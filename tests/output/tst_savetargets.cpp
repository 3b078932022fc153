// How writeText treats each kind of thing a save dialog's name can hold.
#include "output/LineWriter.h"
#include "output/NewFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sorvane;
using sorvane::test::entriesOf;
using sorvane::test::FileSizeLimit;
using sorvane::test::readAll;
using sorvane::test::writeAll;

namespace {

// The unprivileged user and group that a root test hands files to.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

const QByteArray kText = "a@bb.cc\r\nx\xff@yy.zz\r\n";

QByteArray encoded(const QString& name)
{
    return QFile::encodeName(name);
}

struct stat statusOf(const QString& name)
{
    struct stat status {};
    if (::lstat(encoded(name).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool makeSocket(const QString& name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = encoded(name);
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Reads what arrives at a FIFO while the save writes into it. The FIFO is opened here first, so
// that the writer always finds a reader; the reading stops once expected bytes came or after a while.
class FifoReader {
public:
    FifoReader(const QString& name, qsizetype expected)
        : m_fd(::open(encoded(name).constData(), O_RDONLY | O_NONBLOCK)),
          m_thread([this, expected] { drain(expected); })
    {
    }
    ~FifoReader()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    QByteArray received()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    void drain(qsizetype expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buffer[65536];
        while (m_fd >= 0 && m_received.size() < expected && std::chrono::steady_clock::now() < deadline) {
            const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
            if (count > 0)
                m_received.append(buffer, count);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_fd = -1;
    QByteArray m_received;
    std::thread m_thread;
};

} // namespace

class TestSaveTargets : public QObject {
    Q_OBJECT
private slots:
    void newFile();
    void nameTakenMeanwhile();
    void replacesOwnFileKeepingMode_data();
    void replacesOwnFileKeepingMode();
    void replacementKeepsGroup();
    void followsLinks_data();
    void followsLinks();
    void fifo_data();
    void fifo();
    void fifoWithoutReader();
    void fifoReaderGoesAway();
    void device();
    void inPlace_data();
    void inPlace();
    void inPlaceFailureIsReported();
    void folderNotWritable();
    void cannotCreate_data();
    void cannotCreate();
};

void TestSaveTargets::newFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("new.txt");
    QCOMPARE(writeText(name, kText), QString());
    QCOMPARE(readAll(name), kText);
    QCOMPARE(statusOf(name).st_mode & 07777, 0666 & ~currentUmask());
    QCOMPARE(entriesOf(dir.path()), QStringList{"new.txt"});
}

// A file that another program creates under the name while the new file is being written stays.
void TestSaveTargets::nameTakenMeanwhile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("new.txt");
    setBeforeClaimHook([](const QString& claimed) { writeAll(claimed, "theirs\r\n"); });
    const auto resetHook = qScopeGuard([] { setBeforeClaimHook({}); });
    QCOMPARE(writeText(name, kText), "Cannot create file " + name);
    QCOMPARE(readAll(name), QByteArray("theirs\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"new.txt"});
}

void TestSaveTargets::replacesOwnFileKeepingMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    QTest::newRow("0755") << 0755;
}

// Replaced as a whole (a new inode), so that a reader never sees it half written.
void TestSaveTargets::replacesOwnFileKeepingMode()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString name = dir.filePath("out.txt");
    QVERIFY(writeAll(name, QByteArray(5000, 'z')));
    QCOMPARE(::chmod(encoded(name).constData(), mode_t(mode)), 0);
    const ino_t before = statusOf(name).st_ino;
    QCOMPARE(writeText(name, kText), QString());
    QCOMPARE(readAll(name), kText);
    QCOMPARE(statusOf(name).st_mode & 07777, mode_t(mode));
    QVERIFY(statusOf(name).st_ino != before);
    QCOMPARE(entriesOf(dir.path()), QStringList{"out.txt"});
}

void TestSaveTargets::replacementKeepsGroup()
{
    gid_t other = kNogroup;
    if (::geteuid() != 0) {
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        const auto found = std::find_if(groups, groups + std::max(count, 0), [](gid_t g) { return g != ::getegid(); });
        if (found == groups + std::max(count, 0))
            QSKIP("needs root or a second group of this user");
        other = *found;
    }
    QTemporaryDir dir;
    const QString name = dir.filePath("out.txt");
    QVERIFY(writeAll(name, "earlier\r\n"));
    QCOMPARE(::chown(encoded(name).constData(), uid_t(-1), other), 0);
    QCOMPARE(::chmod(encoded(name).constData(), 0640), 0);
    QCOMPARE(writeText(name, kText), QString());
    QCOMPARE(readAll(name), kText);
    QCOMPARE(statusOf(name).st_gid, other);
    QCOMPARE(statusOf(name).st_mode & 07777, mode_t(0640));
}

void TestSaveTargets::followsLinks_data()
{
    QTest::addColumn<QStringList>("links"); // pairs: the link's name, what it holds
    QTest::addColumn<QString>("target");    // the file that receives the text
    QTest::newRow("link to a file") << QStringList{"link.txt", "real.txt"} << "real.txt";
    QTest::newRow("link to a link") << QStringList{"link.txt", "mid.txt", "mid.txt", "real.txt"} << "real.txt";
    QTest::newRow("relative link from another folder") << QStringList{"sub/link.txt", "../real.txt"} << "real.txt";
    QTest::newRow("absolute link") << QStringList{"link.txt", "@/sub/real.txt"} << "sub/real.txt";
    QTest::newRow("dangling link creates what it names") << QStringList{"link.txt", "fresh.txt"} << "fresh.txt";
}

// The links stay links; the file they lead to gets the text and keeps its permissions.
void TestSaveTargets::followsLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    for (const QString existing : {"real.txt", "sub/real.txt"}) {
        QVERIFY(writeAll(dir.filePath(existing), "earlier\r\n"));
        QCOMPARE(::chmod(encoded(dir.filePath(existing)).constData(), 0604), 0);
    }
    for (qsizetype i = 0; i < links.size(); i += 2) {
        const QString held = QString(links[i + 1]).replace('@', dir.path());
        QCOMPARE(::symlink(encoded(held).constData(), encoded(dir.filePath(links[i])).constData()), 0);
    }
    QCOMPARE(writeText(dir.filePath(links.first()), kText), QString());
    QCOMPARE(readAll(dir.filePath(target)), kText);
    if (target != "fresh.txt")
        QCOMPARE(statusOf(dir.filePath(target)).st_mode & 07777, mode_t(0604));
    for (qsizetype i = 0; i < links.size(); i += 2)
        QVERIFY(S_ISLNK(statusOf(dir.filePath(links[i])).st_mode));
    QCOMPARE(entriesOf(dir.path()).filter(".sorvane"), QStringList());
    QCOMPARE(entriesOf(dir.filePath("sub")).filter(".sorvane"), QStringList());
}

void TestSaveTargets::fifo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a few lines") << kText;
    QTest::newRow("more than the pipe holds at once")
        << sorvane::test::crlfLines(QByteArrayList(50000, "someone@example.com"));
}

// The reader gets the bytes and the FIFO stays a FIFO.
void TestSaveTargets::fifo()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString name = dir.filePath("pipe");
    QCOMPARE(::mkfifo(encoded(name).constData(), 0600), 0);
    FifoReader reader(name, text.size());
    QVERIFY(reader.isOpen());
    QCOMPARE(writeText(name, text), QString());
    QCOMPARE(reader.received().size(), text.size());
    QVERIFY(reader.received() == text);
    QVERIFY(S_ISFIFO(statusOf(name).st_mode));
    QCOMPARE(entriesOf(dir.path()), QStringList{"pipe"});
}

// Nobody reads: the save fails at once instead of waiting for ever, and the FIFO stays.
void TestSaveTargets::fifoWithoutReader()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("pipe");
    QCOMPARE(::mkfifo(encoded(name).constData(), 0600), 0);
    QCOMPARE(writeText(name, kText), "Cannot create file " + name);
    QVERIFY(S_ISFIFO(statusOf(name).st_mode));
    QCOMPARE(entriesOf(dir.path()), QStringList{"pipe"});
}

// The reader goes away while the save still has bytes for it: the save reports it, the program goes
// on (no SIGPIPE ends it) and the FIFO stays.
void TestSaveTargets::fifoReaderGoesAway()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("pipe");
    QCOMPARE(::mkfifo(encoded(name).constData(), 0600), 0);
    const int reader = ::open(encoded(name).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    QVERIFY(capacity > 0);
    // Leaves once the pipe is full, that is while the save waits to write more.
    std::thread leave([reader, capacity] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int queued = 0;
        while (::ioctl(reader, FIONREAD, &queued) == 0 && queued < capacity &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(reader);
    });
    const QString message = writeText(name, sorvane::test::crlfLines(QByteArrayList(50000, "someone@example.com")));
    leave.join();
    QCOMPARE(message, QStringLiteral("Stream write error"));
    sigset_t pending;
    QCOMPARE(::sigpending(&pending), 0);
    QVERIFY(!::sigismember(&pending, SIGPIPE));
    QVERIFY(S_ISFIFO(statusOf(name).st_mode));
    QCOMPARE(entriesOf(dir.path()), QStringList{"pipe"});
}

// Never the system's own /dev/null as root: a save that went wrong would replace it. Root makes a
// device node of the same kind in the test's folder; anyone else may use /dev/null, which an
// ordinary user cannot replace.
void TestSaveTargets::device()
{
    QTemporaryDir dir;
    QString name = QStringLiteral("/dev/null");
    if (::geteuid() == 0) {
        name = dir.filePath("null");
        if (::mknod(encoded(name).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
        const int probe = ::open(encoded(name).constData(), O_WRONLY);
        if (probe < 0)
            QSKIP("device nodes cannot be opened in this folder");
        ::close(probe);
    }
    const struct stat before = statusOf(name);
    QVERIFY(S_ISCHR(before.st_mode));
    QCOMPARE(writeText(name, kText), QString());
    const struct stat after = statusOf(name);
    QVERIFY(S_ISCHR(after.st_mode));
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_ino, before.st_ino);
    if (::geteuid() == 0)
        QCOMPARE(entriesOf(dir.path()), QStringList{"null"});
}

void TestSaveTargets::inPlace_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("a file with a second name") << true << false;
    QTest::newRow("a file of another user") << false << true;
}

// Written into the same file: every name shows the new text, owner and permissions stay.
void TestSaveTargets::inPlace()
{
    QFETCH(bool, secondName);
    QFETCH(bool, otherOwner);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    QVERIFY(writeAll(name, QByteArray(5000, 'z')));
    QCOMPARE(::chmod(encoded(name).constData(), 0664), 0);
    const QString other = dir.filePath("other.txt");
    if (secondName)
        QCOMPARE(::link(encoded(name).constData(), encoded(other).constData()), 0);
    if (otherOwner)
        QCOMPARE(::chown(encoded(name).constData(), kNobody, kNogroup), 0);
    const struct stat before = statusOf(name);

    QCOMPARE(writeText(name, kText), QString());
    const struct stat after = statusOf(name);
    QCOMPARE(readAll(name), kText);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    if (secondName)
        QCOMPARE(readAll(other), kText);
    const QStringList names = secondName ? QStringList{"list.txt", "other.txt"} : QStringList{"list.txt"};
    QCOMPARE(entriesOf(dir.path()), names);
}

// In place there is no earlier file to keep, but a write that fails part way is still reported.
void TestSaveTargets::inPlaceFailureIsReported()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    const QString other = dir.filePath("other.txt");
    QVERIFY(writeAll(name, "earlier\r\n"));
    QCOMPARE(::link(encoded(name).constData(), encoded(other).constData()), 0);
    QString message;
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        message = writeLines(name, QByteArrayList(20000, "someone@example.com"));
    }
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QCOMPARE(statusOf(name).st_ino, statusOf(other).st_ino);
    QCOMPARE(entriesOf(dir.path()), (QStringList{"list.txt", "other.txt"}));
}

// A file the user may write in a folder the user may not write. Root may write every folder, so
// as root the save runs in a child process that has become the unprivileged user first.
void TestSaveTargets::folderNotWritable()
{
    const bool root = ::geteuid() == 0;
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked");
    const QString name = locked + "/list.txt";
    QVERIFY(writeAll(name, "earlier\r\n"));
    if (root) {
        QCOMPARE(::chmod(encoded(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chown(encoded(name).constData(), kNobody, kNogroup), 0);
    }
    QCOMPARE(::chmod(encoded(locked).constData(), 0555), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(encoded(locked).constData(), 0755); });
    const ino_t before = statusOf(name).st_ino;

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        ::_exit(writeText(name, kText).isEmpty() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readAll(name), kText);
    QCOMPARE(statusOf(name).st_ino, before);
    QCOMPARE(entriesOf(locked), QStringList{"list.txt"});
}

void TestSaveTargets::cannotCreate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "folder"
                              << "taken";
    QTest::newRow("a link to a folder") << "link to folder"
                                        << "link";
    QTest::newRow("a link loop") << "loop"
                                 << "loop.txt";
    QTest::newRow("a socket") << "socket"
                              << "sock";
    QTest::newRow("a missing folder") << "missing"
                                      << "nowhere/out.txt";
}

// Nothing is written, and what held the name is left as it was.
void TestSaveTargets::cannotCreate()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QByteArray path = encoded(dir.filePath(name));
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    if (kind == "link to folder")
        QCOMPARE(::symlink("taken", path.constData()), 0);
    if (kind == "loop") {
        QCOMPARE(::symlink("loop.txt", encoded(dir.filePath("other.txt")).constData()), 0);
        QCOMPARE(::symlink("other.txt", path.constData()), 0);
    }
    if (kind == "socket")
        QVERIFY(makeSocket(dir.filePath(name)));
    const QStringList entries = entriesOf(dir.path());
    const mode_t mode = statusOf(dir.filePath(name)).st_mode;

    QCOMPARE(writeText(dir.filePath(name), kText), "Cannot create file " + dir.filePath(name));
    QCOMPARE(entriesOf(dir.path()), entries);
    QCOMPARE(statusOf(dir.filePath(name)).st_mode, mode);
    QVERIFY(entriesOf(dir.filePath("taken")).isEmpty());
}

QTEST_APPLESS_MAIN(TestSaveTargets)
#include "tst_savetargets.moc"
