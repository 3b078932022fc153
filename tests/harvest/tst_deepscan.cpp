// Deep scan runs with the real decoding worker (and, for the protocol's edge cases, with small
// stand-in workers): what the worker finds joins each file's set, and nothing the worker does
// loses an address or stops the run.
#include "RunFixtures.h"

#include "TestSupport.h"
#include "harvest/DecodeProtocol.h"
#include "harvest/ScanRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::decodeprotocol;
using sorvane::test::contents;
using sorvane::test::kMinus;
using sorvane::test::kPlus;
using sorvane::test::RecordingHooks;
using sorvane::test::writeAll;

namespace {

// The real worker's path, built from SORVANE_BIN_DIR.
const QString kWorker = QStringLiteral(SORVANE_BIN_DIR "/sorvane-decode");

// Files on disk (the worker opens them by name) and a deep run over them.
struct DeepFixture {
    QTemporaryDir dir;
    AddressOrder order{QLocale::c()};
    ScanSettings settings;
    DecodeWorkerOptions worker;
    RecordingHooks hooks;
    QStringList list;

    // Every fixture starts deep, with the capacity check off and the real worker. Tests change
    // settings and worker before calling run.
    DeepFixture()
    {
        settings.deep = true;
        settings.capacityCheck = false;
        worker.program = kWorker;
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the file and lists its path followed by the marker, kPlus by default. Each file's
    // place in list sets the order in which its adds and removes apply.
    void add(const QString& name, const QByteArray& bytes, const QString& marker = kPlus)
    {
        QVERIFY(writeAll(path(name), bytes));
        list << path(name) + marker;
    }
    // The addresses in before go into the master set ahead of the run, so remove-file rows have
    // something to take out. The outcome is kept for the test, and the master's contents are
    // returned.
    QByteArrayList run(const QByteArrayList& before = {})
    {
        ScanRun scan(order, settings, hooks);
        scan.setDecodeWorker(worker);
        for (const QByteArray& address : before)
            scan.master().insert(address);
        // run also marks the entries of list, which the tests read back to look for
        // kScanCompleted.
        outcome = scan.run(list);
        return contents(scan.master());
    }
    // Problems reach the hooks as deepProblem calls; only those calls are returned, in the order
    // they came.
    QStringList problems() const { return hooks.callsStartingWith(QStringLiteral("deepProblem ")); }
    QString problem(const QString& name, const QString& member, const QString& what) const
    {
        // Builds the exact text of one such call: path, member and text separated by a bar with a
        // space on each side. An empty member leaves nothing between two bars.
        return QStringLiteral("deepProblem %1 | %2 | %3").arg(path(name), member, what);
    }

    // Set by run and read after it.
    ScanOutcome outcome;
};

// A stand-in worker that answers whatever it is asked with the same bytes, then reads its input
// to the end.
QString fakeWorker(const QTemporaryDir& dir, const QByteArray& answer)
{
    // The script prints the answer file and then reads its standard input to the end, so whatever
    // the scan sends is taken rather than written to a closed pipe.
    const QString answerFile = dir.filePath(QStringLiteral("answer"));
    const QString script = dir.filePath(QStringLiteral("fake-decode"));
    // chmod 0700 makes the script executable for its owner. Any failure stops the whole test
    // binary through qFatal.
    if (!writeAll(answerFile, answer) ||
        !writeAll(script, "#!/bin/sh\ncat '" + QFile::encodeName(answerFile) + "'\nexec cat >/dev/null\n") ||
        ::chmod(QFile::encodeName(script).constData(), 0700) != 0)
        qFatal("cannot write the stand-in worker");
    return script;
}

QByteArray addressRecord(const QByteArrayList& addresses)
{
    // Each address gets one length byte in front, the layout forEachAddress reads.
    QByteArray payload;
    for (const QByteArray& address : addresses)
        payload += char(address.size()) + address;
    return record(RecordType::Addresses, payload);
}

// A gzip file of the text in stored (uncompressed) deflate blocks, cut after splitAt bytes: the
// raw bytes show the text with a block header in the middle.
QByteArray storedGzip(const QByteArray& text, qsizetype splitAt)
{
    // Bitwise CRC-32 over the text for the gzip trailer, starting from all ones and inverted at
    // the end.
    quint32 crc = 0xffffffffu;
    for (const char c : text) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Writes the low bytes of value, least significant first.
    const auto littleEndian = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
        return out;
    };
    // A stored block is one header byte that is 1 only on the last block, then the length and its
    // ones' complement, two bytes each, then the bytes unchanged.
    const auto block = [&](const QByteArray& data, bool last) {
        return char(last ? 1 : 0) + littleEndian(quint32(data.size()), 2) + littleEndian(~quint32(data.size()), 2) +
               data;
    };
    // The fixed ten-byte header, then the two blocks split at splitAt, then the CRC and the text's
    // size, four bytes each.
    return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10) + block(text.left(splitAt), false) +
           block(text.mid(splitAt), true) + littleEndian(crc, 4) + littleEndian(quint32(text.size()), 4);
}

