/*
 * Tests the address scanner. The main test compares the scanner against a reference tokenizer on
 * random text, both fed from a MemorySource in reads of varied size and handed the whole buffer by
 * scanBuffer. The other tests cover an address placed at a 4096-byte boundary, a read that fails
 * partway, progress calls per read, UTF-16 input and empty input. The last test checks the entry
 * helpers getfiletype, getfilenametoscan and isFinishedEntry on list entries. Every scanning test
 * goes through scanSource or calls FileScanner directly with a collecting callback.
 */
#include "ReferenceTokenizer.h"
#include "ScannerFixtures.h"

#include "harvest/FileScanner.h"
#include "harvest/Recognizer.h"

#include <QRandomGenerator>
#include <QTest>

using namespace sorvane;
using sorvane::test::MemorySource;
using sorvane::test::referenceScan;

namespace {

// Runs one scan and gathers every address as an owned copy, so the list stays usable after the
// scan. When ok is given, it receives scan's return value, which tests read as whether the source
// was read to its end.
QByteArrayList scanSource(FileSource& source, const CharSet& charset, bool* ok = nullptr)
{
    QByteArrayList found;
    const bool completed = FileScanner(charset).scan(source, [&](QByteArrayView a) { found.append(a.toByteArray()); });
    if (ok)
        *ok = completed;
    return found;
}

// Random text rich in address characters, with separators, capitals, digits, bytes over 0x7F and
// now and then a run too long to be an address.
QByteArray randomText(QRandomGenerator& random, int length)
{
    // The "@" appears three times to make addresses more likely. The NUL is built with
    // QByteArray(1, '\0') because a "\0" literal would convert to an empty array.
    static const QByteArray pieces[] = {"jane", "doe", "MAIL", "org", "x", "a", "b9", "7", "_",    "-",
                                        ".",    "..",  "@",    "@",   "@", " ", ",",  ":", "\xe9", QByteArray(1, '\0'),
                                        "\r\n", "<",   ">",    "Q"};
    QByteArray text;
    // The text can run past length by one piece, so the result is at least length bytes. About one
    // time in 200, a run of 250 to 259 'k' bytes plus "@mail.org" is added.
    while (text.size() < length) {
        if (random.bounded(200) == 0)
            text += QByteArray(250 + random.bounded(10), 'k') + "@mail.org";
        else
            text += pieces[random.bounded(int(std::size(pieces)))];
    }
    return text;
}

} // namespace

class TestFileScanner : public QObject {
    Q_OBJECT

private slots:
    void matchesReferenceOnRandomText_data();
    void matchesReferenceOnRandomText();
    void blockBoundaries_data();
    void blockBoundaries();
    void readErrorKeepsEarlierAddresses();
    void progressOncePerRead();
    void utf16YieldsNothing();
    void emptyInput_data();
    void emptyInput();
    void entryFormat_data();
    void entryFormat();
};

// Each row pairs a character set with a read pattern. One-byte reads put a read boundary between
// every two bytes.
void TestFileScanner::matchesReferenceOnRandomText_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<qint64>("readSize");
    QTest::addColumn<bool>("randomSizes");
    QTest::newRow("letters, 4096-byte reads") << false << qint64(4096) << false;
    QTest::newRow("digits, 4096-byte reads") << true << qint64(4096) << false;
    QTest::newRow("letters, random reads") << false << qint64(700) << true;
    QTest::newRow("digits, random reads") << true << qint64(700) << true;
    QTest::newRow("letters, one byte at a time") << false << qint64(1) << false;
    QTest::newRow("digits, large reads") << true << qint64(1 << 20) << false;
}

