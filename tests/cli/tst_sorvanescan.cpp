// Runs the built sorvane-scan on small fixture files and checks its bytes and exit statuses.
#include "TestSupport.h"
#include "cli/CliHooks.h"
#include "harvest/DecodeWorker.h"

#include "cli/StartList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using sorvane::cli::StartList;
using sorvane::test::readAll;
using sorvane::test::readRaw;
using sorvane::test::writeAll;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Set when the build uses AddressSanitizer: GCC defines the macro and Clang answers the feature
// query. The tests that limit memory then drop the limit or skip.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The outcome of one run. When the run hangs past its timeout or does not exit normally, start
// returns this default, so exitCode stays -1 and any check of the status fails.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// How sorvane-scan is run: in which folder (default: the test's folder), with how much memory for
// its data (0: no limit; the sanitizers need more than any such limit leaves) and for how long at
// most before it counts as hung.
struct RunSetup {
    QString workingDirectory;
    // Applied to the child as both the soft and the hard RLIMIT_DATA, so the child cannot raise it
    // again; for example, 32 << 20 is 33554432 bytes.
    rlim_t dataLimit = 0;
    // Milliseconds passed to waitForFinished.
    int timeout = 60000;
};

// A shell word that stands for bytes exactly, whatever they are (except NUL, which no argument holds).
QByteArray shellWord(const QByteArray& bytes)
{
    // Each byte becomes a backslash and three octal digits (for example 'a', 97, becomes \141),
    // which printf turns back into the same byte. The double quotes around the command
    // substitution keep blanks and glob characters inside one word.
    QByteArray escaped;
    for (char c : bytes)
        escaped += '\\' + QByteArray::number(static_cast<uchar>(c), 8).rightJustified(3, '0');
    return "\"$(printf '" + escaped + "')\"";
}

// Files whose names are bytes that QFile cannot spell.
bool writeRaw(const QByteArray& name, const QByteArray& bytes)
{
    // fopen takes the bytes as the name unchanged, so a name that is not UTF-8 reaches the file
    // system exactly as given.
    std::FILE* file = std::fopen(name.constData(), "wb");
    if (!file)
        return false;
    const bool written =
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file) == static_cast<size_t>(bytes.size());
    // fclose is checked as well, because buffered bytes may fail only when they are flushed at
    // close; the result is true only when both the write and the close succeed.
    return std::fclose(file) == 0 && written;
}

} // namespace

class SorvaneScanTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before every test function and before every data row, so each row gets a
    // folder of its own.
    void init();

    void printsSortedLowerCaseListAndEntries();
    void addAndRemoveFilesRunInArgumentOrder_data();
    void addAndRemoveFilesRunInArgumentOrder();
    void numbersSwitch_data();
    void numbersSwitch();
    void doubleDashMakesEveryLaterArgumentAFile();
    void startList();
    void unreadableStartListIsAnErrorAndPrintsNothing();
    void startListThatIsNotARegularFileIsRefused_data();
    void startListThatIsNotARegularFileIsRefused();
    void startListIsReadAsAStream_data();
    void startListIsReadAsAStream();
    void overflowFiles_data();
    void overflowFiles();
    void overflowFilesGoToCurrentDirectoryByDefault();
    void existingOverflowFileIsKept();
    void concurrentRunsKeepEveryBlock();
    void missingFileGivesAccessDeniedAndStatusOne();
    void unwritableOverflowDirGivesStatusThreeAndKeepsEveryAddress();
    void usageErrors_data();
    void usageErrors();
    void listmaxRange_data();
    void listmaxRange();
    void fileNameHoldingAStatusSuffixIsRefused();
    void fileNamesThatAreNotUtf8();
    void fileNamesArePrintedAsGiven_data();
    void fileNamesArePrintedAsGiven();
    void failedStandardOutputIsNotSuccess();
    void largeListIsPrintedWhole();
    void helpAndVersion_data();
    void helpAndVersion();
    void helpNamesEveryOption();

    void recursive_data();
    void recursive();
    void unreadableFolderBelowIsDeniedAndTheWalkGoesOn();
    void walkedNameHoldingAStatusTextIsReported();
    void walkedNamesThatAreNotUtf8();
    void stats_data();
    void stats();

    void deepScan_data();
    void deepScan();
    void deepProblemLines_data();
    void deepProblemLines();
    void deepScanNeedsTheWorker();
    void deepScanOfANameThatIsNotUtf8();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString file(const QString& name, const QByteArray& bytes) const;
    // With the default setup, the run starts in the test's folder with no memory limit and a
    // 60-second timeout.
    Result run(const QStringList& arguments, const RunSetup& setup = {}) const;
    // Runs sorvane-scan with arguments that need not be UTF-8.
    Result runWithBytes(const QByteArrayList& arguments) const;
    // Shared by run and runWithBytes. It returns the default Result on a timeout or an abnormal
    // exit.
    Result start(const QString& program, const QStringList& arguments, const RunSetup& setup) const;
    // tree/ with a/x.txt, a.log, b.txt, an empty c/ and a link to a/; rm/ with r.txt and an empty keep.log.
    void makeTree() const;

    // Each test uses this folder for its fixtures and as the default working directory of the
    // scanner.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SorvaneScanTest::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes the previous folder
    // and everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString SorvaneScanTest::file(const QString& name, const QByteArray& bytes) const
{
    const QString fileName = path(name);
    // file() returns a value and so cannot use QVERIFY, which needs a void function. A fixture
    // that cannot be written therefore stops the whole test run.
    if (!writeAll(fileName, bytes))
        qFatal("cannot write the fixture %s", qPrintable(fileName));
    return fileName;
}

Result SorvaneScanTest::run(const QStringList& arguments, const RunSetup& setup) const
{
    // The scanner under test is reached through the SORVANE_BIN_DIR macro, so the test runs the
    // freshly built binary and not one found on PATH.
    return start(QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), arguments, setup);
}

