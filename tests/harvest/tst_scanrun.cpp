/*
 * Tests whole scan runs over a list of entries, each marked by its suffix as an add-file or a
 * remove-file. The fixture can fill the master set before the run and hand back the run for its
 * sets and totals. The tests check that entries are handled in list order and then get a status
 * suffix, that finished entries are dropped, that display hooks are called, and that read
 * failures, totals, the digits switch and the capacity check behave as they should. The memory
 * held by the sets should follow the list left after overflow blocks. The last test uses real
 * files through the program's own opener.
 */
#include "RunFixtures.h"
#include "ScannerFixtures.h"

#include "TestSupport.h"
#include "harvest/ScanRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;
using sorvane::test::contents;
using sorvane::test::kMinus;
using sorvane::test::kPlus;
using sorvane::test::memoryAllowance;
using sorvane::test::MemoryOpener;
using sorvane::test::numberedAddress;
using sorvane::test::RecordingHooks;

namespace {

// A run over in-memory files, with the C order and the capacity check on.
struct RunFixture {
    AddressOrder order{QLocale::c()};
    ScanSettings settings;
    RecordingHooks hooks;
    MemoryOpener files;

    ScanOutcome run(QStringList& list, const QByteArrayList& before = {}, ScanRun** keep = nullptr)
    {
        // A new run is built for each call, and the prefilled addresses stand for a list kept from
        // an earlier session. master() is only valid after run has been called.
        m_run = std::make_unique<ScanRun>(order, settings, hooks, files);
        for (const QByteArray& address : before)
            m_run->master().insert(address);
        if (keep)
            *keep = m_run.get();
        return m_run->run(list);
    }
    QByteArrayList master() const { return contents(m_run->master()); }

private:
    std::unique_ptr<ScanRun> m_run;
};

} // namespace

class TestScanRun : public QObject {
    Q_OBJECT

private slots:
    void removalsFollowListOrder_data();
    void removalsFollowListOrder();
    void finishedEntriesDropped();
    void typedMixedCaseAddressKept();
    void sameAddressInTwoCasesStoredOnce();
    void displayCalls();
    void unopenedFileLeavesDisplayAlone();
    void readErrorKeepsEarlierAddresses();
    void totalsCountWhatTheRunDid();
    void numbersSwitch();
    void emptyRunAppliesNoCheck();
    void capacityCheckBeforeRemovals();
    void memoryFollowsTheList();
    void fileAccess_data();
    void fileAccess();
};

void TestScanRun::removalsFollowListOrder_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArrayList>("result");
    QTest::newRow("remove-file above the add-file")
        << QStringList{"rm" + kMinus, "add" + kPlus} << QByteArrayList{"ann@mail.org", "jane@mail.org"};
    QTest::newRow("remove-file below the add-file")
        << QStringList{"add" + kPlus, "rm" + kMinus} << QByteArrayList{"ann@mail.org"};
    QTest::newRow("added back by a later add-file")
        << QStringList{"add" + kPlus, "rm" + kMinus, "add" + kPlus} << QByteArrayList{"ann@mail.org", "jane@mail.org"};
}

void TestScanRun::removalsFollowListOrder()
{
    QFETCH(QStringList, list);
    QFETCH(QByteArrayList, result);
    RunFixture f;
    f.files.add("add", "jane@mail.org ann@mail.org");
    f.files.add("rm", "Jane@Mail.Org");
    const ScanOutcome outcome = f.run(list);
    QVERIFY(outcome.completed);
    QCOMPARE(f.master(), result);
    for (const QString& entry : list)
        QVERIFY(entry.endsWith(" - Scan Completed"));
}

void TestScanRun::finishedEntriesDropped()
{
    RunFixture f;
    f.files.add("a", "jane@mail.org");
    f.files.add("b", "joe@mail.org");
    f.files.add("x - Scan Completed", "ann@mail.org");
    // Any entry that already carries a status is dropped without being scanned, even when the
    // status sits mid-name as in the "x" entry, whose "ann" never arrives. Dropped entries take no
    // index, so the two scanned entries become 0 and 1.
    QStringList list{"a + Plus  - Scan Completed", "a" + kPlus, "b - Minus - Access Denied",
                     "x - Scan Completed" + kPlus, "b" + kPlus};
    f.run(list);
    QCOMPARE(list, (QStringList{"a + Plus  - Scan Completed", "b + Plus  - Scan Completed"}));
    QCOMPARE(f.master(), (QByteArrayList{"jane@mail.org", "joe@mail.org"}));
    QCOMPARE(f.hooks.callsStartingWith("entryScanned"),
             (QStringList{"entryScanned 0 a + Plus  - Scan Completed", "entryScanned 1 b + Plus  - Scan Completed"}));
}

void TestScanRun::typedMixedCaseAddressKept()
{
    RunFixture f;
    f.files.add("add", "jane@mail.org");
    f.files.add("rm", "jane@mail.org");
    QStringList list{"add" + kPlus, "rm" + kMinus};
    // The prefilled address keeps its typed capitals through both an add and a remove of its
    // lower-case form.
    f.run(list, {"Jane@Mail.org"});
    QCOMPARE(f.master(), QByteArrayList{"Jane@Mail.org"});
}

