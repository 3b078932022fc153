/*
 * Tests what a scan run does when its master list grows past the list maximum. The fixture scans
 * one add-file into an empty master set with a maximum of 100. The run should then write the
 * oldest 100 addresses to a numbered file and keep the rest. The tests cover block counts,
 * captions and dialog calls, free-name choice when names are already taken, writes that fail,
 * folders named by non-UTF-8 bytes, and parsing of the maximum. A failed write or a bad maximum
 * should stop the run and leave the block, and every later entry, where they were.
 */
#include "RunFixtures.h"
#include "ScannerFixtures.h"

#include "TestSupport.h"
#include "harvest/ScanRun.h"
#include "output/FileNames.h"
#include "output/NewFile.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace sorvane;
using sorvane::test::contents;
using sorvane::test::MemoryOpener;
using sorvane::test::RecordingHooks;

using sorvane::test::crlfLines;

namespace {

// "user000@mail.org" ... in the order of the numbers, with either collation.
QByteArrayList numbered(int first, int count)
{
    QByteArrayList list;
    for (int i = first; i < first + count; ++i)
        list.append(QByteArray("user") + QByteArray::number(i).rightJustified(3, '0') + "@mail.org");
    return list;
}

// One add-file holding the given addresses, scanned into a master set that starts empty.
struct OverflowFixture {
    QTemporaryDir dir;
    AddressOrder order{QLocale::c()};
    ScanSettings settings;
    RecordingHooks hooks;
    MemoryOpener files;
    std::unique_ptr<ScanRun> run;
    QStringList list;

    OverflowFixture()
    {
        settings.numbers = true;
        // 100 is the smallest maximum offered, so a few hundred addresses are enough to force
        // blocks.
        settings.listmax = "100";
        settings.saveto = dir.path();
    }