Result SorvaneScanTest::runWithBytes(const QByteArrayList& arguments) const
{
    // The scanner's path goes in as the shell's $0. exec replaces the shell, so the exit status
    // and both streams belong to the scanner itself.
    QByteArray script = "exec \"$0\"";
    for (const QByteArray& argument : arguments)
        script += ' ' + shellWord(argument);
    return start(QStringLiteral("/bin/sh"),
                 {"-c", QString::fromLatin1(script), QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan")}, {});
}

Result SorvaneScanTest::start(const QString& program, const QStringList& arguments, const RunSetup& setup) const
{
    QProcess process;
    // An empty folder means the test's folder, so relative names such as "a.txt" in the data rows
    // resolve to the fixtures written there.
    process.setWorkingDirectory(setup.workingDirectory.isEmpty() ? m_dir->path() : setup.workingDirectory);
    if (setup.dataLimit != 0) {
        // The modifier runs in the child after the fork and before exec, so the limit affects only
        // the scanner and not the test process.
        process.setChildProcessModifier([limit = setup.dataLimit] {
            const rlimit data{limit, limit};
            setrlimit(RLIMIT_DATA, &data);
        });
    }
    process.start(program, arguments);
    // A hang or a crash gives the default Result with -1, so the caller's status check fails and
    // does not read stale output.
    if (!process.waitForFinished(setup.timeout) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void SorvaneScanTest::printsSortedLowerCaseListAndEntries()
{
    const QString input = file(QStringLiteral("in.txt"), "Mail Bob@Example.COM, mailto:alice@example.org.\n"
                                                         "(carol@test.net) bob@example.com ab@c.io\n");
    const Result result = run({input});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("alice@example.org\nbob@example.com\ncarol@test.net\n"));
    // Each file gets one status line on standard error. The two blanks after "Plus" line it up
    // with "Minus" in the lines for removals.
    QCOMPARE(result.err, QFile::encodeName(input) + " + Plus  - Scan Completed\n");
}

void SorvaneScanTest::addAndRemoveFilesRunInArgumentOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // a.txt holds keep and drop, and r.txt holds drop, so the order of the arguments alone decides
    // whether drop stays in the list.
    QTest::newRow("remove-file below the add-file takes the address out")
        << QStringList{"a.txt", "--remove", "r.txt"} << QByteArray("keep@example.org\n")
        << QByteArray("a.txt + Plus  - Scan Completed\nr.txt - Minus - Scan Completed\n");
    QTest::newRow("remove-file above the add-file leaves it")
        << QStringList{"--remove", "r.txt", "a.txt"} << QByteArray("drop@example.org\nkeep@example.org\n")
        << QByteArray("r.txt - Minus - Scan Completed\na.txt + Plus  - Scan Completed\n");
    // b.txt spells the address DROP in capitals, yet the list shows it in small letters: adding
    // and removing both go by the lower-case address.
    QTest::newRow("an add-file after the removal brings it back")
        << QStringList{"a.txt", "--remove=r.txt", "b.txt"} << QByteArray("drop@example.org\nkeep@example.org\n")
        << QByteArray("a.txt + Plus  - Scan Completed\nr.txt - Minus - Scan Completed\n"
                      "b.txt + Plus  - Scan Completed\n");
    // Each argument is scanned and reported again, while the list holds each address once.
    QTest::newRow("the same file twice is scanned twice")
        << QStringList{"a.txt", "a.txt"} << QByteArray("drop@example.org\nkeep@example.org\n")
        << QByteArray("a.txt + Plus  - Scan Completed\na.txt + Plus  - Scan Completed\n");
}

void SorvaneScanTest::addAndRemoveFilesRunInArgumentOrder()
{
    QFETCH(QStringList, arguments);
    file(QStringLiteral("a.txt"), "keep@example.org drop@example.org");
    file(QStringLiteral("b.txt"), "DROP@example.org");
    file(QStringLiteral("r.txt"), "drop@example.org");
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    QTEST(result.out, "out");
    QTEST(result.err, "err");
}

void SorvaneScanTest::numbersSwitch_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("digits end a token") << QStringList{} << QByteArray("cdef@example.com\n");
    QTest::newRow("--numbers keeps them")
        << QStringList{"--numbers"} << QByteArray("ab1cdef@example.com\nuser1@example.com\n");
}

void SorvaneScanTest::numbersSwitch()
{
    QFETCH(QStringList, options);
    const QString input = file(QStringLiteral("in.txt"), "user1@example.com ab1cdef@example.com");
    const Result result = run(options + QStringList{input});
    QCOMPARE(result.exitCode, 0);
    QTEST(result.out, "out");
}

// Files named like options are created in the test's folder. After "--", both are scanned as files
// in argument order.
void SorvaneScanTest::doubleDashMakesEveryLaterArgumentAFile()
{
    file(QStringLiteral("--remove"), "first@example.com");
    file(QStringLiteral("-x.txt"), "second@example.com");
    const Result result = run({"--", "--remove", "-x.txt"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("first@example.com\nsecond@example.com\n"));
    QCOMPARE(result.err, QByteArray("--remove + Plus  - Scan Completed\n-x.txt + Plus  - Scan Completed\n"));
}

void SorvaneScanTest::startList()
{
    // CR LF and LF lines; a 7-character entry passes (only scanned addresses need 8); letter case
    // is kept; entries equal to earlier ones when case is ignored are passed over, also when a
    // scanned file holds them in small letters.
    const QString list = file(QStringLiteral("list.txt"), "Zed@Example.com\r\n"
                                                          "not an address\r\n"
                                                          "alice@example.org\r\n"
                                                          "ZED@example.com\r\n"
                                                          "\r\n"
                                                          "a@b.cde\n"
                                                          "Bob@Test.net\n"
                                                          "abcd@x.y");
    const QString input = file(QStringLiteral("in.txt"), "zed@example.com bob@test.net new@example.net");
    const Result result = run({"--list", list, input});
    QCOMPARE(result.exitCode, 0);
    // The order ignores letter case: Bob comes before new, and Zed after it. Each entry keeps its
    // first spelling, so the later ZED line and the scanned zed and bob add nothing.
    QCOMPARE(result.out, QByteArray("a@b.cde\nalice@example.org\nBob@Test.net\nnew@example.net\nZed@Example.com\n"));
    const QByteArray listName = QFile::encodeName(list);
    // Line numbers count CR LF and LF lines alike. The empty fifth line is passed over without a
    // message.
    QCOMPARE(result.err, "sorvane-scan: " + listName + ":2: not an address, skipped: not an address\n" +
                             "sorvane-scan: " + listName + ":8: not an address, skipped: abcd@x.y\n" +
                             QFile::encodeName(input) + " + Plus  - Scan Completed\n");
}

void SorvaneScanTest::unreadableStartListIsAnErrorAndPrintsNothing()
{
    const QString input = file(QStringLiteral("in.txt"), "user@example.com");
    // A name that does not exist and a folder both count as an unreadable list: exit status 2,
    // nothing printed, and no file scanned.
    for (const QString& list : {path(QStringLiteral("missing.txt")), m_dir->path()}) {
        const Result result = run({"--list", list, input});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        QVERIFY2(result.err.startsWith("sorvane-scan: cannot read the address list"), result.err);
        QVERIFY(!result.err.contains("Scan Completed"));
    }
}

void SorvaneScanTest::startListThatIsNotARegularFileIsRefused_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("reason");

    // A FIFO nobody writes to would make a plain open wait for ever, /dev/zero never ends, and
    // /dev/null would pass for an empty list.
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QByteArray("it is not a regular file");
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << QByteArray("it is not a regular file");
    QTest::newRow("/dev/null") << QStringLiteral("/dev/null") << QByteArray("it is not a regular file");
    QTest::newRow("directory") << QStringLiteral(".") << QByteArray("it is a directory");
}

void SorvaneScanTest::startListThatIsNotARegularFileIsRefused()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, reason);
    // The FIFO is made in every row, because init gives each row a new folder. Only the FIFO row
    // names it.
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600) == 0);
    const QString input = file(QStringLiteral("in.txt"), "user@example.com");
    RunSetup setup;
    // The 256 MiB limit makes an endless read of /dev/zero fail instead of filling memory, and the
    // 10-second timeout turns a wait on the FIFO into a failed status check.
    setup.dataLimit = kSanitized ? 0 : 256 << 20;
    setup.timeout = 10000;
    const Result result = run({"--list", list, input}, setup);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err,
             "sorvane-scan: cannot read the address list \"" + QFile::encodeName(list) + "\": " + reason + '\n');
}

