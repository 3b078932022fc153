// The folder walk: which files it lists, in which order, what it does with links, unreadable
// folders, patterns and names that are not UTF-8.
#include "RunFixtures.h"

#include "harvest/AddressOrder.h"
#include "harvest/FolderWalk.h"
#include "harvest/ScanRun.h"
#include "output/FileNames.h"

#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane;
using Found = FolderWalk::Found;

namespace {

// A tree of files made by bytes, so that any name can be spelled.
class Tree {
public:
    Tree() : m_root(QFile::encodeName(m_dir.path())) { m_dir.setAutoRemove(false); }
    // QTemporaryDir cannot remove names that are not UTF-8.
    ~Tree()
    {
        const auto remove = [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); };
        ::nftw(m_root.constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    const QByteArray& rootBytes() const { return m_root; }
    QString root() const { return decodeFileName(m_root); }
    // The path of a name below the root, as the walk spells it.
    QString path(const QByteArray& relative) const { return decodeFileName(m_root + '/' + relative); }
    QByteArray bytes(const QByteArray& relative) const { return m_root + '/' + relative; }

    void folder(const QByteArray& relative, mode_t mode = 0755) const
    {
        if (::mkdir(bytes(relative).constData(), mode) != 0 && errno != EEXIST)
            qFatal("cannot make the folder %s", bytes(relative).constData());
    }
    // Writes a file, making its folders first.
    void file(const QByteArray& relative, const QByteArray& content = "x", mode_t mode = 0644) const
    {
        const qsizetype slash = relative.lastIndexOf('/');
        for (qsizetype i = relative.indexOf('/'); i >= 0 && i <= slash; i = relative.indexOf('/', i + 1))
            folder(relative.left(i));
        const int fd = ::open(bytes(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        if (fd < 0 || ::write(fd, content.constData(), static_cast<size_t>(content.size())) != content.size())
            qFatal("cannot write the file %s", bytes(relative).constData());
        ::close(fd);
    }
    void link(const QByteArray& target, const QByteArray& relative) const
    {
        if (::symlink(target.constData(), bytes(relative).constData()) != 0)
            qFatal("cannot make the link %s", bytes(relative).constData());
    }
    QStringList paths(const QByteArrayList& relatives) const
    {
        QStringList list;
        for (const QByteArray& relative : relatives)
            list.append(path(relative));
        return list;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
};

// Every path a walk hands on, with "!" in front of the unreadable ones.
QStringList walked(const QString& root, const WalkFilter& filter = {}, FolderOpener& opener = defaultFolderOpener(),
                   int maxOpenFolders = FolderWalk::kMaxOpenFolders)
{
    QStringList found;
    FolderWalk(filter, opener, maxOpenFolders).walk(root, [&found](const QString& path, Found kind) {
        found.append(kind == Found::Unreadable ? QLatin1Char('!') + path : path);
    });
    return found;
}

// Refuses the folders with the given names as permission bits would refuse them to anybody
// but the super-user.
class RefusingFolderOpener : public FolderOpener {
public:
    explicit RefusingFolderOpener(QSet<QByteArray> refused) : m_refused(std::move(refused)) {}
    int openFolder(int parent, const char* name, bool followLink) override
    {
        if (m_refused.contains(QByteArray(name).mid(QByteArray(name).lastIndexOf('/') + 1))) {
            errno = EACCES;
            return -1;
        }
        return defaultFolderOpener().openFolder(parent, name, followLink);
    }

private:
    QSet<QByteArray> m_refused;
};

int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System).size());
}

} // namespace

class TestFolderWalk : public QObject {
    Q_OBJECT
private slots:
    void namesInByteOrderFoldersWhereTheyFall();
    void linksToFoldersAreNotFollowed();
    void rootThatIsNotAFolder_data();
    void rootThatIsNotAFolder();
    void emptyFoldersGiveNothing();
    void refusedFoldersAreHandedOnAndTheWalkGoesOn();
    void refusedFoldersAndFilesEndAccessDeniedInAScan();
    void permissionBitsOfAnotherUser();
    void patterns_data();
    void patterns();
    void namesThatAreNotUtf8();
    void deepTreeKeepsFewFoldersOpen();
};

void TestFolderWalk::namesInByteOrderFoldersWhereTheyFall()
{
    Tree tree;
    QVERIFY(tree.isValid());
    // Made in an order unlike the expected one, so that the folder's own order cannot pass.
    for (const char* name :
         {"~x", "b.txt", "a.txt", "a/z.txt", "a-b.txt", "_", "B.txt", "a/m/x", "\xc3\xa9.txt", "Z/k", "a0"})
        tree.file(name);
    const QStringList expected =
        tree.paths({"B.txt", "Z/k", "_", "a/m/x", "a/z.txt", "a-b.txt", "a.txt", "a0", "b.txt", "~x", "\xc3\xa9.txt"});
    QCOMPARE(walked(tree.root()), expected);
    QCOMPARE(FolderWalk().paths(tree.root()), expected);
}

void TestFolderWalk::linksToFoldersAreNotFollowed()
{
    Tree tree;
    QTemporaryDir outside;
    QVERIFY(tree.isValid() && outside.isValid());
    QVERIFY(QFile(outside.filePath(QStringLiteral("o.txt"))).open(QIODevice::WriteOnly));
    tree.file("d/f.txt");
    tree.link("..", "d/up");  // a loop back to the root
    tree.link(".", "d/self"); // a loop onto itself
    tree.link(QFile::encodeName(outside.path()), "elsewhere");
    tree.link("d/f.txt", "linked.txt"); // a link to a file is a file
    tree.link("nowhere", "dangling");
    tree.link("circle2", "circle1");
    tree.link("circle1", "circle2");
    QCOMPARE(::mkfifo(tree.bytes("pipe").constData(), 0644), 0);
    QCOMPARE(walked(tree.root()), tree.paths({"d/f.txt", "linked.txt"}));

    // A link named as the root is followed; the links below it are not.
    tree.link("d", "rootlink");
    QCOMPARE(walked(tree.path("rootlink")), tree.paths({"rootlink/f.txt"}));
}

void TestFolderWalk::rootThatIsNotAFolder_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QStringList>("expected"); // below the tree's root