    // The "later" file is always registered but is scanned only when extraEntries names it. The
    // list is kept in the fixture so tests can see which entries got a status suffix.
    ScanOutcome scan(const QByteArrayList& addresses, const QStringList& extraEntries = {})
    {
        files.add("add", crlfLines(addresses));
        files.add("later", "late@mail.org");
        run = std::make_unique<ScanRun>(order, settings, hooks, files);
        list = QStringList{"add + Plus "} + extraEntries;
        return run->run(list);
    }
    QByteArray file(const QString& name) const { return sorvane::test::readAll(dir.filePath(name)); }
    QStringList files_() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

class TestOverflow : public QObject {
    Q_OBJECT

private slots:
    void automaticBlocks_data();
    void automaticBlocks();
    void automaticCaptions();
    void existingFileNotOverwritten();
    void nameTakenWhileBlockIsWritten_data();
    void nameTakenWhileBlockIsWritten();
    void fileNames_data();
    void fileNames();
    void firstFreeName();
    void askingMode();
    void askingModeFailedWrite();
    void listmaxZeroCountsAsDefault();
    void failedWriteKeepsBlock();
    void failedBlockWriteLeavesNoHalfFile();
    void blocksReachFoldersNamedByAnyBytes();
    void listmaxValues_data();
    void listmaxValues();
    void listmaxNotANumber();
};

void TestOverflow::automaticBlocks_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("kept");
    // A block is written only once the list goes over the maximum. At 101 one block leaves 1
    // address, and the list then grows back to 100 by 200 without going over again. At 205, blocks
    // of 0-99 and 100-199 leave 200-204.
    QTest::newRow("exactly the maximum") << 100 << 0 << 100;
    QTest::newRow("one over") << 101 << 1 << 1;
    QTest::newRow("twice the maximum") << 200 << 1 << 100;
    QTest::newRow("two blocks and five") << 205 << 2 << 5;
}

void TestOverflow::automaticBlocks()
{
    QFETCH(int, entries);
    QFETCH(int, fileCount);
    QFETCH(int, kept);
    OverflowFixture f;
    QVERIFY(f.scan(numbered(0, entries)).completed);
    QCOMPARE(f.run->overflowCount(), fileCount);
    QStringList expectedFiles;
    for (int n = 1; n <= fileCount; ++n) {
        expectedFiles << QStringLiteral("File%1.txt").arg(n);
        // Block n holds the 100 lowest numbers not yet saved, from (n-1)*100 up, one per CRLF
        // line.
        QCOMPARE(f.file(expectedFiles.last()), crlfLines(numbered((n - 1) * 100, 100)));
    }
    QCOMPARE(f.files_(), expectedFiles);
    QCOMPARE(contents(f.run->master()), numbered(entries - kept, kept));
}

void TestOverflow::automaticCaptions()
{
    OverflowFixture f;
    f.scan(numbered(0, 205));
    // mid(3) skips the calls made before the first block. Each block brings a caption naming its
    // file, a count and a rebuild caption, and the run ends with one more rebuild.
    QCOMPARE(f.hooks.calls.mid(3), (QStringList{"updateform 0 0 0 Saving Excess Entrees to File1.txt", "count 1",
                                                "updateform 0 0 0 Rebuilding List Indexes....Please Wait",
                                                "updateform 0 0 0 Saving Excess Entrees to File2.txt", "count 2",
                                                "updateform 0 0 0 Rebuilding List Indexes....Please Wait",
                                                "updateform 0 0 0 Rebuilding List Indexes....Please Wait"}));
}

// Every run numbers from File1.txt again; an earlier run's files stay as they were.
void TestOverflow::existingFileNotOverwritten()
{
    OverflowFixture f;
    QVERIFY(sorvane::test::writeAll(f.dir.filePath("File1.txt"), "earlier\r\n"));
    QVERIFY(sorvane::test::writeAll(f.dir.filePath("File1 (2).txt"), "earlier too\r\n"));
    f.scan(numbered(0, 101));
    QCOMPARE(f.file("File1.txt"), QByteArray("earlier\r\n"));
    QCOMPARE(f.file("File1 (2).txt"), QByteArray("earlier too\r\n"));
    // The name search adds " (2)", " (3)" and so on until it finds a free name, so two existing
    // files push the block to the third name.
    QCOMPARE(f.file("File1 (3).txt"), crlfLines(numbered(0, 100)));
    QCOMPARE(f.run->overflowCount(), 1);
}

void TestOverflow::nameTakenWhileBlockIsWritten_data()
{
    QTest::addColumn<int>("taken");
    QTest::addColumn<QString>("expected");
    // With taken = 3 the hook fills File1.txt, then File1 (2).txt, then File1 (3).txt, each just
    // before it would be claimed. The block lands in File1 (4).txt.
    QTest::newRow("the chosen name") << 1 << "File1 (2).txt";
    QTest::newRow("the chosen name and the next two") << 3 << "File1 (4).txt";
}

// Another program creates a file under the chosen name after it was chosen and before the block
// is put there: that file stays untouched and the block goes to the next free name.
void TestOverflow::nameTakenWhileBlockIsWritten()
{
    QFETCH(int, taken);
    QFETCH(QString, expected);
    OverflowFixture f;
    QStringList intruders;
    // The hook receives the full path about to be claimed and writes there only while fewer than
    // taken files have been planted.
    setBeforeClaimHook([&](const QString& name) {
        if (intruders.size() < taken && sorvane::test::writeAll(name, "theirs\r\n"))
            intruders.append(QFileInfo(name).fileName());
    });
    // The claim hook is process-wide, so it is cleared on every exit path; otherwise it would
    // still plant files in later tests.
    const auto resetHook = qScopeGuard([] { setBeforeClaimHook({}); });
    QVERIFY(f.scan(numbered(0, 101)).completed);
    QCOMPARE(intruders.size(), taken);
    for (const QString& name : intruders)
        QCOMPARE(f.file(name), QByteArray("theirs\r\n"));
    QCOMPARE(f.file(expected), crlfLines(numbered(0, 100)));
    QCOMPARE(f.files_().size(), taken + 1);
    QCOMPARE(f.run->overflowCount(), 1);
    QCOMPARE(contents(f.run->master()), numbered(100, 1));
}

void TestOverflow::fileNames_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // The folders need not exist, since only the name is built. A trailing separator or the root
    // must not give a doubled slash.
    QTest::newRow("plain folder") << "/no/such/folder" << 3 << "/no/such/folder/File3.txt";
    QTest::newRow("folder ending in a separator") << "/no/such/folder/" << 12 << "/no/such/folder/File12.txt";
    QTest::newRow("root") << "/" << 1 << "/File1.txt";
}

void TestOverflow::fileNames()
{
    QFETCH(QString, dir);
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(ScanRun::overflowFileName(dir, number), name);
}