void SorvaneScanTest::startListIsReadAsAStream_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // Each list is larger than the memory the run may use for its data.
    QTest::newRow("one address over and over, in changing letter case")
        << QByteArray("Some.One@Example.com\r\nsome.one@example.COM\n") << qint64(48 << 20)
        << QByteArray("Some.One@Example.com\nuser@example.com\n") << QByteArray();
    // A 256 MiB sparse file of zero bytes has no line end. The message shows only its first
    // kLongestShownLine bytes and then the full size, 268435456 bytes.
    QTest::newRow("one line without end")
        << QByteArray() << qint64(256 << 20) << QByteArray("user@example.com\n")
        << ":1: not an address, skipped: " + QByteArray(StartList::kLongestShownLine, '\0') + "... (" +
               QByteArray::number(256 << 20) + " bytes)\n";
}

void SorvaneScanTest::startListIsReadAsAStream()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, size);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // The sanitizers need more memory than the 32 MiB limit leaves, so the row is skipped instead
    // of failing for lack of memory.
    if (kSanitized)
        QSKIP("the sanitizers reserve more memory than the limit of this test leaves");
    const QString list = path(QStringLiteral("list.txt"));
    {
        QFile listFile(list);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        if (line.isEmpty()) {
            QVERIFY(listFile.resize(size)); // a sparse file of zero bytes
        } else {
            // For the first row, the line is 43 bytes, so a block is 24385 lines (1048555 bytes).
            // qMax keeps at least one repetition for a line longer than 1 MiB.
            const QByteArray block = line.repeated(qMax<qsizetype>(1, (1 << 20) / line.size()));
            while (listFile.size() < size)
                QCOMPARE(listFile.write(block), block.size());
        }
    }
    const QString input = file(QStringLiteral("in.txt"), "user@example.com");
    RunSetup setup;
    // 32 MiB is less than either list (48 MiB or 256 MiB), so the run passes only if it does not
    // hold the whole list in memory.
    setup.dataLimit = 32 << 20;
    const Result result = run({"--list", list, input}, setup);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, out);
    const QByteArray rejected = err.isEmpty() ? QByteArray() : "sorvane-scan: " + QFile::encodeName(list) + err;
    // An accepted list gives only the status line of the scanned file. A refused line comes first,
    // with the list's name as a prefix.
    QVERIFY(result.err == rejected + QFile::encodeName(input) + " + Plus  - Scan Completed\n");
}

void SorvaneScanTest::overflowFiles_data()
{
    QTest::addColumn<int>("addresses");
    QTest::addColumn<QString>("listmax");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("out");

    // The addresses are aaa@example.com, bbb@example.com, ... in list order.
    QTest::newRow("exactly listmax: no file")
        << 2 << "2" << QStringList{} << QByteArray("aaa@example.com\nbbb@example.com\n");
    QTest::newRow("one over") << 3 << "2" << QStringList{"aaa@example.com\r\nbbb@example.com\r\n"}
                              << QByteArray("ccc@example.com\n");
    QTest::newRow("two blocks") << 5 << "2"
                                << QStringList{"aaa@example.com\r\nbbb@example.com\r\n",
                                               "ccc@example.com\r\nddd@example.com\r\n"}
                                << QByteArray("eee@example.com\n");
    QTest::newRow("listmax 1") << 3 << "1" << QStringList{"aaa@example.com\r\n", "bbb@example.com\r\n"}
                               << QByteArray("ccc@example.com\n");
}

void SorvaneScanTest::overflowFiles()
{
    QFETCH(int, addresses);
    QFETCH(QString, listmax);
    QFETCH(QStringList, files);
    QByteArray text;
    // The addresses are written in reverse order, for example "ccc… bbb… aaa…" for 3, so both the
    // files and the output depend on the scanner sorting them.
    for (int i = addresses - 1; i >= 0; --i)
        text += QByteArray(3, static_cast<char>('a' + i)) + "@example.com ";
    const QString input = file(QStringLiteral("in.txt"), text);
    const QString overflow = path(QStringLiteral("overflow"));
    QVERIFY(QDir().mkpath(overflow));

    const Result result = run({"--listmax", listmax, "--overflow-dir", overflow, input});
    QCOMPARE(result.exitCode, 0);
    QTEST(result.out, "out");
    QStringList expectedNames;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = QStringLiteral("File%1.txt").arg(i + 1);
        expectedNames.append(name);
        QCOMPARE(readAll(overflow + QLatin1Char('/') + name), files.at(i).toLatin1());
    }
    // Listing only the expected names also checks that no other file appears in the folder, for
    // example when the count is exactly listmax.
    QCOMPARE(QDir(overflow).entryList(QDir::Files, QDir::Name), expectedNames);
}

void SorvaneScanTest::overflowFilesGoToCurrentDirectoryByDefault()
{
    const QString input = file(QStringLiteral("in.txt"), "first@example.com second@example.com");
    const QString work = path(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    // Only workingDirectory is set here. Without --overflow-dir, the block goes to the scanner's
    // working directory.
    const Result result = run({"--listmax=1", input}, {work});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("second@example.com\n"));
    QCOMPARE(readAll(work + QStringLiteral("/File1.txt")), QByteArray("first@example.com\r\n"));
}

void SorvaneScanTest::existingOverflowFileIsKept()
{
    // Because the overflow folder is the test's folder, File1.txt already exists there. The
    // scanner leaves it unchanged and writes its block to "File1 (2).txt".
    const QString earlier = file(QStringLiteral("File1.txt"), "earlier@example.com\r\n");
    const QString input = file(QStringLiteral("in.txt"), "first@example.com second@example.com");
    const Result result = run({"--listmax", "1", "--overflow-dir", m_dir->path(), input});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("second@example.com\n"));
    QCOMPARE(readAll(earlier), QByteArray("earlier@example.com\r\n"));
    QCOMPARE(readAll(path(QStringLiteral("File1 (2).txt"))), QByteArray("first@example.com\r\n"));
}

// Two runs writing hundreds of overflow files into one folder at the same time: every block of
// each run lands in a file of its own, none is replaced by the other run's, none is written twice.
void SorvaneScanTest::concurrentRunsKeepEveryBlock()
{
    constexpr int kRuns = 2;
    constexpr int kAddressesPerRun = 600;
    constexpr int kListmax = 2;
    const QString overflow = path(QStringLiteral("overflow"));
    QVERIFY(QDir().mkpath(overflow));

    QByteArrayList expected;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int r = 0; r < kRuns; ++r) {
        QByteArray text;
        for (int i = 0; i < kAddressesPerRun; ++i) {
            const QByteArray address = "run" + QByteArray::number(r) + "no" + QByteArray::number(i) + "@example.com";
            expected.append(address);
            text += address + ' ';
        }
        const QString input = file(QStringLiteral("in%1.txt").arg(r), text);
        runs.push_back(std::make_unique<QProcess>());
        // Both processes are started before either is awaited, so they write into the shared
        // folder at the same time.
        runs.back()->start(QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"),
                           {"--numbers", "--listmax", QString::number(kListmax), "--overflow-dir", overflow, input});
    }

    QByteArrayList found;
    for (const auto& process : runs) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
        // Splitting on '\n' leaves an empty last piece, which takeLast removes and checks, so only
        // addresses go into found.
        found += process->readAllStandardOutput().split('\n');
        QCOMPARE(found.takeLast(), QByteArray());
    }
    // Hidden entries are listed too, so a temporary or half-named file left in the folder fails
    // the name check below.
    const QStringList names = QDir(overflow).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The optional " (N)" part accepts the renamed file a run writes when the other run already
    // holds that number.
    const QRegularExpression overflowName(QStringLiteral("^File\\d+( \\(\\d+\\))?\\.txt$"));
    for (const QString& name : names) {
        QVERIFY2(overflowName.match(name).hasMatch(), qPrintable(name));
        QByteArrayList lines = readAll(overflow + QLatin1Char('/') + name).split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), kListmax);
        for (const QByteArray& line : lines) {
            // Each line must end in CR: overflow files use CR LF lines, and splitting on '\n'
            // leaves the CR behind.
            QVERIFY(line.endsWith('\r'));
            found.append(line.chopped(1));
        }
    }
    // Each run keeps listmax addresses of its own and writes every other pair to a file.
    QCOMPARE(names.size(), kRuns * (kAddressesPerRun - kListmax) / kListmax);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(found.size(), expected.size());
    // Comparing the sorted lists shows every address exactly once across standard output and all
    // files: none is lost or written twice.
    QVERIFY(found == expected);
}