    QTest::newRow("a file is itself") << QByteArray("a.txt") << QStringList{"a.txt"};
    QTest::newRow("a link to a file is itself") << QByteArray("link.txt") << QStringList{"link.txt"};
    QTest::newRow("a missing name is itself") << QByteArray("missing") << QStringList{"missing"};
    QTest::newRow("a pattern does not filter it") << QByteArray("b.log") << QStringList{"b.log"};
    QTest::newRow("a trailing slash is not doubled") << QByteArray("sub/") << QStringList{"sub/c.txt"};
}

void TestFolderWalk::rootThatIsNotAFolder()
{
    QFETCH(QByteArray, root);
    QFETCH(QStringList, expected);
    Tree tree;
    tree.file("a.txt");
    tree.file("b.log");
    tree.file("sub/c.txt");
    tree.link("a.txt", "link.txt");
    QStringList paths;
    for (const QString& name : expected)
        paths.append(tree.path(name.toUtf8()));
    QCOMPARE(walked(tree.path(root), {{QStringLiteral("*.txt")}, {}}), paths);
}

void TestFolderWalk::emptyFoldersGiveNothing()
{
    Tree tree;
    QCOMPARE(walked(tree.root()), QStringList());
    tree.folder("x");
    tree.folder("x/y");
    tree.folder("x/y/z");
    tree.folder("w");
    QCOMPARE(walked(tree.root()), QStringList());
}

void TestFolderWalk::refusedFoldersAreHandedOnAndTheWalkGoesOn()
{
    Tree tree;
    for (const char* name : {"a/1.txt", "b/2.txt", "b/inner/5.txt", "c/3.txt", "c/d/4.txt", "e.txt"})
        tree.file(name);
    RefusingFolderOpener opener({"b", "d"});
    QCOMPARE(walked(tree.root(), {}, opener),
             QStringList({tree.path("a/1.txt"), '!' + tree.path("b"), tree.path("c/3.txt"), '!' + tree.path("c/d"),
                          tree.path("e.txt")}));
    // A refused folder is handed on even when a pattern would take none of its files; an
    // excluded one is not.
    QCOMPARE(walked(tree.root(), {{QStringLiteral("1.txt")}, {QStringLiteral("d")}}, opener),
             QStringList({tree.path("a/1.txt"), '!' + tree.path("b")}));

    RefusingFolderOpener refusingRoot({QFile::encodeName(QFileInfo(tree.root()).fileName())});
    QCOMPARE(walked(tree.root(), {}, refusingRoot), QStringList{'!' + tree.root()});
}