void TestScanRun::sameAddressInTwoCasesStoredOnce()
{
    RunFixture f;
    // All three spellings lower-case to one address, which is stored once.
    f.files.add("add", "JANE@MAIL.ORG then jane@mail.org and Jane@Mail.org");
    QStringList list{"add" + kPlus};
    f.run(list);
    QCOMPARE(f.master(), QByteArrayList{"jane@mail.org"});
}

void TestScanRun::displayCalls()
{
    RunFixture f;
    f.hooks.recordProgress = true;
    f.files.add("/d/a.txt", QByteArray(5000, ' ') + "jane@mail.org");
    QStringList list{"/d/a.txt" + kPlus};
    f.run(list);
    QCOMPARE(f.hooks.calls,
             (QStringList{"updateform 1 5013 0 Scanning File....Please Wait", "scanningFile /d/a.txt", "progress 4096",
                          "progress 5013", "entryScanned 0 /d/a.txt + Plus  - Scan Completed",
                          "updateform 0 0 0 Rebuilding List Indexes....Please Wait"}));
}

void TestScanRun::unopenedFileLeavesDisplayAlone()
{
    RunFixture f;
    QStringList list{"/d/missing.txt" + kPlus};
    const ScanOutcome outcome = f.run(list);
    QVERIFY(outcome.completed);
    // A file that cannot be opened still lets the run complete, but it gets no scanning caption
    // and the outcome reports the denial.
    QVERIFY(outcome.anyAccessDenied);
    QCOMPARE(f.hooks.calls, (QStringList{"entryScanned 0 /d/missing.txt + Plus  - Access Denied",
                                         "updateform 0 0 0 Rebuilding List Indexes....Please Wait"}));
}

void TestScanRun::readErrorKeepsEarlierAddresses()
{
    RunFixture f;
    const QByteArray text = QByteArray(5000, ' ') + "joe@mail.org ann@mail.organisation jill@mail.org";
    f.files.add("add", text, text.indexOf("anisation"));
    f.files.add("rm", text, text.indexOf("anisation"));
    QStringList list{"add" + kPlus, "rm" + kMinus, "add" + kPlus};
    f.run(list, {"ann@mail.org", "zed@mail.org"});
    QCOMPARE(list,
             (QStringList{"add + Plus  - Access Denied", "rm - Minus - Access Denied", "add + Plus  - Access Denied"}));
    // "ann@mail.org" was being built when the read failed: the remove-file did not take it out.
    QCOMPARE(f.master(), (QByteArrayList{"ann@mail.org", "joe@mail.org", "zed@mail.org"}));
}

void TestScanRun::totalsCountWhatTheRunDid()
{
    RunFixture f;
    const QByteArray added = "one@mail.org two@mail.org ONE@mail.org";
    // "lost" starts at byte 5013, beyond the failure at 5010, so it is never read; "joe" before it
    // is kept.
    const QByteArray failing = "joe@mail.org " + QByteArray(5000, ' ') + "lost@mail.org";
    const QByteArray removed = "two@mail.org nothere@mail.org kept@mail.org";
    f.files.add("add", added);
    f.files.add("fail", failing, 5010);
    f.files.add("rm", removed);
    QStringList list{"add" + kPlus, "fail" + kPlus, "missing" + kPlus, "rm" + kMinus};
    ScanRun* run = nullptr;
    f.run(list, {"kept@mail.org"}, &run);
    const ScanTotals& totals = run->totals();
    QCOMPARE(totals.filesCompleted, 2);
    QCOMPARE(totals.filesDenied, 2);
    // The bytes of the file that failed count up to the failure; the missing file has none.
    QCOMPARE(totals.bytesRead, added.size() + 5010 + removed.size());
    // Each file's distinct addresses; the remove-file's are not found but removed, when present.
    QCOMPARE(totals.addressesFound, 3);
    // Of the three addresses in the remove-file, only "two" and "kept" are in the set when it
    // runs.
    QCOMPARE(totals.addressesRemoved, 2);
    QCOMPARE(f.master(), (QByteArrayList{"joe@mail.org", "one@mail.org"}));
}

void TestScanRun::numbersSwitch()
{
    for (bool numbers : {false, true}) {
        RunFixture f;
        f.settings.numbers = numbers;
        f.files.add("add", "jane@mail.org9");
        QStringList list{"add" + kPlus};
        f.run(list);
        QCOMPARE(f.master(), QByteArrayList{numbers ? "jane@mail.org9" : "jane@mail.org"});
    }
}

void TestScanRun::emptyRunAppliesNoCheck()
{
    RunFixture f;
    // A maximum of 1 against two stored addresses writes no block, because no entry is scanned.
    // The finished entry is dropped and only the rebuild caption is shown.
    f.settings.listmax = "1";
    QStringList list{"a + Plus  - Scan Completed"};
    const ScanOutcome outcome = f.run(list, {"ann@mail.org", "joe@mail.org"});
    QVERIFY(outcome.completed);
    QVERIFY(list.isEmpty());
    QCOMPARE(f.master().size(), 2);
    QCOMPARE(f.hooks.calls, QStringList{"updateform 0 0 0 Rebuilding List Indexes....Please Wait"});
}