void SorvaneScanTest::missingFileGivesAccessDeniedAndStatusOne()
{
    const QString missing = path(QStringLiteral("missing.txt"));
    const QString input = file(QStringLiteral("in.txt"), "user@example.com");
    const Result result = run({missing, input});
    // A missing file is reported as Access Denied with status 1, and the run still scans the files
    // after it.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray("user@example.com\n"));
    QCOMPARE(result.err, QFile::encodeName(missing) + " + Plus  - Access Denied\n" + QFile::encodeName(input) +
                             " + Plus  - Scan Completed\n");
}

void SorvaneScanTest::unwritableOverflowDirGivesStatusThreeAndKeepsEveryAddress()
{
    const QString list = file(QStringLiteral("list.txt"), "Typed@Example.com\n");
    const QString input = file(QStringLiteral("in.txt"), "first@example.com second@example.com");
    const QString later = file(QStringLiteral("later.txt"), "third@example.com");
    const QString nowhere = path(QStringLiteral("no/such/dir"));
    const Result result = run({"--list", list, "--listmax", "1", "--overflow-dir", nowhere, input, later});
    // The list entry and the two scanned addresses make 3, which is more than listmax 1, so the
    // first overflow write is tried and fails. Status 3 reports that.
    QCOMPARE(result.exitCode, 3);
    // The run stops at the failed write; the files it did not reach are named.
    QCOMPARE(result.out, QByteArray("first@example.com\nsecond@example.com\nTyped@Example.com\n"));
    QCOMPARE(result.err, QFile::encodeName(input) + " + Plus  - Scan Completed\nCannot create file " +
                             QFile::encodeName(nowhere) +
                             "/File1.txt\nsorvane-scan: not scanned: " + QFile::encodeName(later) + " + Plus \n");
    // The missing overflow folder is not created along the way.
    QVERIFY(!QFileInfo::exists(nowhere));
}

void SorvaneScanTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    // Every row must give status 2, print nothing to standard output, and write one line to
    // standard error that names the offending argument or rule.
    QTest::newRow("listmax 0") << QStringList{"--listmax", "0", "in.txt"} << QByteArray("--listmax");
    QTest::newRow("listmax not a number") << QStringList{"--listmax", "x", "in.txt"} << QByteArray("--listmax");
    QTest::newRow("listmax negative") << QStringList{"--listmax=-3", "in.txt"} << QByteArray("--listmax");
    QTest::newRow("listmax fraction") << QStringList{"--listmax", "1.5", "in.txt"} << QByteArray("--listmax");
    QTest::newRow("listmax twice") << QStringList{"--listmax", "5", "--listmax", "6", "in.txt"}
                                   << QByteArray("--listmax");
    QTest::newRow("unknown option") << QStringList{"in.txt", "--frobnicate"} << QByteArray("--frobnicate");
    QTest::newRow("unknown short option") << QStringList{"-n", "in.txt"} << QByteArray("-n");
    QTest::newRow("list without argument") << QStringList{"in.txt", "--list"} << QByteArray("--list");
    QTest::newRow("remove without argument") << QStringList{"in.txt", "--remove"} << QByteArray("--remove");
    QTest::newRow("listmax without argument") << QStringList{"in.txt", "--listmax"} << QByteArray("--listmax");
    QTest::newRow("overflow-dir without argument")
        << QStringList{"in.txt", "--overflow-dir"} << QByteArray("--overflow-dir");
    // An empty argument is refused and is not treated as a file that cannot be read.
    QTest::newRow("empty file name") << QStringList{"in.txt", ""} << QByteArray("empty file name");
    // --include and --exclude count as usage errors unless -r is also given, whatever the order of
    // the arguments.
    QTest::newRow("include without -r") << QStringList{"--include", "*.txt", "in.txt"} << QByteArray("need -r");
    QTest::newRow("exclude without -r") << QStringList{"in.txt", "--exclude=x"} << QByteArray("need -r");
    QTest::newRow("include without argument") << QStringList{"-r", "in.txt", "--include"} << QByteArray("--include");
    QTest::newRow("empty exclude pattern")
        << QStringList{"-r", "--exclude=", "in.txt"} << QByteArray("--exclude needs a pattern");
}

void SorvaneScanTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    file(QStringLiteral("in.txt"), "user@example.com");
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(result.err.startsWith("sorvane-scan: "), result.err);
    QVERIFY2(result.err.contains(message), result.err);
    QVERIFY2(result.err.endsWith("(see sorvane-scan --help)\n"), result.err);
    // One newline means the whole complaint fits on a single line.
    QCOMPARE(result.err.count('\n'), 1);
}

void SorvaneScanTest::listmaxRange_data()
{
    QTest::addColumn<QString>("listmax");
    QTest::addColumn<bool>("accepted");

    // The run converts the list maximum as a 32-bit integer: the option takes exactly what it can.
    QTest::newRow("2") << "2" << true;
    // 2147483647 is 2^31 − 1, the largest value a signed 32-bit integer holds, so "2147483648" is
    // the first number refused.
    QTest::newRow("largest 32-bit integer") << "2147483647" << true;
    QTest::newRow("leading zeros") << "0000000000000000000002" << true;
    QTest::newRow("one over the largest 32-bit integer") << "2147483648" << false;
    QTest::newRow("18 digits") << "999999999999999999" << false;
    QTest::newRow("20 digits") << "99999999999999999999" << false;
    QTest::newRow("plus sign") << "+2" << false;
    QTest::newRow("leading blank") << " 2" << false;
    QTest::newRow("trailing blank") << "2 " << false;
    QTest::newRow("exponent") << "1e3" << false;
    QTest::newRow("hexadecimal") << "0x10" << false;
    QTest::newRow("digit grouping") << "30,000" << false;
    // U+0665 is a decimal digit in Unicode, but only ASCII digits are accepted.
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0665)) << false;
}