QByteArray endRecord(char flags)
{
    // An End record whose whole payload is the one flags byte.
    return record(RecordType::End, QByteArrayView(&flags, 1));
}

} // namespace

class TestDeepScan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void decodedAddressesJoinTheFileSet_data();
    void decodedAddressesJoinTheFileSet();
    void workerFailureKeepsEveryAddress_data();
    void workerFailureKeepsEveryAddress();
    void missingWorkerKeepsTheRawScan();
    void decodingLimitsReachTheWorker();
    void workerAnswers_data();
    void workerAnswers();
    void sendingToAGoneWorkerFailsQuietly();
    void fileNamesForTheWorker();
    void rawRunStartsNoWorker();
};

void TestDeepScan::initTestCase()
{
    // Every test needs the built worker, so the run stops at once without it.
    if (!QFileInfo(kWorker).isExecutable())
        QFAIL("build sorvane-decode first");
}

void TestDeepScan::decodedAddressesJoinTheFileSet_data()
{
    QTest::addColumn<bool>("deep");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QStringList>("markers"); // one per file
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("after");

    // plain@ is readable in the raw bytes. esc is written with the &#64; entity, so only a deep
    // run finds it.
    const QByteArray both = "plain@example.com and esc&#64;example.com";
    const QByteArrayList start{"esc@example.com", "keep@example.com", "plain@example.com"};
    // Raw add: only the plain address is found.
    QTest::newRow("add-file, raw") << false << false << QStringList{kPlus} << QByteArrayList{both} << QByteArrayList{}
                                   << QByteArrayList{"plain@example.com"};
    QTest::newRow("add-file, deep") << true << false << QStringList{kPlus} << QByteArrayList{both} << QByteArrayList{}
                                    << QByteArrayList{"esc@example.com", "plain@example.com"};
    QTest::newRow("remove-file, raw") << false << false << QStringList{kMinus} << QByteArrayList{both} << start
                                      << QByteArrayList{"esc@example.com", "keep@example.com"};
    // A deep remove takes out both addresses the file holds and leaves keep@ alone.
    QTest::newRow("remove-file, deep") << true << false << QStringList{kMinus} << QByteArrayList{both} << start
                                       << QByteArrayList{"keep@example.com"};
    // Markers apply in list order. Here f0 removes esc while the set is still empty, then f1 adds
    // it, so it stays. The next row swaps the order, and the set ends empty.
    QTest::newRow("decoded removal above the add-file leaves it")
        << true << false << QStringList{kMinus, kPlus} << QByteArrayList{"esc&#x40;example.com", "esc@example.com"}
        << QByteArrayList{} << QByteArrayList{"esc@example.com"};
    QTest::newRow("decoded removal below the add-file takes it out")
        << true << false << QStringList{kPlus, kMinus} << QByteArrayList{"esc@example.com", "esc&#x40;example.com"}
        << QByteArrayList{} << QByteArrayList{};
    // With numbers off, the digit in user1 splits it from the rest, and what remains after
    // decoding is not accepted as an address.
    QTest::newRow("numbers off: a digit is a separator")
        << true << false << QStringList{kPlus} << QByteArrayList{"user1&#64;example.com"} << QByteArrayList{}
        << QByteArrayList{};
    QTest::newRow("numbers on") << true << true << QStringList{kPlus} << QByteArrayList{"user1&#64;example.com"}
                                << QByteArrayList{} << QByteArrayList{"user1@example.com"};
    // 36 bytes is the 18 UTF-16 units of the string without its terminator. Zero bytes sit between
    // the letters in the raw bytes, so only decoding finds the address.
    QTest::newRow("UTF-16 text") << true << false << QStringList{kPlus}
                                 << QByteArrayList{QByteArray("\xff\xfe", 2) +
                                                   QByteArray::fromRawData(
                                                       reinterpret_cast<const char*>(u" wide@example.com "), 36)}
                                 << QByteArrayList{} << QByteArrayList{"wide@example.com"};
    const QByteArray rtf = "{\\rtf1\\ansi {\\b jane.d}oe@example.org}";
    QTest::newRow("RTF, raw") << false << false << QStringList{kPlus} << QByteArrayList{rtf} << QByteArrayList{}
                              << QByteArrayList{"oe@example.org"};
    QTest::newRow("RTF, deep: the text read replaces the raw fragment")
        << true << false << QStringList{kPlus} << QByteArrayList{rtf} << QByteArrayList{}
        << QByteArrayList{"jane.doe@example.org"};
    QTest::newRow("RTF remove-file, deep: the fragment is not removed")
        << true << false << QStringList{kMinus} << QByteArrayList{rtf}
        << QByteArrayList{"jane.doe@example.org", "oe@example.org"} << QByteArrayList{"oe@example.org"};
    // With splitAt 14 the first block ends after "log: split@exa". The raw bytes therefore hold a
    // block header inside the address, and the raw row finds nothing.
    const QByteArray gzip = storedGzip("log: split@example.com\n", 14);
    QTest::newRow("gzip, raw") << false << false << QStringList{kPlus} << QByteArrayList{gzip} << QByteArrayList{}
                               << QByteArrayList{};
    QTest::newRow("gzip, deep: the text inside") << true << false << QStringList{kPlus} << QByteArrayList{gzip}
                                                 << QByteArrayList{} << QByteArrayList{"split@example.com"};
    // Three files, each with one escaped address, all decoded in the same run.
    QTest::newRow("many files, one worker")
        << true << false << QStringList{kPlus, kPlus, kPlus}
        << QByteArrayList{"a&#64;example.com", "b&#64;example.com", "c&#64;example.com"} << QByteArrayList{}
        << QByteArrayList{"a@example.com", "b@example.com", "c@example.com"};
}