void TestFolderWalk::refusedFoldersAndFilesEndAccessDeniedInAScan()
{
    Tree tree;
    tree.file("a/1.txt", "one@example.com");
    tree.file("b/2.txt", "two@example.com");
    tree.file("c.txt", "three@example.com");
    // The scan opens files for writing too, so a file nobody may write is refused even to root.
    tree.file("d.txt", "four@example.com", 0444);
    RefusingFolderOpener opener({"b"});
    QStringList fileList;
    FolderWalk({}, opener).walk(tree.root(), [&](const QString& path, Found) { fileList.append(path + kAddMarker); });

    const AddressOrder order{QLocale::c()};
    test::RecordingHooks hooks;
    ScanRun run(order, ScanSettings{}, hooks);
    const ScanOutcome outcome = run.run(fileList);
    QVERIFY(outcome.anyAccessDenied);
    QCOMPARE(fileList,
             QStringList({tree.path("a/1.txt") + kAddMarker + kScanCompleted,
                          tree.path("b") + kAddMarker + kAccessDenied, tree.path("c.txt") + kAddMarker + kScanCompleted,
                          tree.path("d.txt") + kAddMarker + kAccessDenied}));
    QCOMPARE(test::contents(run.master()), QByteArrayList({"one@example.com", "three@example.com"}));
}

void TestFolderWalk::permissionBitsOfAnotherUser()
{
    // The super-user reads every folder, so the walk is run by the user nobody in a child process.
    Tree tree;
    tree.file("open/1.txt");
    tree.file("closed/2.txt");
    tree.file("listonly/3.txt");
    tree.file("z.txt");
    QCOMPARE(::chmod(tree.rootBytes().constData(), 0755), 0);
    QCOMPARE(::chmod(tree.bytes("closed").constData(), 0), 0);
    QCOMPARE(::chmod(tree.bytes("listonly").constData(), 0444), 0); // names readable, nothing below
    const auto restore = qScopeGuard([&] {
        ::chmod(tree.bytes("closed").constData(), 0755);
        ::chmod(tree.bytes("listonly").constData(), 0755);
    });

    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        const bool dropped =
            ::getuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
        const QByteArray report = dropped ? walked(tree.root()).join(QLatin1Char('\n')).toUtf8() : "cannot drop";
        const bool written =
            ::write(pipeEnds[1], report.constData(), static_cast<size_t>(report.size())) == report.size();
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, count);
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (report == "cannot drop")
        QSKIP("cannot run as another user here");
    // A folder that can be listed but not entered still gives its files' paths; opening them fails.
    QCOMPARE(QString::fromUtf8(report).split(QLatin1Char('\n')),
             QStringList({'!' + tree.path("closed"), tree.path("listonly/3.txt"), tree.path("open/1.txt"),
                          tree.path("z.txt")}));
}

void TestFolderWalk::patterns_data()
{
    QTest::addColumn<QStringList>("include");
    QTest::addColumn<QStringList>("exclude");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("none: every file") << QStringList{} << QStringList{}
                                      << QByteArrayList{".hidden.txt", "a.txt",     "b.log",     "c.TXT",
                                                        "skip/f.txt",  "sub/d.txt", "sub/e.log", "x.txt.bak"};
    QTest::newRow("include: letter case counts, a leading dot does not")
        << QStringList{"*.txt"} << QStringList{} << QByteArrayList{".hidden.txt", "a.txt", "skip/f.txt", "sub/d.txt"};
    QTest::newRow("two includes") << QStringList{"*.log", "a.*"} << QStringList{}
                                  << QByteArrayList{"a.txt", "b.log", "sub/e.log"};
    QTest::newRow("include matches names, not folders on the way")
        << QStringList{"d.txt"} << QStringList{} << QByteArrayList{"sub/d.txt"};
    QTest::newRow("exclude files") << QStringList{} << QStringList{"*.log", "*.bak"}
                                   << QByteArrayList{".hidden.txt", "a.txt", "c.TXT", "skip/f.txt", "sub/d.txt"};
    QTest::newRow("exclude a folder with all below it")
        << QStringList{} << QStringList{"skip"}
        << QByteArrayList{".hidden.txt", "a.txt", "b.log", "c.TXT", "sub/d.txt", "sub/e.log", "x.txt.bak"};
    QTest::newRow("exclude wins over include")
        << QStringList{"*.txt"} << QStringList{"a.*", ".*"} << QByteArrayList{"skip/f.txt", "sub/d.txt"};
    QTest::newRow("question mark and brackets")
        << QStringList{"?.[lt]*"} << QStringList{}
        << QByteArrayList{"a.txt", "b.log", "skip/f.txt", "sub/d.txt", "sub/e.log", "x.txt.bak"};
    QTest::newRow("a pattern is the whole name") << QStringList{"txt"} << QStringList{} << QByteArrayList{};
}