void SorvaneScanTest::listmaxRange()
{
    QFETCH(QString, listmax);
    QFETCH(bool, accepted);
    const QString first = file(QStringLiteral("first.txt"), "first@example.com");
    const QString second = file(QStringLiteral("second.txt"), "second@example.com");
    const Result result = run({"--listmax", listmax, first, second});
    if (accepted) {
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QByteArray("first@example.com\nsecond@example.com\n"));
        QCOMPARE(result.err, QFile::encodeName(first) + " + Plus  - Scan Completed\n" + QFile::encodeName(second) +
                                 " + Plus  - Scan Completed\n");
    } else {
        // Refused before anything is scanned.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        // The refusal quotes the argument back as its UTF-8 bytes, including blanks and signs.
        QCOMPARE(result.err, "sorvane-scan: --listmax needs a whole number from 1 to 2147483647, not \"" +
                                 listmax.toUtf8() + "\" (see sorvane-scan --help)\n");
    }
    // Two addresses never exceed an accepted listmax here, and a refused run scans nothing, so no
    // overflow file may appear in either case.
    QCOMPARE(QDir(m_dir->path()).entryList({"File*"}), QStringList());
}

void SorvaneScanTest::fileNameHoldingAStatusSuffixIsRefused()
{
    // Such a name would look like a finished entry and be skipped without being scanned.
    const QString input = file(QStringLiteral("report - Scan Completed.txt"), "user@example.com");
    // Status 2 and an empty output show the file is refused before any scanning, not scanned and
    // then hidden.
    const Result result = run({input});
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QVERIFY2(result.err.contains("cannot scan"), result.err);
}

void SorvaneScanTest::fileNamesThatAreNotUtf8()
{
    // Byte 0xE9 alone (a Latin-1 e acute) is not UTF-8.
    const QByteArray dir = QFile::encodeName(m_dir->path());
    const QByteArray input = dir + "/caf\xe9.txt";
    const QByteArray overflow = dir + "/over\xe9";
    QVERIFY(writeRaw(input, "first@example.com second@example.com"));
    QVERIFY(writeRaw(dir + "/list\xe9.txt", "Typed@Example.com\nbad\n"));
    QVERIFY(::mkdir(overflow.constData(), 0700) == 0);
    // The guard removes the byte-named files by their raw names when the function returns, whether
    // the checks passed or failed.
    const auto removeRawNames = qScopeGuard([&] {
        for (const QByteArray& name : {input, dir + "/list\xe9.txt", overflow + "/File1.txt"})
            std::remove(name.constData());
        std::remove(overflow.constData());
    });

    QProcess process;
    // The test's folder goes in as $1, so only the 0xE9 byte has to be made inside the shell, by
    // printf '\351'.
    const QString script = QStringLiteral("e=$(printf '\\351'); exec \"$0\" --list \"$1/list$e.txt\" --listmax 2 "
                                          "--overflow-dir \"$1/over$e\" \"$1/caf$e.txt\"");
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", script, QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), m_dir->path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // Traced: Typed plus first and second make 3, which is more than listmax 2. The order ignores
    // case, so first and second go to File1.txt and Typed stays on standard output.
    QCOMPARE(process.readAllStandardOutput(), QByteArray("Typed@Example.com\n"));
    QCOMPARE(process.readAllStandardError(), "sorvane-scan: " + dir +
                                                 "/list\xe9.txt:2: not an address, skipped: bad\n" + input +
                                                 " + Plus  - Scan Completed\n");
    QCOMPARE(readRaw(overflow + "/File1.txt"), QByteArray("first@example.com\r\nsecond@example.com\r\n"));
}

void SorvaneScanTest::fileNamesArePrintedAsGiven_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err"); // {dir} stands for the test's folder

    // Byte 0xE9 alone (a Latin-1 e acute) is not UTF-8; decoded, it becomes U+FFFD, whose UTF-8
    // bytes are EF BF BD. The fixtures: a.txt, caf\xe9.txt, ./proc/self/fd/3 to 9, and a file
    // named like the decoding of the missing miss\xe9.txt.
    const QByteArrayList procNames = {"./proc/self/fd/3", "./proc/self/fd/4", "./proc/self/fd/5", "./proc/self/fd/6",
                                      "./proc/self/fd/7", "./proc/self/fd/8", "./proc/self/fd/9"};
    // Seven status lines, one for each proc/self/fd file, in argument order.
    QByteArray procEntries;
    for (const QByteArray& name : procNames)
        procEntries += name + " + Plus  - Scan Completed\n";

    QTest::newRow("missing, not UTF-8") << QByteArrayList{"miss\xe9.txt"} << 1 << QByteArray()
                                        << QByteArray("miss\xe9.txt + Plus  - Access Denied\n");
    // A missing file given to --remove is reported with "- Minus -" and gives status 1, while the
    // earlier additions stay in the list.
    QTest::newRow("missing remove-file, not UTF-8")
        << QByteArrayList{"a.txt", "--remove", "miss\xe9.txt"} << 1 << QByteArray("aaa@example.com\nbbb@example.com\n")
        << QByteArray("a.txt + Plus  - Scan Completed\nmiss\xe9.txt - Minus - Access Denied\n");
    QTest::newRow("remove-file after = , not UTF-8")
        << QByteArrayList{"a.txt", "--remove=caf\xe9.txt"} << 0 << QByteArray("bbb@example.com\n")
        << QByteArray("a.txt + Plus  - Scan Completed\ncaf\xe9.txt - Minus - Scan Completed\n");
    // These relative names only look like /proc paths. They are ordinary fixture files in the
    // test's folder, and all seven hold one address, which the list keeps once.
    QTest::newRow("names holding /proc/self/fd/N after one that is not UTF-8")
        << QByteArrayList{"caf\xe9.txt"} + procNames << 0 << QByteArray("aaa@example.com\nproc@example.com\n")
        << "caf\xe9.txt + Plus  - Scan Completed\n" + procEntries;
    // a.txt alone gives 2 addresses, more than listmax 1, so the write fails after a.txt. Every
    // later name is reported as not scanned, byte for byte.
    QTest::newRow("files not reached after a failed overflow write")
        << QByteArrayList{"--listmax", "1",           "--overflow-dir", "none\xe9",
                          "a.txt",     "caf\xe9.txt", "miss\xe9.txt",   "./proc/self/fd/3"}
        << 3 << QByteArray("aaa@example.com\nbbb@example.com\n")
        << QByteArray("a.txt + Plus  - Scan Completed\n"
                      "Cannot create file {dir}/none\xe9/File1.txt\n"
                      "sorvane-scan: not scanned: caf\xe9.txt + Plus \n"
                      "sorvane-scan: not scanned: miss\xe9.txt + Plus \n"
                      "sorvane-scan: not scanned: ./proc/self/fd/3 + Plus \n");
    // The "./" and the closing slash are kept as given, and no second slash is added before
    // File1.txt.
    QTest::newRow("failed overflow write, the folder given with . and a closing slash")
        << QByteArrayList{"--listmax=1", "--overflow-dir=./none\xe9/", "a.txt"} << 3
        << QByteArray("aaa@example.com\nbbb@example.com\n")
        << QByteArray("a.txt + Plus  - Scan Completed\nCannot create file {dir}/./none\xe9/File1.txt\n");
    // The reason is the system's text for the failed open, after the name as given.
    QTest::newRow("missing start list after =, not UTF-8")
        << QByteArrayList{"--list=miss\xe9.txt", "a.txt"} << 2 << QByteArray()
        << QByteArray("sorvane-scan: cannot read the address list \"miss\xe9.txt\": No such file or directory\n");
    // The first line of the list keeps its capital A. The second line is rejected and shown with
    // its raw byte. "--" makes the proc name a file.
    QTest::newRow("start list, not UTF-8")
        << QByteArrayList{"--list", "caf\xe9.txt", "--", "./proc/self/fd/3"} << 0
        << QByteArray("Aaa@example.com\nproc@example.com\n")
        << QByteArray("sorvane-scan: caf\xe9.txt:2: not an address, skipped: no address\xe9\n"
                      "./proc/self/fd/3 + Plus  - Scan Completed\n");
    QTest::newRow("usage error quoting an argument that is not UTF-8")
        << QByteArrayList{"a.txt", "--caf\xe9"} << 2 << QByteArray()
        << QByteArray("sorvane-scan: unknown option \"--caf\xe9\" (see sorvane-scan --help)\n");
    // Decoded, "*\xe9*" would be "*\ufffd*" and match miss\xef\xbf\xbd.txt instead of caf\xe9.txt.
    QTest::newRow("walk including by a pattern that is not UTF-8")
        << QByteArrayList{"-r", "--include", "*\xe9*", "."} << 0 << QByteArray("aaa@example.com\n")
        << QByteArray("./caf\xe9.txt + Plus  - Scan Completed\n");
    QTest::newRow("walk excluding by a pattern that is not UTF-8")
        << QByteArrayList{"-r", "--include=*.txt", "--exclude=*\xe9*", "."} << 0
        << QByteArray("aaa@example.com\nbbb@example.com\nwrong@example.com\n")
        << QByteArray("./a.txt + Plus  - Scan Completed\n./miss\xef\xbf\xbd.txt + Plus  - Scan Completed\n");
}