void TestDeepScan::decodedAddressesJoinTheFileSet()
{
    QFETCH(bool, deep);
    QFETCH(bool, numbers);
    QFETCH(QStringList, markers);
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);

    DeepFixture fixture;
    fixture.settings.deep = deep;
    fixture.settings.numbers = numbers;
    // Files are named f0.txt, f1.txt and so on, each with the marker at the same index.
    for (qsizetype i = 0; i < files.size(); ++i)
        fixture.add(QStringLiteral("f%1.txt").arg(i), files[i], markers[i]);
    QCOMPARE(fixture.run(before), after);
    QVERIFY(fixture.outcome.completed);
    QCOMPARE(fixture.problems(), QStringList());
    // Every entry, whether add or remove, must end marked as completed.
    for (const QString& entry : fixture.list)
        QVERIFY2(entry.endsWith(kScanCompleted), qPrintable(entry));
}

void TestDeepScan::workerFailureKeepsEveryAddress_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<QString>("what");

    // The first file holds one raw address and one the worker decodes and sends before it fails.
    const QByteArrayList added{"decfirst@example.com", "decsecond@example.com", "rawfirst@example.com"};
    // The expected text when the worker dies from signal 6.
    const QString crashed = QStringLiteral("decoding failed: the worker crashed (signal 6: Aborted)");
    QTest::newRow("crash") << QByteArray("crash") << kPlus << added << crashed;
    QTest::newRow("time limit") << QByteArray("hang") << kPlus << added
                                << QStringLiteral("decoding failed: no result within 0.5 s, the worker was stopped");
    QTest::newRow("memory limit") << QByteArray("memory") << kPlus << added
                                  << QStringLiteral("decoding failed: the worker needed more than 256 MiB of memory");
    QTest::newRow("bytes that are no record") << QByteArray("garbage") << kPlus << added
                                              << QStringLiteral("decoding failed: the worker sent a broken record");
    QTest::newRow("crash on a remove-file")
        << QByteArray("crash") << kMinus << QByteArrayList{"decsecond@example.com", "other@example.com"} << crashed;
}