// A list over the maximum before the run is cut after its first file, even a remove-file, and the
// cut comes before that file's removals.
void TestScanRun::capacityCheckBeforeRemovals()
{
    QTemporaryDir dir;
    RunFixture f;
    f.settings.listmax = "2";
    f.settings.saveto = dir.path();
    f.files.add("rm", "ann@mail.org bob@mail.org");
    QStringList list{"rm" + kMinus};
    // Three stored addresses against a maximum of 2: the first two go to File1.txt before the
    // remove-file acts, so its removals find nothing and "cat" alone remains.
    f.run(list, {"ann@mail.org", "bob@mail.org", "cat@mail.org"});
    QCOMPARE(sorvane::test::readAll(dir.filePath("File1.txt")), QByteArray("ann@mail.org\r\nbob@mail.org\r\n"));
    QCOMPARE(f.master(), QByteArrayList{"cat@mail.org"});
}

// Many files of new addresses with a small list maximum: after the run the sets hold memory for
// the list that is left, not for every address that went through them, and no address is lost.
void TestScanRun::memoryFollowsTheList()
{
    QTemporaryDir dir;
    RunFixture f;
    f.settings.listmax = "1000";
    f.settings.saveto = dir.path();
    constexpr int kFiles = 10;
    constexpr int kPerFile = 20000;
    QStringList list;
    for (int file = 0; file < kFiles; ++file) {
        QByteArray text;
        for (int n = 0; n < kPerFile; ++n)
            text += numberedAddress(file, n) + ' ';
        const QString name = QStringLiteral("f%1").arg(file);
        f.files.add(name, text);
        list << name + kPlus;
    }
    ScanRun* run = nullptr;
    QVERIFY(f.run(list, {}, &run).completed);

    qsizetype saved = 0;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        saved += sorvane::test::readAll(dir.filePath(name)).count("\r\n");
    // 10 files of 20000 give 200000 addresses. Every one is either in a block file, counted by its
    // CRLF line, or still in the master set.
    QCOMPARE(saved + run->master().size(), qsizetype{kFiles} * kPerFile);
    // 200000 is a multiple of 1000, so the last block leaves exactly the maximum, as 200 did with
    // a maximum of 100.
    QCOMPARE(run->master().size(), 1000);
    QVERIFY2(run->master().bytesHeld() <= memoryAllowance(run->master()),
             qPrintable(QStringLiteral("%1 bytes held").arg(run->master().bytesHeld())));
    QVERIFY(run->newAddresses().bytesHeld() <= memoryAllowance(run->newAddresses()));
    QVERIFY(run->removals().bytesHeld() <= memoryAllowance(run->removals()));
}

void TestScanRun::fileAccess_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("writable file") << "file"
                                   << " - Scan Completed";
    QTest::newRow("empty file") << "empty"
                                << " - Scan Completed";
    QTest::newRow("missing file") << "missing"
                                  << " - Access Denied";
    QTest::newRow("directory") << "directory"
                               << " - Access Denied";
    QTest::newRow("FIFO") << "fifo"
                          << " - Access Denied";
    QTest::newRow("device") << "device"
                            << " - Access Denied";
    // A file with only read permission is refused, just as a missing file is.
    QTest::newRow("read-only bits") << "readonly"
                                    << " - Access Denied";
    QTest::newRow("symbolic link to a file") << "link"
                                             << " - Scan Completed";
}

// Real files through the program's own opener; a FIFO or a device must be refused, not read.
void TestScanRun::fileAccess()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    QString path = dir.filePath("target");
    const QByteArray text = "jane@mail.org\r\n";
    if (kind == "file" || kind == "readonly" || kind == "link")
        QVERIFY(sorvane::test::writeAll(path, text));
    if (kind == "empty")
        QVERIFY(sorvane::test::writeAll(path, {}));
    if (kind == "readonly")
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    if (kind == "directory")
        QVERIFY(QDir(dir.path()).mkdir("target"));
    if (kind == "fifo")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
    // Reading /dev/zero would never reach an end, so the opener must refuse it.
    if (kind == "device")
        path = "/dev/zero";
    if (kind == "link") {
        QVERIFY(QFile::link(path, dir.filePath("link")));
        path = dir.filePath("link");
    }

    AddressOrder order(QLocale::c());
    RecordingHooks hooks;
    // No opener is passed here, so the run opens real paths itself; a symbolic link is followed to
    // its file.
    ScanRun run(order, ScanSettings(), hooks);
    QStringList list{path + kPlus};
    run.run(list);
    QCOMPARE(list, QStringList{path + kPlus + suffix});
    const bool read = kind == "file" || kind == "link";
    QCOMPARE(contents(run.master()), read ? QByteArrayList{"jane@mail.org"} : QByteArrayList{});
}

QTEST_GUILESS_MAIN(TestScanRun)
#include "tst_scanrun.moc"