void TestFolderWalk::patterns()
{
    QFETCH(QStringList, include);
    QFETCH(QStringList, exclude);
    QFETCH(QByteArrayList, expected);
    Tree tree;
    for (const char* name :
         {"a.txt", "b.log", "c.TXT", ".hidden.txt", "sub/d.txt", "sub/e.log", "skip/f.txt", "x.txt.bak"})
        tree.file(name);
    QCOMPARE(walked(tree.root(), {include, exclude}), tree.paths(expected));
}

void TestFolderWalk::namesThatAreNotUtf8()
{
    Tree tree;
    // 0xE9 and 0xFF alone are not UTF-8; 0xC3 0xA9 is e acute in UTF-8 and sorts before 0xE9.
    tree.file("d\xff/caf\xe9.txt", "latin@example.com");
    tree.file("d\xff/caf\xc3\xa9.txt", "utf@example.com");
    const QStringList paths = walked(tree.root(), {{QStringLiteral("caf*")}, {}});
    QCOMPARE(paths, tree.paths({"d\xff/caf\xc3\xa9.txt", "d\xff/caf\xe9.txt"}));
    QCOMPARE(encodeFileName(paths.at(1)), tree.bytes("d\xff/caf\xe9.txt"));

    // The scan reaches the file by that name.
    const std::unique_ptr<FileSource> source = defaultFileOpener().open(paths.at(1));
    QVERIFY(source);
    char bytes[64];
    QCOMPARE(source->read(bytes, sizeof bytes), qint64(17));
    QCOMPARE(QByteArray(bytes, 17), QByteArray("latin@example.com"));
    // The same file walked from a root named by bytes that are not UTF-8.
    QCOMPARE(walked(tree.path("d\xff")), paths);
}

void TestFolderWalk::deepTreeKeepsFewFoldersOpen()
{
    // Each level holds the next level "a", then a folder "b" that is opened only after the walk
    // comes back up from "a", then a file.
    constexpr int kDepth = 24;
    constexpr int kMaxOpen = 3;
    Tree tree;
    QByteArray level;
    for (int i = 0; i < kDepth; ++i) {
        tree.file(level + "b/f.txt");
        tree.file(level + "z.txt");
        level += "a/";
    }
    tree.file(level + "last.txt");
    // Each level's own names come after everything below its "a": the deepest level's first.
    QByteArrayList order{level + "last.txt"};
    for (int i = kDepth - 1; i >= 0; --i) {
        const QByteArray prefix = QByteArray("a/").repeated(i);
        order.append(prefix + "b/f.txt");
        order.append(prefix + "z.txt");
    }

    const int before = openDescriptors();
    int mostOpen = 0;
    QStringList paths;
    FolderWalk({}, defaultFolderOpener(), kMaxOpen).walk(tree.root(), [&](const QString& path, Found kind) {
        QCOMPARE(kind, Found::File);
        paths.append(path);
        mostOpen = std::max(mostOpen, openDescriptors() - before);
    });
    QCOMPARE(paths, tree.paths(order));
    QCOMPARE(walked(tree.root()), paths);
    QVERIFY2(mostOpen <= kMaxOpen, qPrintable(QString::number(mostOpen)));
    QCOMPARE(openDescriptors(), before);
}

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
