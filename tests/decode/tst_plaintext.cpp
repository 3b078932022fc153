/*
 * Checks that the plain-text decoder finds exactly what the escape filter and the UTF-16 finder
 * find, whichever way the stream splits its reads. A fixed-seed input mixes text pieces, wide
 * runs, near-miss escapes, long runs and random bytes. The expected addresses come from running
 * that input through each filter alone. The decoder is then fed the same bytes either from a
 * memory stream or from a stream that returns random-sized reads.
 */
#include "DecodeFixtures.h"

#include "decode/EscapeFilter.h"
#include "decode/PlainTextDecoder.h"
#include "decode/Utf16Finder.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Hands out its bytes in reads of random sizes up to maxRead.
class ChoppyStream final : public ByteStream {
public:
    ChoppyStream(QByteArrayView bytes, int maxRead) : m_bytes(bytes), m_maxRead(maxRead) {}
    qint64 read(char* data, qint64 maxSize) override
    {
        // Each read returns between 1 and maxRead bytes, fewer if the caller asks for less or the
        // data runs out; once all bytes are handed out it returns 0.
        const qint64 count = std::min<qint64>({maxSize, 1 + m_random.bounded(m_maxRead), m_bytes.size() - m_at});
        std::copy_n(m_bytes.data() + m_at, count, data);
        m_at += count;
        return count;
    }

private:
    QByteArrayView m_bytes;
    int m_maxRead;
    qsizetype m_at = 0;
    // A fixed seed gives the same split pattern on every run, so a failure can be repeated.
    QRandomGenerator m_random{4};
};

QByteArray wide(QByteArrayView latin1)
{
    QByteArray bytes;
    // Turns ASCII into little-endian UTF-16 by putting a zero byte after each character, so "a@b"
    // becomes six bytes.
    for (const char c : latin1)
        bytes.append(c).append('\0');
    return bytes;
}

// Text and binary bytes with escapes, UTF-16 runs and both at once, near misses and long runs.
QByteArray mixedInput()
{
    // Fixed seed, so the input is the same on every run.
    QRandomGenerator random(12);
    const QByteArray pieces[] = {"jane",
                                 "&#64;",
                                 "example",
                                 ".org ",
                                 "\\u0040",
                                 "mailto:x%40",
                                 "y.org\" ",
                                 wide("joe@example.net "),
                                 wide("a@b"),
                                 QByteArray("@\0", 2),
                                 QByteArray(1, '\0'),
                                 "&#x40;&#x40;",
                                 "%",
                                 "&",
                                 "\\",
                                 "kim@example.com",
                                 " "};
    QByteArray bytes;
    // About 1.2 million bytes, enough to span very many reads, so matches straddle read
    // boundaries.
    while (bytes.size() < 1200000) {
        const quint32 kind = random.bounded(100);
        // 3% of steps add up to 1999 random bytes, 1% add a run of 240 to 269 'q's, and the rest
        // add one of the pieces.
        if (kind < 3)
            bytes += randomBytes(random.bounded(2000), random.generate());
        else if (kind < 4)
            bytes += QByteArray(240 + random.bounded(30), 'q');
        else
            bytes += pieces[random.bounded(int(std::size(pieces)))];
    }
    return bytes;
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT

private slots:
    void findsWhatEachReadingFinds_data();
    void findsWhatEachReadingFinds();
};

void TestPlainText::findsWhatEachReadingFinds_data()
{
    QTest::addColumn<int>("maxRead");
    // 0 selects the memory stream instead of the choppy one.
    QTest::newRow("reads of the decoder's block size") << 0;
    QTest::newRow("reads up to 100 bytes") << 100;
    QTest::newRow("reads up to 5000 bytes") << 5000;
}

// The plain reading runs the escape and UTF-16 readings in one pass; it must find what each of
// them finds alone.
void TestPlainText::findsWhatEachReadingFinds()
{
    QFETCH(int, maxRead);
    const QByteArray bytes = mixedInput();
    const QByteArrayList expected =
        sortedUnique(harvestThrough<EscapeFilter>(bytes) + harvestThrough<Utf16Finder>(bytes));
    // Guards against a pass that tests nothing because the input yields almost no addresses.
    QVERIFY(expected.size() > 50);

    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    const DecodeContext::ProblemSink noProblems = [](const QString&, const QString&) {};
    // An empty registry, so no nested decoder can take over any part of the input.
    const DecoderRegistry registry;
    DecodeContext context(registry, DecodeLimits{}, Recognizer::lettersOnly(), collect, noProblems);
    if (maxRead == 0) {
        MemoryStream stream(bytes);
        decodePlainText(stream, context);
    } else {
        ChoppyStream stream(bytes, maxRead);
        decodePlainText(stream, context);
    }
    QCOMPARE(sortedUnique(found), expected);
}

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plaintext.moc"