void TestOverflow::firstFreeName()
{
    QTemporaryDir dir;
    QCOMPARE(ScanRun::overflowFileName(dir.path(), 1), dir.filePath("File1.txt"));
    QVERIFY(sorvane::test::writeAll(dir.filePath("File1.txt"), "x"));
    // Once File1.txt exists the same call gives the " (2)" name. Number 2 is unaffected because
    // File2.txt is still free.
    QCOMPARE(ScanRun::overflowFileName(dir.path(), 1), dir.filePath("File1 (2).txt"));
    QCOMPARE(ScanRun::overflowFileName(dir.path() + '/', 2), dir.filePath("File2.txt"));
}

// Confirming writes exactly the chosen file; cancelling drops the block; the dialog comes for each.
void TestOverflow::askingMode()
{
    OverflowFixture f;
    f.settings.autosave = false;
    const QString chosen = f.dir.filePath("chosen.txt");
    QVERIFY(sorvane::test::writeAll(chosen, "to be replaced"));
    // The first dialog returns an existing file, which is replaced outright with no " (2)" search.
    // The second returns an empty string, which cancels, so addresses 100-199 end up nowhere and
    // only 200-204 stay.
    f.hooks.dialogAnswers = QStringList{chosen, QString()};
    QVERIFY(f.scan(numbered(0, 205)).completed);
    QCOMPARE(f.file("chosen.txt"), crlfLines(numbered(0, 100)));
    QCOMPARE(f.files_(), QStringList{"chosen.txt"});
    QCOMPARE(f.run->overflowCount(), 1);
    QCOMPARE(contents(f.run->master()), numbered(200, 5));
    QCOMPARE(f.hooks.calls.mid(3),
             (QStringList{"ask", "count 1", "closed 1", "updateform 0 0 0 Rebuilding List Indexes....Please Wait",
                          "ask", "closed 0", "updateform 0 0 0 Rebuilding List Indexes....Please Wait",
                          "updateform 0 0 0 Rebuilding List Indexes....Please Wait"}));
}

void TestOverflow::askingModeFailedWrite()
{
    OverflowFixture f;
    f.settings.autosave = false;
    // The chosen file lies in a folder that was never made, so creating it fails.
    const QString chosen = f.dir.filePath("gone/chosen.txt");
    f.hooks.dialogAnswers = QStringList{chosen};
    const ScanOutcome outcome = f.scan(numbered(0, 120), {"later + Plus "});
    QVERIFY(!outcome.completed);
    QCOMPARE(outcome.error, "Cannot create file " + chosen);
    QCOMPARE(f.hooks.calls.mid(3), (QStringList{"ask", "closed 1", "error Cannot create file " + chosen,
                                                "updateform 0 0 0 Rebuilding List Indexes....Please Wait"}));
    QCOMPARE(f.run->overflowCount(), 0);
    QCOMPARE(contents(f.run->master()), numbered(0, 120));
    // The add-file was fully scanned before the write failed, so it gets " - Scan Completed". The
    // "later" entry is never reached and keeps its plain text.
    QCOMPARE(f.list, (QStringList{"add + Plus  - Scan Completed", "later + Plus "}));
}

void TestOverflow::listmaxZeroCountsAsDefault()
{
    OverflowFixture f;
    // "0" parses to the default of 30000, so 150 addresses never overflow.
    f.settings.listmax = "0";
    QVERIFY(f.scan(numbered(0, 150)).completed);
    QCOMPARE(f.run->master().size(), 150);
    QVERIFY(f.files_().isEmpty());
}

// A block that cannot be written stays in the list, the run stops and later entries stay pending;
// the file that was being handled keeps its suffix.
void TestOverflow::failedWriteKeepsBlock()
{
    OverflowFixture f;
    const QString gone = f.dir.filePath("gone");
    f.settings.saveto = gone;
    const ScanOutcome outcome = f.scan(numbered(0, 150), {"later + Plus "});
    QVERIFY(!outcome.completed);
    // The message names the full path of the first block file inside the missing folder.
    const QString message = "Cannot create file " + gone + "/File1.txt";
    QCOMPARE(outcome.error, message);
    QCOMPARE(f.run->lastError(), message);
    QVERIFY(f.hooks.calls.contains("error " + message));
    QCOMPARE(f.run->overflowCount(), 0);
    QCOMPARE(contents(f.run->master()), numbered(0, 150));
    QCOMPARE(f.list, (QStringList{"add + Plus  - Scan Completed", "later + Plus "}));
}