void TestFileScanner::matchesReferenceOnRandomText()
{
    QFETCH(bool, numbers);
    QFETCH(qint64, readSize);
    QFETCH(bool, randomSizes);
    const CharSet& charset = numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    // Fixed seeds make every run produce the same texts, so a failure can be reproduced.
    QRandomGenerator random(numbers ? 7 : 11);
    qsizetype addresses = 0;
    for (int round = 0; round < 40; ++round) {
        // bounded(n) gives 0 to n-1, so lengths run from 1 to 3000 for one-byte reads and from 1
        // to 20000 otherwise.
        const QByteArray text = randomText(random, 1 + random.bounded(readSize == 1 ? 3000 : 20000));
        MemorySource source(text, readSize, -1, round);
        if (randomSizes)
            source.useRandomSizes();
        bool ok = false;
        // The reference scan is the oracle: the streamed scan and scanBuffer over the whole text
        // must both give exactly its list, in order.
        const QByteArrayList expected = referenceScan(text, numbers);
        addresses += expected.size();
        QCOMPARE(scanSource(source, charset, &ok), expected);
        QVERIFY(ok);
        QByteArrayList whole;
        FileScanner(charset).scanBuffer(text, [&](QByteArrayView a) { whole.append(a.toByteArray()); });
        QCOMPARE(whole, expected);
    }
    // Without this check, texts that happened to hold no addresses would pass every comparison
    // without testing anything.
    QVERIFY2(addresses > 40, "the random texts hold too few addresses to tell anything");
}

// A file of the given length made of filler text with one address placed at the given offset.
void TestFileScanner::blockBoundaries_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("offset");
    // The address is 17 bytes long, so for example "spans bytes 4096 and 4097" places it over
    // indexes 4090 to 4106.
    const int address = int(qstrlen("jane.doe@mail.org"));
    QTest::newRow("ends the file, shorter than a block") << 100 << 100 - address;
    QTest::newRow("ends a file of exactly 4096 bytes") << 4096 << 4096 - address;
    QTest::newRow("ends a file of exactly 8192 bytes") << 8192 << 8192 - address;
    QTest::newRow("spans bytes 4096 and 4097") << 6000 << 4090;
    QTest::newRow("starts at byte 4097") << 6000 << 4096;
    QTest::newRow("ends at byte 4096") << 6000 << 4096 - address;
    QTest::newRow("spans bytes 8192 and 8193") << 9000 << 8180;
}

void TestFileScanner::blockBoundaries()
{
    QFETCH(int, length);
    QFETCH(int, offset);
    // The filler is "word " repeated, with spaces forced just before and just after the address so
    // it is never joined to filler letters.
    QByteArray text(length, ' ');
    for (int i = 0; i + 4 < length; i += 5)
        text.replace(i, 4, "word");
    text.replace(offset - 1, 1, " ");
    text.replace(offset, qstrlen("jane.doe@mail.org"), "jane.doe@mail.org");
    // This is skipped when the address ends the file, since there is no byte after it.
    if (offset + int(qstrlen("jane.doe@mail.org")) < length)
        text[offset + int(qstrlen("jane.doe@mail.org"))] = ' ';
    QCOMPARE(text.size(), length);
    // Each layout is read once in 4096-byte pieces and once in a single 262144-byte read, so both
    // chunked and whole-file paths must find the address.
    for (qint64 readSize : {qint64(4096), qint64(1) << 18}) {
        MemorySource source(text, readSize);
        QCOMPARE(scanSource(source, Recognizer::lettersOnly()), QByteArrayList{"jane.doe@mail.org"});
    }
}

void TestFileScanner::readErrorKeepsEarlierAddresses()
{
    // The read fails right after "ann@mail.org", which would pass if the file ended there.
    const QByteArray text = "joe@mail.org, ann@mail.organisation";
    const qint64 failAfter = text.indexOf("anisation");
    for (qint64 readSize : {qint64(4), qint64(4096)}) {
        MemorySource source(text, readSize, failAfter);
        bool ok = true;
        QCOMPARE(scanSource(source, Recognizer::lettersOnly(), &ok), QByteArrayList{"joe@mail.org"});
        QVERIFY(!ok);
    }
}