void TestDeepScan::workerFailureKeepsEveryAddress()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, marker);
    QFETCH(QByteArrayList, after);
    QFETCH(QString, what);
    if (fault == "memory" && !WorkerProcess::memoryLimitSupported())
        QSKIP("this build's sanitizer runtime cannot run under an address-space limit");

    DeepFixture fixture;
    // Only the hanging worker is to meet the time limit, however busy the machine.
    fixture.worker.timeLimitMs = fault == "hang" ? 500 : 60'000;
    // No extra time per MiB, so the hanging worker's limit stays at the 0.5 s its message names.
    fixture.worker.timePerMiBMs = 0;
    // 256 << 20 is 268,435,456 bytes, the 256 MiB the expected message names.
    fixture.worker.memoryLimit = qint64(256) << 20;
    fixture.add(QStringLiteral("first.txt"), "rawfirst@example.com decfirst&#64;example.com", marker);
    fixture.add(QStringLiteral("second.txt"), "decsecond&#64;example.com");
    // The worker process inherits this variable, which names a fault and the file it is for, as in
    // crash:first.txt.
    qputenv("SORVANE_DECODE_FAULT", "" + fault + ":first.txt");
    // The guard clears the variable however the test exits, so later tests do not inherit it.
    const auto unset = qScopeGuard([] { qunsetenv("SORVANE_DECODE_FAULT"); });

    // For the remove row: first.txt takes out rawfirst and decfirst, which the worker sent before
    // failing, and second.txt adds decsecond. That leaves decsecond and other.
    const QByteArrayList before{"decfirst@example.com", "other@example.com", "rawfirst@example.com"};
    // Add rows start empty and end with all three addresses, second.txt's included. This shows
    // decoding goes on after the first file's failure.
    QCOMPARE(fixture.run(marker == kMinus ? before : QByteArrayList{}), after);
    QVERIFY(fixture.outcome.completed);
    QCOMPARE(fixture.list, QStringList({fixture.path("first.txt") + marker + kScanCompleted,
                                        fixture.path("second.txt") + kPlus + kScanCompleted}));
    // Exactly one problem is expected, for first.txt, with an empty member.
    QCOMPARE(fixture.problems(), QStringList{fixture.problem(QStringLiteral("first.txt"), {}, what)});
}

void TestDeepScan::missingWorkerKeepsTheRawScan()
{
    DeepFixture fixture;
    // A program name that does not exist inside the temporary directory.
    fixture.worker.program = fixture.path(QStringLiteral("no-such-worker"));
    fixture.add(QStringLiteral("a.txt"), "raw@example.com esc&#64;example.com");
    fixture.add(QStringLiteral("b.txt"), "other@example.com");
    // The raw addresses of both files are kept; the escaped one in a.txt is lost without a worker.
    QCOMPARE(fixture.run(), QByteArrayList({"other@example.com", "raw@example.com"}));
    const QString what = QStringLiteral("decoding failed: cannot run the worker ") + fixture.worker.program;
    // The start failure is reported once for each file, not once for the run.
    QCOMPARE(fixture.problems(), QStringList({fixture.problem(QStringLiteral("a.txt"), {}, what),
                                              fixture.problem(QStringLiteral("b.txt"), {}, what)}));
    QVERIFY(fixture.list.last().endsWith(kScanCompleted));
}