void TestOverflow::failedBlockWriteLeavesNoHalfFile()
{
    OverflowFixture f;
    f.settings.listmax = "20000";
    ScanOutcome outcome;
    {
        // The size limit lives only inside this block, so files_() and later tests can run without
        // it.
        sorvane::test::FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        outcome = f.scan(numbered(0, 20001), {"later + Plus "});
    }
    QVERIFY(!outcome.completed);
    QCOMPARE(outcome.error, QStringLiteral("Stream write error"));
    QCOMPARE(f.run->master().size(), 20001);
    // Even a partial block must not leave a file behind, and all 20001 addresses stay in memory.
    QVERIFY(f.files_().isEmpty());
}

// A folder named by bytes that are not UTF-8 gets the blocks, not the folder its lossy decoding
// names, and a message names it by its own bytes.
void TestOverflow::blocksReachFoldersNamedByAnyBytes()
{
    OverflowFixture f;
    const QByteArray dir = QFile::encodeName(f.dir.path());
    QVERIFY(::mkdir((dir + "/over\xe9").constData(), 0700) == 0);
    // This second folder is a decoy. If the raw name were decoded lossily, the block would end up
    // here, and the check below would then find it non-empty.
    QVERIFY(::mkdir((dir + "/over\xef\xbf\xbd").constData(), 0700) == 0);
    // The raw-named file and folders are removed by their bytes, before the temporary directory is
    // cleaned up.
    const auto removeRawNames = qScopeGuard([&] {
        std::remove((dir + "/over\xe9/File1.txt").constData());
        for (const QByteArray& folder : {dir + "/over\xe9", dir + "/over\xef\xbf\xbd"})
            ::rmdir(folder.constData());
    });
    f.settings.saveto = decodeFileName(dir + "/over\xe9");
    QVERIFY(f.scan(numbered(0, 101)).completed);
    QCOMPARE(sorvane::test::readRaw(dir + "/over\xe9/File1.txt"), crlfLines(numbered(0, 100)));
    QVERIFY(QDir(QFile::decodeName(dir + "/over\xef\xbf\xbd")).isEmpty());

    OverflowFixture missing;
    missing.settings.saveto = decodeFileName(dir + "/none\xe9");
    const ScanOutcome outcome = missing.scan(numbered(0, 101));
    QVERIFY(!outcome.completed);
    // The error text is turned back into bytes and must match the raw folder path byte for byte.
    QCOMPARE(encodeFileName(outcome.error), "Cannot create file " + dir + "/none\xe9/File1.txt");
}

void TestOverflow::listmaxValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qsizetype>("value");
    QTest::newRow("default") << "30000" << true << qsizetype(30000);
    QTest::newRow("smallest offered") << "100" << true << qsizetype(100);
    // Zero and negative values fall back to 30000 instead of being refused.
    QTest::newRow("zero counts as the default") << "0" << true << qsizetype(30000);
    QTest::newRow("negative counts as the default") << "-5" << true << qsizetype(30000);
    QTest::newRow("letters") << "abc" << false << qsizetype(0);
    QTest::newRow("fraction") << "100.5" << false << qsizetype(0);
    QTest::newRow("empty") << "" << false << qsizetype(0);
    // Only a bare integer is valid: blanks, a fraction, letters or an empty string all fail with
    // one message that quotes the text.
    QTest::newRow("blanks around, as the Preferences dialog refuses them") << " 100 " << false << qsizetype(0);
}

void TestOverflow::listmaxValues()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qsizetype, value);
    qsizetype result = 0;
    QString error;
    QCOMPARE(ScanRun::listmaxValue(text, &result, &error), valid);
    if (valid)
        QCOMPARE(result, value);
    else
        QCOMPARE(error, "'" + text + "' is not a valid integer value");
}

void TestOverflow::listmaxNotANumber()
{
    OverflowFixture f;
    f.settings.listmax = "abc";
    const ScanOutcome outcome = f.scan(numbered(0, 150), {"later + Plus "});
    QVERIFY(!outcome.completed);
    QCOMPARE(outcome.error, QStringLiteral("'abc' is not a valid integer value"));
    // The bad maximum is only noticed after the first file is scanned, so all 150 addresses are
    // kept, that entry is marked done and the later one stays pending.
    QCOMPARE(contents(f.run->master()), numbered(0, 150));
    QCOMPARE(f.list, (QStringList{"add + Plus  - Scan Completed", "later + Plus "}));
    QVERIFY(f.files_().isEmpty());
}

QTEST_GUILESS_MAIN(TestOverflow)
#include "tst_overflow.moc"