void SorvaneScanTest::fileNamesArePrintedAsGiven()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const QByteArray dir = QFile::encodeName(m_dir->path());
    file(QStringLiteral("a.txt"), "aaa@example.com bbb@example.com");
    QVERIFY(writeRaw(dir + "/caf\xe9.txt", "Aaa@example.com\nno address\xe9\n"));
    QVERIFY(writeRaw(dir + "/miss\xef\xbf\xbd.txt", "wrong@example.com"));
    // Seven files, proc/self/fd/3 to proc/self/fd/9, each holding the same address.
    for (char n = '3'; n <= '9'; ++n)
        file(QStringLiteral("proc/self/fd/") + QLatin1Char(n), "proc@example.com");
    const auto removeRawNames = qScopeGuard([&] {
        for (const QByteArray& name : {dir + "/caf\xe9.txt", dir + "/miss\xef\xbf\xbd.txt"})
            std::remove(name.constData());
    });

    const Result result = runWithBytes(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, out);
    // replace changes err in place, putting the folder's encoded bytes where {dir} stands.
    QCOMPARE(result.err, err.replace("{dir}", dir));
}

void SorvaneScanTest::failedStandardOutputIsNotSuccess()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const QString input = file(QStringLiteral("in.txt"), "user@example.com");
    QProcess process;
    // Every write to /dev/full fails with no space left. Status 4 shows the run does not report
    // success when the list cannot be written.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), {input});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 4);
    QVERIFY(process.readAllStandardError().contains("cannot write the address list"));
}

void SorvaneScanTest::largeListIsPrintedWhole()
{
    // More than the output buffer holds, so that it is written out in several pieces.
    QByteArrayList addresses;
    // 26 × 26 × 26 × 4 = 70304 addresses of 40 characters each, about 2.9 MB with newlines.
    for (int i = 0; i < 26 * 26 * 26 * 4; ++i) {
        // The four letters are the digits of i in a mixed base (26, 26, 26, 4), so the prefixes
        // rise with i. That makes the addresses list already sorted, and it serves as the expected
        // output.
        const char prefix[] = {static_cast<char>('a' + i / (26 * 26 * 4)), static_cast<char>('a' + i / (26 * 4) % 26),
                               static_cast<char>('a' + i / 4 % 26), static_cast<char>('a' + i % 4)};
        addresses.append(QByteArray(prefix, 4) + "@some-longer-domain-name.example.com");
    }
    QByteArray expected;
    QByteArray text;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        expected += addresses.at(i) + '\n';
        // The text holds the addresses in reverse order, so the output matches only if the scanner
        // sorts the whole list.
        text += addresses.at(addresses.size() - 1 - i) + ' ';
    }
    const Result result = run({file(QStringLiteral("in.txt"), text)});
    QCOMPARE(result.exitCode, 0);
    // Comparing sizes first shows a short or partial write without printing the multi-megabyte
    // difference.
    QCOMPARE(result.out.size(), expected.size());
    QVERIFY(result.out == expected);
}

void SorvaneScanTest::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("start");

    QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: sorvane-scan [--numbers]");
    // -h after a file name still prints help and exits 0, and the file is not scanned: standard
    // error stays empty.
    QTest::newRow("-h after a file") << QStringList{"in.txt", "-h"} << QByteArray("Usage: sorvane-scan");
    QTest::newRow("--version") << QStringList{"--version"}
                               << QByteArray("sorvane-scan (Email Sorvane Pro) " SORVANE_VERSION "\n");
}

void SorvaneScanTest::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, start);
    file(QStringLiteral("in.txt"), "user@example.com");
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith(start), result.out);
    QCOMPARE(result.err, QByteArray());
}

void SorvaneScanTest::helpNamesEveryOption()
{
    const Result result = run({"--help"});
    QCOMPARE(result.exitCode, 0);
    // Each option must be named in the help text, with its value form where it takes one.
    for (const char* option : {"--remove", "--numbers", "-r, --recursive", "--include GLOB", "--exclude GLOB",
                               "--stats", "--deep", "--list", "--listmax", "--overflow-dir", "--help", "--version"})
        QVERIFY2(result.out.contains(option), option);
}

void SorvaneScanTest::makeTree() const
{
    file(QStringLiteral("tree/b.txt"), "bob@example.com");
    file(QStringLiteral("tree/a/x.txt"), "xavier@example.com");
    file(QStringLiteral("tree/a.log"), "log@example.com");
    QVERIFY(QDir().mkpath(path(QStringLiteral("tree/c"))));
    // The link target "a" is relative to the link, so tree/link points at tree/a. The walks below
    // must not enter it.
    QVERIFY(QFile::link(QStringLiteral("a"), path(QStringLiteral("tree/link"))));
    file(QStringLiteral("rm/r.txt"), "bob@example.com");
    // An empty file still gets a status line when a walk removes by it.
    file(QStringLiteral("rm/keep.log"), "");
}