void TestDeepScan::decodingLimitsReachTheWorker()
{
    DeepFixture fixture;
    fixture.worker.maxDecodedBytes = 5000;
    // Both addresses are escaped, so only decoding finds them. The second lies past 20,000 spaces,
    // beyond the 5000-byte limit.
    fixture.add(QStringLiteral("big.txt"), "early&#64;example.com " + QByteArray(20000, ' ') + "late&#64;example.com");
    // What was decoded before the limit is kept.
    QCOMPARE(fixture.run(), QByteArrayList{"early@example.com"});
    const QStringList problems = fixture.problems();
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].startsWith(fixture.problem(QStringLiteral("big.txt"), {}, QStringLiteral("decodes to more"))),
             qPrintable(problems[0]));
}

void TestDeepScan::workerAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<QStringList>("problems"); // member | what

    const QByteArray ready = record(RecordType::Ready, encodeReady());
    const QByteArrayList raw{"dnils@example.com"};
    const QString broken = QStringLiteral(" | decoding failed: the worker sent a broken record");
    // End flags 0 add the worker's addresses to the raw scan's; kReplaceRawScan in the next row
    // drops the raw ones.
    QTest::newRow("addresses join the raw scan's")
        << ready + addressRecord({"nils@example.com"}) + endRecord(0)
        << QByteArrayList{"dnils@example.com", "nils@example.com"} << QStringList{};
    QTest::newRow("addresses replace the raw scan's")
        << ready + addressRecord({"nils@example.com"}) + endRecord(kReplaceRawScan)
        << QByteArrayList{"nils@example.com"} << QStringList{};
    // Line breaks in the member and the text come out as U+FFFD, so each problem stays on one
    // line.
    QTest::newRow("a problem, one line whatever the member's name")
        << ready +
               record(RecordType::Problem, encodeProblem(QStringLiteral("a\nb.zip"), QStringLiteral("cut\rshort"))) +
               endRecord(0)
        << raw << QStringList{QStringLiteral("a\uFFFDb.zip | cut\uFFFDshort")};
    // nils@ arrives before the capitals and is kept along with the raw address. The capitals still
    // make the answer broken.
    QTest::newRow("an address in capitals is refused")
        << ready + addressRecord({"nils@example.com", "NILS@EXAMPLE.COM"}) + endRecord(0)
        << QByteArrayList{"dnils@example.com", "nils@example.com"} << QStringList{broken};
    // Although the End asks to replace the raw scan, the broken answer leaves the raw address in
    // place.
    QTest::newRow("an address the recognizer would not accept is refused")
        << ready + addressRecord({"@example.com"}) + endRecord(kReplaceRawScan) << raw << QStringList{broken};
    QTest::newRow("a digit with the numbers switch off is refused")
        << ready + addressRecord({"n1@example.com"}) + endRecord(0) << raw << QStringList{broken};
    // The length byte 0x30 promises 48 bytes where only five follow.
    QTest::newRow("an address length running past the record")
        << ready + record(RecordType::Addresses, "\x30short") + endRecord(0) << raw << QStringList{broken};
    QTest::newRow("unknown end flags") << ready + endRecord(2) << raw << QStringList{broken};
    // A Ready payload other than encodeReady's must be refused.
    QTest::newRow("another protocol version")
        << record(RecordType::Ready, QByteArray("\x02\0\0\0", 4)) + endRecord(0) << raw << QStringList{broken};
    QTest::newRow("no Ready first") << addressRecord({"nils@example.com"}) + endRecord(0) << raw << QStringList{broken};
    // A header whose length exceeds any allowed record; the stream is refused without waiting for
    // the rest.
    QTest::newRow("a record longer than any may be")
        << ready + QByteArray("A\xff\xff\xff\x7f", 5) << raw << QStringList{broken};
    // With no End record, the addresses already sent are kept and the worker's exit is reported.
    QTest::newRow("output closed before the end")
        << ready + addressRecord({"nils@example.com"}) << QByteArrayList{"dnils@example.com", "nils@example.com"}
        << QStringList{QStringLiteral(" | decoding failed: the worker ended (exit status 0)")};
}