void TestFileScanner::progressOncePerRead()
{
    const QByteArray text(10000, 'x');
    MemorySource source(text, 4096);
    QList<qint64> positions;
    FileScanner(Recognizer::lettersOnly())
        .scan(
            source, [](QByteArrayView) {}, [&](qint64 p) { positions.append(p); });
    // Progress reports the running byte count after each read: two full reads of 4096, then the
    // last 1808 bytes bring it to 10000.
    QCOMPARE(positions, (QList<qint64>{4096, 8192, 10000}));
}

void TestFileScanner::utf16YieldsNothing()
{
    const QString text = QStringLiteral("Write to jane.doe@mail.org or JOE@MAIL.ORG.\r\n");
    // The raw UTF-16 bytes put a zero byte next to every ASCII character, so no run of address
    // bytes forms.
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    MemorySource source(utf16);
    QVERIFY(scanSource(source, Recognizer::lettersAndDigits()).isEmpty());
    MemorySource latin1(text.toLatin1());
    // The expected list shows that the upper-case address comes out in lower case and that the
    // trailing full stop is not part of it.
    QCOMPARE(scanSource(latin1, Recognizer::lettersOnly()), (QByteArrayList{"jane.doe@mail.org", "joe@mail.org"}));
}

// Nothing to read: no address, no progress, no error. An empty buffer may have no storage at all.
void TestFileScanner::emptyInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("withoutStorage");
    QTest::newRow("null buffer, letters") << QByteArray() << false << true;
    QTest::newRow("null buffer, digits") << QByteArray() << true << true;
    QTest::newRow("empty buffer with storage") << QByteArray("") << false << false;
}

void TestFileScanner::emptyInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, numbers);
    QFETCH(bool, withoutStorage);
    // This checks the row's premise: a default QByteArray has no storage, while QByteArray("") has
    // storage of length zero.
    QCOMPARE(QByteArrayView(bytes).data() == nullptr, withoutStorage);
    const CharSet& charset = numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    QByteArrayList found;
    FileScanner(charset).scanBuffer(bytes, [&](QByteArrayView a) { found.append(a.toByteArray()); });
    QVERIFY(found.isEmpty());

    MemorySource source(bytes);
    int progressCalls = 0;
    const bool completed = FileScanner(charset).scan(
        source, [&](QByteArrayView a) { found.append(a.toByteArray()); }, [&](qint64) { ++progressCalls; });
    QVERIFY(completed);
    QVERIFY(found.isEmpty());
    QCOMPARE(progressCalls, 0);
}

// The rows expect getfilenametoscan to drop the last eight characters whatever they are. That is
// why finished entries keep part of their suffix and "abc" gives an empty path. They also expect
// isFinishedEntry to match a suffix text anywhere in the entry, and the " - Minus" marker to match
// only in its exact case.
void TestFileScanner::entryFormat_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("finished");
    QTest::newRow("add-file") << "/d/a.txt + Plus " << false << "/d/a.txt" << false;
    QTest::newRow("remove-file") << "/d/a.txt - Minus" << true << "/d/a.txt" << false;
    QTest::newRow("remove marker in other case") << "/d/a.txt - minus" << false << "/d/a.txt" << false;
    QTest::newRow("completed add-file") << "/d/a.txt + Plus  - Scan Completed" << false << "/d/a.txt + Plus  - Scan C"
                                        << true;
    QTest::newRow("denied remove-file") << "/d/a.txt - Minus - Access Denied" << false << "/d/a.txt - Minus - Acces"
                                        << true;
    QTest::newRow("suffix text inside a path")
        << "/d/x - Access Denied/a.txt + Plus " << false << "/d/x - Access Denied/a.txt" << true;
    QTest::newRow("shorter than a marker") << "abc" << false << "" << false;
}

void TestFileScanner::entryFormat()
{
    QFETCH(QString, entry);
    QFETCH(bool, removeFile);
    QFETCH(QString, path);
    QFETCH(bool, finished);
    QCOMPARE(getfiletype(entry), removeFile);
    QCOMPARE(getfilenametoscan(entry), path);
    QCOMPARE(isFinishedEntry(entry), finished);
}

QTEST_GUILESS_MAIN(TestFileScanner)
#include "tst_filescanner.moc"