void SorvaneScanTest::recursive_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");

    const QByteArray tree = "tree/a/x.txt + Plus  - Scan Completed\ntree/a.log + Plus  - Scan Completed\n"
                            "tree/b.txt + Plus  - Scan Completed\n";
    const QByteArray removals = "rm/keep.log - Minus - Scan Completed\nrm/r.txt - Minus - Scan Completed\n";
    const QByteArray all = "bob@example.com\nlog@example.com\nxavier@example.com\n";
    QTest::newRow("files below, names in order, the link not followed")
        << QStringList{"-r", "tree"} << tree << all << 0;
    QTest::newRow("without -r a folder is denied")
        << QStringList{"tree"} << QByteArray("tree + Plus  - Access Denied\n") << QByteArray() << 1;
    QTest::newRow("--recursive given last") << QStringList{"tree", "--recursive"} << tree << all << 0;
    // rm/r.txt holds bob, so removing it after the tree takes bob out. With no filter, the empty
    // keep.log is walked as well.
    QTest::newRow("a folder after --remove") << QStringList{"-r", "tree", "--remove", "rm"} << tree + removals
                                             << QByteArray("log@example.com\nxavier@example.com\n") << 0;
    QTest::newRow("a removal folder before the folder")
        << QStringList{"-r", "--remove=rm", "tree"} << removals + tree << all << 0;
    // The include pattern also limits the removal walk, so keep.log gets no line.
    QTest::newRow("--include, for removals too")
        << QStringList{"-r", "--include", "*.txt", "tree", "--remove", "rm"}
        << QByteArray("tree/a/x.txt + Plus  - Scan Completed\ntree/b.txt + Plus  - Scan Completed\n"
                      "rm/r.txt - Minus - Scan Completed\n")
        << QByteArray("xavier@example.com\n") << 0;
    // An exclude pattern matches folder names too: "a" drops tree/a and everything in it.
    QTest::newRow("--exclude a folder and files")
        << QStringList{"-r", "--exclude=a", "--exclude", "*.log", "tree"}
        << QByteArray("tree/b.txt + Plus  - Scan Completed\n") << QByteArray("bob@example.com\n") << 0;
    // Patterns apply only to names found by walking. A file named on the command line is scanned
    // even when it does not match.
    QTest::newRow("a file named on the command line is not filtered")
        << QStringList{"-r", "--include", "*.txt", "tree/a.log"} << QByteArray("tree/a.log + Plus  - Scan Completed\n")
        << QByteArray("log@example.com\n") << 0;
    QTest::newRow("a trailing slash is not doubled")
        << QStringList{"-r", "tree/a/"} << QByteArray("tree/a/x.txt + Plus  - Scan Completed\n")
        << QByteArray("xavier@example.com\n") << 0;
    QTest::newRow("a missing name stays denied")
        << QStringList{"-r", "missing"} << QByteArray("missing + Plus  - Access Denied\n") << QByteArray() << 1;
    // An empty folder produces no status line and counts as success, with status 0.
    QTest::newRow("an empty folder gives no entry") << QStringList{"-r", "tree/c"} << QByteArray() << QByteArray() << 0;
}

void SorvaneScanTest::recursive()
{
    QFETCH(QStringList, arguments);
    makeTree();
    const Result result = run(arguments);
    QTEST(result.err, "err");
    QTEST(result.out, "out");
    QTEST(result.exitCode, "exitCode");
}

void SorvaneScanTest::unreadableFolderBelowIsDeniedAndTheWalkGoesOn()
{
    // The super-user reads every folder, so sorvane-scan runs as the user nobody. The scan opens
    // files for reading and writing, so the files are writable by everybody.
    const QString open = file(QStringLiteral("tree/open.txt"), "open@example.com");
    const QString later = file(QStringLiteral("tree/z.txt"), "later@example.com");
    const QString closed = path(QStringLiteral("tree/closed"));
    file(QStringLiteral("tree/closed/hidden.txt"), "hidden@example.com");
    const QFile::Permissions everybody = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                         QFile::ReadOther | QFile::WriteOther;
    QVERIFY(QFile::setPermissions(open, everybody) && QFile::setPermissions(later, everybody));
    // QTemporaryDir creates its folder for its owner only. 0755 lets the user nobody reach tree/,
    // while closed/ at mode 0 stays out of reach.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0) == 0);
    // Mode 0 is restored to 0755 when the function returns, so the folder and its file can be
    // removed with the test folder.
    const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(closed).constData(), 0755); });

    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.setChildProcessModifier([] {
        // Only a root run changes user. It drops supplementary groups and sets the group before
        // the user, because after setuid the process can no longer change its group. Any failure
        // exits with 77.
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
    });
    process.start(QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), {"-r", "tree"});
    QVERIFY(process.waitForFinished(60000));
    if (process.exitCode() == 77)
        QSKIP("cannot run as another user here");
    // closed sorts before open.txt and z.txt, so its denial comes first. The walk carries on past
    // it and ends with status 1.
    QCOMPARE(process.readAllStandardError(), QByteArray("tree/closed + Plus  - Access Denied\n"
                                                        "tree/open.txt + Plus  - Scan Completed\n"
                                                        "tree/z.txt + Plus  - Scan Completed\n"));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("later@example.com\nopen@example.com\n"));
    QCOMPARE(process.exitCode(), 1);
}

void SorvaneScanTest::walkedNameHoldingAStatusTextIsReported()
{
    // The scan run would drop such an entry unseen; it is named and the exit status says so.
    file(QStringLiteral("tree/report - Scan Completed.txt"), "hidden@example.com");
    file(QStringLiteral("tree/z.txt"), "seen@example.com");
    const Result result = run({"-r", "tree"});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray("seen@example.com\n"));
    // The entry is named with the reason, gives status 1 instead of the refusal status 2, and the
    // rest of the walk is still scanned.
    QCOMPARE(result.err, QByteArray("sorvane-scan: cannot scan \"tree/report - Scan Completed.txt\": its name holds "
                                    "\" - Scan Completed\" or \" - Access Denied\"\n"
                                    "tree/z.txt + Plus  - Scan Completed\n"));
}

void SorvaneScanTest::walkedNamesThatAreNotUtf8()
{
    // A folder named by bytes that are not UTF-8, holding such a file and a subfolder.
    const QByteArray dir = QFile::encodeName(m_dir->path());
    const QByteArray folder = dir + "/r\xe9";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0 && ::mkdir((folder + "/s\xff").constData(), 0700) == 0);
    QVERIFY(writeRaw(folder + "/f\xe9.txt", "latin@example.com"));
    QVERIFY(writeRaw(folder + "/s\xff/g.txt", "inner@example.com"));
    const auto removeRawNames = qScopeGuard([&] {
        // The innermost names come first, because std::remove deletes a folder only when it is
        // empty.
        for (const QByteArray& name : {folder + "/s\xff/g.txt", folder + "/s\xff", folder + "/f\xe9.txt", folder})
            std::remove(name.constData());
    });

    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {"-c", QStringLiteral("exec \"$0\" -r \"$1/r$(printf '\\351')\""),
                                              QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), m_dir->path()});
    QVERIFY(process.waitForFinished(60000));
    // f\xe9.txt comes before the s\xff folder in byte order, and both paths are printed with their
    // raw bytes.
    QCOMPARE(process.readAllStandardError(),
             folder + "/f\xe9.txt + Plus  - Scan Completed\n" + folder + "/s\xff/g.txt + Plus  - Scan Completed\n");
    QCOMPARE(process.readAllStandardOutput(), QByteArray("inner@example.com\nlatin@example.com\n"));
    QCOMPARE(process.exitCode(), 0);
}