void TestDeepScan::workerAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArrayList, after);
    QFETCH(QStringList, problems);

    DeepFixture fixture;
    fixture.worker.program = fakeWorker(fixture.dir, answer);
    fixture.add(QStringLiteral("mail.eml"), "title=3Dnils@example.com");
    // For this row the script is rewritten so it no longer reads its input and exits once the
    // answer is printed.
    if (QTest::currentDataTag() == QLatin1String("output closed before the end"))
        QVERIFY(
            writeAll(fixture.worker.program, "#!/bin/sh\ncat '" + QFile::encodeName(fixture.path("answer")) + "'\n"));
    QCOMPARE(fixture.run(), after);
    QStringList expected;
    for (const QString& problem : problems)
        expected << QStringLiteral("deepProblem ") + fixture.path(QStringLiteral("mail.eml")) + QStringLiteral(" | ") +
                        problem;
    QCOMPARE(fixture.problems(), expected);
    QVERIFY(fixture.list.first().endsWith(kScanCompleted));
}

void TestDeepScan::sendingToAGoneWorkerFailsQuietly()
{
    // A worker that closes its end and lives on: writing to it must fail, not raise SIGPIPE.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("closing-worker"));
    // The script closes its standard input and output, then sleeps for 30 s, staying alive.
    QVERIFY(writeAll(script, "#!/bin/sh\nexec 0<&- 1>&-\nexec sleep 30\n"));
    QVERIFY(::chmod(QFile::encodeName(script).constData(), 0700) == 0);
    WorkerProcess worker;
    QVERIFY(worker.start(QFile::encodeName(script), 0));
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Polls until the worker's output reports Closed, giving up after 10 s, with waits of 100 ms
    // between polls.
    while (worker.receive(received) != WorkerProcess::Received::Closed && clock.elapsed() < 10'000)
        worker.waitForData(100);
    // send returns false instead of the test process being killed by SIGPIPE.
    QVERIFY(!worker.send(QByteArray(4096, 'x')));
    // A failed send does not end the worker; it is still sleeping.
    QVERIFY(worker.running());
    // kill returns the wait status, which must show the worker ended by SIGKILL.
    const int status = worker.kill();
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QVERIFY(!worker.running());
}

void TestDeepScan::fileNamesForTheWorker()
{
    QCOMPARE(workerFileName(QStringLiteral("/tmp/a b.txt")), QByteArray("/tmp/a b.txt"));
    // /proc/self would name the worker's own process, so it is rewritten with this process's pid.
    QCOMPARE(workerFileName(QStringLiteral("/proc/self/fd/7")), "/proc/" + QByteArray::number(::getpid()) + "/fd/7");
    // A relative name is made absolute against this process's current directory.
    QCOMPARE(workerFileName(QStringLiteral("rel/a.txt")), QFile::encodeName(QDir::currentPath()) + "/rel/a.txt");
}

void TestDeepScan::rawRunStartsNoWorker()
{
    DeepFixture fixture;
    fixture.settings.deep = false;
    // The script touches this file when run, so the file's absence after the scan shows no worker
    // started.
    const QByteArray started = QFile::encodeName(fixture.path(QStringLiteral("started")));
    fixture.worker.program = fixture.path(QStringLiteral("worker"));
    QVERIFY(writeAll(fixture.worker.program, "#!/bin/sh\ntouch '" + started + "'\n"));
    QVERIFY(::chmod(QFile::encodeName(fixture.worker.program).constData(), 0700) == 0);
    fixture.add(QStringLiteral("a.txt"), "raw@example.com esc&#64;example.com");
    // Only the raw address is found, and no problem is reported.
    QCOMPARE(fixture.run(), QByteArrayList{"raw@example.com"});
    QCOMPARE(fixture.problems(), QStringList());
    QVERIFY(!QFile::exists(QFile::decodeName(started)));
}

QTEST_GUILESS_MAIN(TestDeepScan)
#include "tst_deepscan.moc"
