/*
 * Checks that Utf16Finder picks addresses out of text stored as two-byte UTF-16 units in either
 * byte order, and finds none in plain one-byte text or random bytes. Inputs are built by utf16(),
 * which widens each Latin-1 byte with a zero byte on the side the byte order asks for. Most cases
 * compare the list harvestThrough returns, which comes back sorted rather than in the order found.
 * The piecewise and cut-short cases compare the raw record instead, where each find is followed by
 * "|", so the count and order of finds are checked too.
 */
#include "DecodeFixtures.h"

#include "decode/Utf16Finder.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Each input byte becomes one unit, so the output is twice as long: "ab" little-endian gives
// a,0,b,0 and big-endian gives 0,a,0,b. Only characters up to 0xFF can be written this way.
QByteArray utf16(const QByteArray& latin1, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const char c : latin1) {
        if (order == QSysInfo::LittleEndian)
            bytes.append(c).append('\0');
        else
            bytes.append('\0').append(c);
    }
    return bytes;
}

} // namespace

class TestUtf16Finder : public QObject {
    Q_OBJECT

private slots:
    void findsUtf16Text_data();
    void findsUtf16Text();
    void randomBinaryGivesNothing();
    void addressInsideBinaryFoundWhole_data();
    void addressInsideBinaryFoundWhole();
    void passesOnNothingForAsciiText();
    void piecesGiveWhatTheWholeGives();
    void cutShortDropsOnlyTheRunAtTheEnd();
};

void TestUtf16Finder::findsUtf16Text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArrayList jane{"jane@example.org"};
    const auto le = QSysInfo::LittleEndian;
    const auto be = QSysInfo::BigEndian;
    QTest::newRow("little-endian, at the start") << utf16("jane@example.org", le) << jane;
    QTest::newRow("big-endian, at the start") << utf16("jane@example.org", be) << jane;
    QTest::newRow("little-endian in a sentence") << utf16("Mail: <jane@example.org>, please.", le) << jane;
    QTest::newRow("big-endian in a sentence") << utf16("Mail: <jane@example.org>, please.", be) << jane;
    // Two bytes that make one unit outside Latin-1, whichever the order. The address must be found
    // starting at the very next unit.
    QTest::newRow("after a character beyond Latin-1")
        << QByteArray("\x01\x01", 2) + utf16("jane@example.org", le) << jane;
    // The accented letter is a single widened byte just before the address, and the expected
    // result still starts at "j".
    QTest::newRow("after an accented letter") << utf16("\xe9jane@example.org", le) << jane;
    QTest::newRow("two addresses") << utf16("a.b@example.org;c.d@example.net", le)
                                   << QByteArrayList{"a.b@example.org", "c.d@example.net"};
    // 300 + 12 = 312 characters is refused, while the next row's 242 + 12 = 254 characters is the
    // longest that is still kept.
    QTest::newRow("too long") << utf16(QByteArray(300, 'k') + "@example.org", le) << QByteArrayList{};
    QTest::newRow("longest address") << utf16(QByteArray(242, 'k') + "@example.org", be)
                                     << QByteArrayList{QByteArray(242, 'k') + "@example.org"};
    // The zero bytes follow the text instead of alternating with it, so none of it forms UTF-16
    // units and nothing is expected.
    QTest::newRow("ASCII next to zero bytes") << QByteArray("jane@example.org\0\0\0", 19) << QByteArrayList{};
}

void TestUtf16Finder::findsUtf16Text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(harvestThrough<Utf16Finder>(bytes), expected);
}

void TestUtf16Finder::randomBinaryGivesNothing()
{
    // 8 << 20 = 8388608 seeded random bytes. The check that follows makes sure the sample holds
    // many "@" bytes next to a zero byte, so an empty result shows that those spots were rejected
    // rather than never met.
    const QByteArray bytes = randomBytes(8 << 20, 11);
    QVERIFY(bytes.count(QByteArrayView("@\0", 2)) > 50);
    QCOMPARE(harvestThrough<Utf16Finder>(bytes), QByteArrayList{});
}

void TestUtf16Finder::addressInsideBinaryFoundWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArrayList jane{"jane.doe@example.org"};
    const auto le = QSysInfo::LittleEndian;
    const auto be = QSysInfo::BigEndian;
    for (quint32 seed = 1; seed <= 20; ++seed) {
        // Cut by an odd number of bytes too, so that the text is not aligned to the units.
        const QByteArray before = randomBytes(1000 + seed, seed);
        // A different seed from the one used for the bytes before, so the two sides of the text
        // differ.
        const QByteArray after = randomBytes(1000, seed + 100);
        QTest::addRow("in a sentence, little-endian, seed %u", seed)
            << before + utf16("Write to <jane.doe@example.org> now", le) + after << jane;
        QTest::addRow("in a sentence, big-endian, seed %u", seed)
            << before + utf16("Write to <jane.doe@example.org> now", be) + after << jane;
        QTest::addRow("bare, little-endian, seed %u", seed)
            << before + utf16("jane.doe@example.org", le) + after << jane;
        // Bare text against binary bytes may read as the other order shifted by a byte; the text
        // before it showed the order.
        QTest::addRow("bare, big-endian after big-endian text, seed %u", seed)
            << before + utf16("From: joe.bloggs@example.net", be) + after + utf16("jane.doe@example.org", be) + before
            << QByteArrayList{"jane.doe@example.org", "joe.bloggs@example.net"};
    }
}

void TestUtf16Finder::addressInsideBinaryFoundWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(harvestThrough<Utf16Finder>(bytes), expected);
}

void TestUtf16Finder::passesOnNothingForAsciiText()
{
    // Plain one-byte text must leave the record empty.
    QCOMPARE(recordThrough<Utf16Finder>("Write to jane@example.org or joe@example.net."), QByteArray());
}

void TestUtf16Finder::piecesGiveWhatTheWholeGives()
{
    QByteArray bytes;
    // At least 400000 bytes: random filler of seed % 1500 bytes (0 to 1499), then the seed's
    // digits and the address, in little-endian order for odd seeds and big-endian for even ones.
    for (quint32 seed = 1; bytes.size() < 400000; ++seed) {
        bytes += randomBytes(seed % 1500, seed);
        bytes += utf16(QByteArray::number(seed) + "jane@example.org",
                       seed % 2 ? QSysInfo::LittleEndian : QSysInfo::BigEndian);
    }
    const QByteArray whole = recordThrough<Utf16Finder>(bytes);
    QVERIFY(whole.count("jane@example.org|") > 100);
    // Each piece size must give the same record, byte for byte, as one call with all the bytes.
    // Sizes 1 and 9 split units themselves, so half a unit has to be carried into the next call.
    for (const qsizetype maxPiece : {1, 9, 700, 3000, 20000})
        QCOMPARE(recordThrough<Utf16Finder>(bytes, maxPiece), whole);
}

void TestUtf16Finder::cutShortDropsOnlyTheRunAtTheEnd()
{
    RecordingSink record;
    Utf16Finder finder(record);
    finder.text(utf16("jane@example.org, joe@example.org", QSysInfo::LittleEndian));
    // The first address is ended by the comma and recorded. The second runs to the end of the
    // input, and cutShort must drop it instead of recording it.
    finder.cutShort();
    QCOMPARE(record.record, QByteArray("jane@example.org|"));
}

QTEST_GUILESS_MAIN(TestUtf16Finder)
#include "tst_utf16finder.moc"
