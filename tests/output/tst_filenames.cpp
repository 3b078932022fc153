// File names as bytes: every name survives the trip into a QString and back, and names that are
// valid UTF-8 read as the text they spell.
#include "output/FileNames.h"

#include <QRandomGenerator>
#include <QTest>

using namespace sorvane;

class TestFileNames : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void escapesAreUnpairedSurrogates();
    void randomBytesRoundTrip();
};

void TestFileNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("escapedBytes"); // bytes that are not part of a valid UTF-8 sequence

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("ascii") << QByteArray("/home/u/mail-2024.txt") << 0;
    QTest::newRow("utf-8 e acute") << QByteArray("caf\xc3\xa9.txt") << 0;
    QTest::newRow("utf-8 three and four bytes") << QByteArray("\xe2\x82\xac \xf0\x9f\x98\x80") << 0;
    QTest::newRow("pair whose low half lies among the escapes") << QByteArray("\xf0\x9f\x82\x80") << 0;
    QTest::newRow("latin-1 e acute") << QByteArray("caf\xe9.txt") << 1;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << 1;
    QTest::newRow("byte ff") << QByteArray("\xff\xfe") << 2;
    QTest::newRow("sequence cut at the end") << QByteArray("ab\xc3") << 1;
    QTest::newRow("sequence cut by ascii") << QByteArray("\xe2\x82x") << 2;
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << 2;
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << 3;
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << 3;
    QTest::newRow("utf-8 form of an escape") << QByteArray("\xed\xb3\xa9") << 3;
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 4;
    QTest::newRow("valid after invalid") << QByteArray("\xe9\xc3\xa9") << 1;
}

void TestFileNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, escapedBytes);
    const QString name = decodeFileName(bytes);
    QCOMPARE(encodeFileName(name), bytes);
    const auto escapes = std::count_if(name.cbegin(), name.cend(), [](QChar c) { return c.isLowSurrogate(); });
    if (escapedBytes == 0) {
        QCOMPARE(name, QString::fromUtf8(bytes));
    } else {
        QCOMPARE(escapes, escapedBytes);
        QVERIFY(!name.contains(QChar::ReplacementCharacter));
    }
}

void TestFileNames::escapesAreUnpairedSurrogates()
{
    const QString name = decodeFileName("d\xe9j\xe0");
    QCOMPARE(name.size(), 4);
    QCOMPARE(name.at(1).unicode(), char16_t(0xDCE9));
    QCOMPARE(name.at(3).unicode(), char16_t(0xDCE0));
    QCOMPARE(name.at(0), QLatin1Char('d'));
    // Text that names a file by its UTF-8 spelling is encoded as before.
    QCOMPARE(encodeFileName(QString::fromUtf8("d\xc3\xa9j\xc3\xa0")), QByteArray("d\xc3\xa9j\xc3\xa0"));
}

void TestFileNames::randomBytesRoundTrip()
{
    // Short names from a few bytes that make and break sequences, so that most mixtures occur.
    const char pieces[] = {'a', '/', '\x80', '\xbf', '\xc2', '\xdf', '\xe0', '\xed', '\xef', '\xf0', '\xf4', '\xff'};
    QRandomGenerator random(9);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        for (int length = random.bounded(1, 9); length > 0; --length)
            bytes += pieces[random.bounded(int(sizeof pieces))];
        const QString name = decodeFileName(bytes);
        QVERIFY2(encodeFileName(name) == bytes, bytes.toHex().constData());
        QVERIFY2(!name.contains(QChar::ReplacementCharacter), bytes.toHex().constData());
    }
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