void SorvaneScanTest::stats_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("counts"); // the line up to its time figures
    QTest::addColumn<int>("exitCode");

    // Traced: the tree's three files hold 15, 18 and 15 bytes, and rm holds 15 and 0, so 5 files
    // make 63 bytes. r.txt removes bob, leaving 2 addresses.
    QTest::newRow("a walk with removals") << QStringList{"--stats", "-r", "tree", "--remove", "rm"}
                                          << QByteArray("scanned=5 denied=0 bytes=63 found=3 removed=1 list=2") << 0;
    QTest::newRow("a denied file") << QStringList{"missing", "tree/b.txt", "--stats"}
                                   << QByteArray("scanned=1 denied=1 bytes=15 found=1 removed=0 list=1") << 1;
    // b.txt counts once for each scan, and twice.txt holds one address spelled two ways, so found
    // is 1 + 1 + 1 = 3. The bytes are 15 + 15 + 31 = 61.
    QTest::newRow("found counts each file's distinct addresses")
        << QStringList{"--stats", "tree/b.txt", "tree/b.txt", "twice.txt"}
        << QByteArray("scanned=3 denied=0 bytes=61 found=3 removed=0 list=1") << 0;
    // No file is scanned for adding, yet list.txt's bob is removed, leaving Typed. So removed
    // counts entries taken out of the list, not addresses found in the removal files.
    QTest::newRow("removals from the start list")
        << QStringList{"--stats", "-r", "--list", "list.txt", "--remove", "rm"}
        << QByteArray("scanned=2 denied=0 bytes=15 found=0 removed=1 list=1") << 0;
    QTest::newRow("nothing to scan") << QStringList{"--stats"}
                                     << QByteArray("scanned=0 denied=0 bytes=0 found=0 removed=0 list=0") << 0;
}

void SorvaneScanTest::stats()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, counts);
    makeTree();
    file(QStringLiteral("twice.txt"), "Bob@example.com bob@example.com");
    file(QStringLiteral("list.txt"), "bob@example.com\nTyped@Example.com\n");
    const Result result = run(arguments);
    QTEST(result.exitCode, "exitCode");
    const QByteArrayList lines = result.err.split('\n');
    QCOMPARE(lines.last(), QByteArray());
    // The stats line is the last line. Splitting on '\n' leaves an empty final piece, so the line
    // sits at size − 2.
    const QByteArray line = lines.at(lines.size() - 2);
    // Only the counts are compared exactly. The time figures change from run to run, so only their
    // form is checked: three decimals for seconds and one for mb_per_s.
    const QRegularExpression form(
        QStringLiteral("^sorvane-scan: stats: (.*) seconds=\\d+\\.\\d{3} mb_per_s=\\d+\\.\\d$"));
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(line));
    QVERIFY2(match.hasMatch(), line);
    QCOMPARE(match.captured(1).toUtf8(), counts);
    QCOMPARE(result.err.count("stats:"), 1);
}

// Expands to a main() with a QCoreApplication that runs the private slots in their declared order.
// The definitions below it are members declared in the class, so their place after it does not
// matter.
QTEST_GUILESS_MAIN(SorvaneScanTest)
void SorvaneScanTest::deepScan_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray entries = "a.txt + Plus  - Scan Completed\nb.txt + Plus  - Scan Completed\n";
    QTest::newRow("decoded addresses join the list")
        << QByteArray() << QByteArray("esc@example.com\nnext@example.com\nplain@example.com\n") << entries;
    // SORVANE_DECODE_FAULT makes the decoding worker crash on a.txt. The crash costs one line
    // naming the file and the signal, and the exit status and the list match the row without the
    // fault.
    QTest::newRow("a crash is one line, the run goes on")
        << QByteArray("crash:a.txt") << QByteArray("esc@example.com\nnext@example.com\nplain@example.com\n")
        << "a.txt: decoding failed: the worker crashed (signal 6: Aborted)\n" + entries;
}

void SorvaneScanTest::deepScan()
{
    QFETCH(QByteArray, fault);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    file(QStringLiteral("a.txt"), "plain@example.com esc&#64;example.com");
    file(QStringLiteral("b.txt"), "next&#x40;example.com");
    // QProcess hands the test's environment to the child by default, so the variable reaches the
    // scanner. The guard unsets it so later tests do not see it.
    qputenv("SORVANE_DECODE_FAULT", fault);
    const auto unset = qScopeGuard([] { qunsetenv("SORVANE_DECODE_FAULT"); });
    const Result result = run({"--deep", "a.txt", "b.txt"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
}

void SorvaneScanTest::deepProblemLines_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("the file itself") << QString() << QByteArray("dir/in.zip: read error\n");
    QTest::newRow("a member") << QStringLiteral("word/document.xml")
                              << QByteArray("dir/in.zip: word/document.xml: read error\n");
}

void SorvaneScanTest::deepProblemLines()
{
    QFETCH(QString, member);
    QFETCH(QByteArray, line);
    std::FILE* err = std::tmpfile();
    QVERIFY(err);
    const auto closeErr = qScopeGuard([err] { std::fclose(err); });
    // CliHooks is given a temporary file as its error stream, so the problem line is read back
    // here without starting a process.
    sorvane::cli::CliHooks hooks(err);
    hooks.deepProblem(QStringLiteral("dir/in.zip"), member, QStringLiteral("read error"));
    std::rewind(err);
    char buffer[256] = {};
    // 256 bytes hold either expected line. fread returns how many bytes were actually written.
    const size_t count = std::fread(buffer, 1, sizeof buffer, err);
    QCOMPARE(QByteArray(buffer, static_cast<qsizetype>(count)), line);
}

void SorvaneScanTest::deepScanNeedsTheWorker()
{
    // When the worker is installed in the last folder the scanner searches, the copy would still
    // find it there, so the refusal could not be seen.
    if (QFileInfo(sorvane::decodeWorkerFolders().last() + QStringLiteral("/sorvane-decode")).exists())
        QSKIP("sorvane-decode is installed here");
    const QString alone = path(QStringLiteral("alone/sorvane-scan"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("alone")));
    QVERIFY(QFile::copy(QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), alone));
    const QString input = file(QStringLiteral("in.txt"), "user@example.com");
    for (const bool deep : {false, true}) {
        QProcess process;
        process.start(alone, deep ? QStringList{"--deep", input} : QStringList{input});
        QVERIFY(process.waitForFinished(60000));
        // Without --deep, the copy works without the worker. With --deep, it refuses with status 2
        // before scanning anything.
        QCOMPARE(process.exitCode(), deep ? 2 : 0);
        QCOMPARE(process.readAllStandardOutput(), deep ? QByteArray() : QByteArray("user@example.com\n"));
        if (deep)
            QVERIFY(process.readAllStandardError().startsWith(
                "sorvane-scan: --deep needs the decoding worker sorvane-decode, found in none of: " +
                QFile::encodeName(path(QStringLiteral("alone"))) + ", "));
    }
}

void SorvaneScanTest::deepScanOfANameThatIsNotUtf8()
{
    // sorvane-scan opens such a name through a /proc/self/fd alias; the worker must reach it too.
    const QByteArray input = QFile::encodeName(m_dir->path()) + "/caf\xe9.txt";
    QVERIFY(writeRaw(input, "esc&#64;example.com"));
    const auto removeRawName = qScopeGuard([&] { std::remove(input.constData()); });
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", QStringLiteral("exec \"$0\" --deep \"$1/caf$(printf '\\351').txt\""),
                   QStringLiteral(SORVANE_BIN_DIR "/sorvane-scan"), m_dir->path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("esc@example.com\n"));
    // The status line prints the name with its raw byte, not the /proc/self/fd alias used to open
    // it.
    QCOMPARE(process.readAllStandardError(), input + " + Plus  - Scan Completed\n");
}

#include "tst_sorvanescan.moc"
