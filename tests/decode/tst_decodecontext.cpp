/*
 * Tests DecodeContext, which picks a decoder for each stream by sniffing its head, passes decoded
 * text on to address recognition, tracks nesting depth and decoded bytes, and reports problems
 * under the path of the member they occur in. Small decoders built in the tests recognise a magic
 * prefix, then either pass the rest on as text or decode it again as a nested member. This lets
 * depth, byte limits, problem paths and the raw-scan flag be checked without any real format. Most
 * tests go through decodeBytes, which returns the addresses, the problems and whether the raw scan
 * was replaced. Two tests build a DecodeContext with their own sinks instead.
 */
#include "DecodeFixtures.h"

#include "decode/DecodeContext.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Stops when read returns zero or a negative count, so the end of the stream and a read error both
// end the loop. Bytes that came before an error are kept.
QByteArray readAllOf(ByteStream& stream)
{
    QByteArray all;
    char buffer[1000];
    qint64 count = 0;
    while ((count = stream.read(buffer, sizeof buffer)) > 0)
        all.append(buffer, count);
    return all;
}

// A decoder for streams that start with `magic`: passes the rest of the stream on as text.
Decoder textAfter(QByteArray magic, QByteArrayList* seen = nullptr)
{
    // The head check sees only the sniffed bytes. The decode function then reads the stream from
    // its first byte, magic included, which is why decoderReadsTheWholeStream expects the magic in
    // what it saw.
    return {QLatin1StringView("magic"), [magic](QByteArrayView head) { return head.startsWith(magic); },
            [magic, seen](ByteStream& stream, DecodeContext& context) {
                const QByteArray all = readAllOf(stream);
                if (seen)
                    seen->append(all);
                // Slicing off magic.size() bytes relies on the stream starting with magic, which
                // holds whenever the registry chose this decoder by its head.
                context.text().text(QByteArrayView(all).sliced(magic.size()));
            }};
}

// A decoder for streams that start with "NEST ": decodes the rest as a member named "level".
Decoder nesting()
{
    // Each "NEST " prefix costs one level. "NEST NEST x" decodes "NEST x" as member level, then
    // "x" as level/level, which is how the depth and path tests build their chains.
    return {QLatin1StringView("nest"), [](QByteArrayView head) { return head.startsWith("NEST "); },
            [](ByteStream& stream, DecodeContext& context) {
                // mid(5) drops the five bytes of "NEST ".
                const QByteArray rest = readAllOf(stream).mid(5);
                MemoryStream inner(rest);
                context.decodeStream(inner, QStringLiteral("level"));
            }};
}

// Endless text with an address at its start.
class EndlessStream final : public ByteStream {
public:
    // Never returns zero, so only a limit can stop a reader. Each call yields at most 4096 bytes:
    // the address and a space come first, then letters cycling through a to z by position.
    qint64 read(char* data, qint64 maxSize) override
    {
        const QByteArray start = "jane@example.org ";
        const qint64 count = std::min<qint64>(maxSize, 4096);
        for (qint64 i = 0; i < count; ++i, ++m_position)
            data[i] = m_position < start.size() ? start[m_position] : 'a' + m_position % 26;
        return count;
    }

private:
    // Counts bytes across calls, so the address appears only once, at the very start of the
    // stream.
    qint64 m_position = 0;
};

// Gives its bytes, then fails.
class FailingStream final : public ByteStream {
public:
    explicit FailingStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The first call copies at most maxSize bytes, and every later call returns -1. Bytes beyond
    // maxSize on that first call are never delivered.
    qint64 read(char* data, qint64 maxSize) override
    {
        if (m_done)
            return -1;
        m_done = true;
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size());
        std::copy_n(m_bytes.constData(), count, data);
        return count;
    }

private:
    QByteArray m_bytes;
    bool m_done = false;
};

} // namespace

class TestDecodeContext : public QObject {
    Q_OBJECT

private slots:
    void choosesByContentNotByName();
    void decoderReadsTheWholeStream();
    void plainTextAtEachLevel_data();
    void plainTextAtEachLevel();
    void nestedStreamsStayApart();
    void depthLimitReadsDeeperStreamsAsPlainText();
    void decodedBytesLimitEndsTheFile();
    void problemsNameTheMemberAndAreBounded();
    void readErrorOfTheFileIsReported();
    void rawScanReplacedOnlyForTheFile();
    void limitsForFileSize_data();
    void limitsForFileSize();
};

// The decoder must be chosen by the bytes and never by the name.
void TestDecodeContext::choosesByContentNotByName()
{
    QByteArrayList seen;
    DecoderRegistry registry;
    registry.add(textAfter("MAGIC", &seen));
    const AddressSink ignore = [](QByteArrayView) {};
    const DecodeContext::ProblemSink noProblems = [](const QString&, const QString&) {};
    DecodeContext context(registry, DecodeLimits{}, Recognizer::lettersOnly(), ignore, noProblems);
    const QByteArray magic = "MAGIC jane@example.org";
    const QByteArray plain = "plain jane@example.org";
    MemoryStream first(magic), second(plain);
    context.decodeStream(first, QStringLiteral("notes.txt"));
    context.decodeStream(second, QStringLiteral("notes.magic"));
    // notes.txt starts with MAGIC and is decoded. notes.magic does not, so it goes to plain text
    // and never reaches the decoder. Only the first stream's bytes are seen.
    QCOMPARE(seen, QByteArrayList{magic});
}

void TestDecodeContext::decoderReadsTheWholeStream()
{
    QByteArrayList seen;
    DecoderRegistry registry;
    registry.add(textAfter("MAGIC", &seen));
    QByteArray bytes = "MAGIC";
    // Builds more than three sniff buffers of lines so that the address lies far beyond the head,
    // yet the decoder must still see every byte from MAGIC to the address.
    for (int i = 0; bytes.size() < 3 * DecoderRegistry::kSniffSize; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    bytes += "last.line@example.org";
    const Decoded decoded = decodeBytes(bytes, registry, Level::File);
    QCOMPARE(seen, QByteArrayList{bytes});
    QCOMPARE(decoded.addresses, QByteArrayList{"last.line@example.org"});
}

void TestDecodeContext::plainTextAtEachLevel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArrayList>("expected");
    // The first address is plain. The second needs the escape filter to undo &#64;.
    const QByteArray text = "raw@example.org and escaped&#64;example.org";
    // Each letter is followed by a zero byte, 32 bytes in all, as UTF-16LE text.
    const QByteArray wide = QByteArray("w\0i\0d\0e\0@\0e\0x\0a\0m\0p\0l\0e\0.\0o\0r\0g\0", 32);
    // The raw scan reads the file's own bytes; a member's bytes only the decoders see.
    QTest::newRow("file") << text << int(Level::File) << QByteArrayList{"escaped@example.org"};
    // At member level no raw scan of the bytes happens, so the plain address must come through the
    // decoding as well.
    QTest::newRow("member") << text << int(Level::Member) << QByteArrayList{"escaped@example.org", "raw@example.org"};
    // In a file the plain address is still left to the raw scan, but the UTF-16 one is found by
    // the decoding.
    QTest::newRow("UTF-16 in a file") << "raw@example.org " + wide << int(Level::File)
                                      << QByteArrayList{"wide@example.org"};
}

void TestDecodeContext::plainTextAtEachLevel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, level);
    QFETCH(QByteArrayList, expected);
    // The level travels through the data table as int and is cast back here.
    QCOMPARE(decodeBytes(bytes, DecoderRegistry{}, Level(level)).addresses, expected);
}

// Text before a nested stream does not run on into it, nor it into the text after it.
void TestDecodeContext::nestedStreamsStayApart()
{
    DecoderRegistry registry;
    registry.add({QLatin1StringView("parent"), [](QByteArrayView head) { return head.startsWith("PARENT"); },
                  [](ByteStream& stream, DecodeContext& context) {
                      readAllOf(stream);
                      context.text().text("jane.doe@");
                      const QByteArray inner = "example.org joe.doe@";
                      MemoryStream member(inner);
                      context.decodeStream(member, QStringLiteral("inner"));
                      context.text().text("example.net");
                      context.text().text(" ann@");
                      context.text().text("example.com");
                  }});
    QCOMPARE(decodeBytes("PARENT", registry, Level::File).addresses, QByteArrayList{"ann@example.com"});
}

void TestDecodeContext::depthLimitReadsDeeperStreamsAsPlainText()
{
    DecoderRegistry registry;
    registry.add(nesting());
    DecodeLimits limits;
    limits.maxDepth = 3;
    const Decoded decoded = decodeBytes("NEST NEST NEST NEST NEST jane@example.org", registry, Level::File, limits);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane@example.org"});
    QCOMPARE(decoded.problems,
             QStringList{"level/level/level/level: nested more than 3 levels deep: read as plain text"});
    // Three NESTs end exactly at depth 3, which is within the limit, so nothing is reported.
    QCOMPARE(decodeBytes("NEST NEST NEST jane@example.org", registry, Level::File, limits).problems, QStringList{});
}

void TestDecodeContext::decodedBytesLimitEndsTheFile()
{
    DecoderRegistry registry;
    registry.add({QLatin1StringView("bomb"), [](QByteArrayView head) { return head.startsWith("BOMB"); },
                  [](ByteStream& stream, DecodeContext& context) {
                      readAllOf(stream);
                      EndlessStream endless;
                      // EndlessStream never ends, so only maxDecodedBytes stops this read.
                      context.decodeStream(endless, QStringLiteral("bomb.txt"));
                      // This report comes after the limit is reached. It is absent from the
                      // expected problems, so hitting the limit ends the whole file and not only
                      // the member.
                      context.report(QStringLiteral("a consequence"));
                  }});
    DecodeLimits limits;
    // 10 << 20 is 10485760 bytes, the number the expected problem text shows.
    limits.maxDecodedBytes = 10 << 20;
    const Decoded decoded = decodeBytes("BOMB", registry, Level::File, limits);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane@example.org"});
    QCOMPARE(decoded.problems, QStringList{"bomb.txt: decodes to more than 10485760 bytes: the rest is not read"});
}

void TestDecodeContext::problemsNameTheMemberAndAreBounded()
{
    DecoderRegistry registry;
    registry.add(nesting());
    registry.add({QLatin1StringView("complain"), [](QByteArrayView head) { return head.startsWith("COMPLAIN"); },
                  [](ByteStream&, DecodeContext& context) {
                      // 150 reports come from two levels down, below the file and its first
                      // member.
                      for (int i = 0; i < 150; ++i)
                          context.report(QStringLiteral("problem %1").arg(i));
                  }});
    const Decoded decoded = decodeBytes("NEST NEST COMPLAIN", registry, Level::File);
    // 101 problems in all: the first 100 are kept with their path level/level, and then one line
    // stands for the 50 that are dropped.
    QCOMPARE(decoded.problems.size(), 101);
    QCOMPARE(decoded.problems.first(), QStringLiteral("level/level: problem 0"));
    QCOMPARE(decoded.problems.at(99), QStringLiteral("level/level: problem 99"));
    // The closing line has an empty path, so it is not tied to any member.
    QCOMPARE(decoded.problems.last(), QStringLiteral(": further problems not reported"));
}

void TestDecodeContext::readErrorOfTheFileIsReported()
{
    QByteArrayList found;
    QStringList problems;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    const DecodeContext::ProblemSink report = [&](const QString& path, const QString& what) {
        problems.append(path + QStringLiteral(": ") + what);
    };
    const DecoderRegistry registry;
    DecodeContext context(registry, DecodeLimits{}, Recognizer::lettersOnly(), collect, report);
    // The address cut off by the error is dropped, as the raw scan drops it.
    FailingStream file("jane&#64;example.org and joe&#64;example.org");
    // FailingStream hands over the whole text in one read, then fails. jane's address ends at the
    // following space. joe's runs to the very end of the text and is still open when the error
    // comes, so it is dropped.
    context.decodeFile(file);
    QCOMPARE(found, QByteArrayList{"jane@example.org"});
    // The error is reported against the file itself, whose path is empty.
    QCOMPARE(problems, QStringList{": read error"});
}

void TestDecodeContext::rawScanReplacedOnlyForTheFile()
{
    DecoderRegistry registry;
    registry.add(nesting());
    registry.add({QLatin1StringView("replace"), [](QByteArrayView head) { return head.startsWith("REPLACE"); },
                  [](ByteStream&, DecodeContext& context) { context.replaceRawScan(); }});
    // replaceRawScan sets the flag only when called by the decoder of the top stream at file
    // level.
    QVERIFY(decodeBytes("REPLACE", registry, Level::File).rawScanReplaced);
    // Called from the nested member, two levels below NEST, it leaves the flag false.
    QVERIFY(!decodeBytes("NEST REPLACE", registry, Level::File).rawScanReplaced);
    // At member level there is no raw scan of the top stream to replace.
    QVERIFY(!decodeBytes("REPLACE", registry, Level::Member).rawScanReplaced);
}

void TestDecodeContext::limitsForFileSize_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("expected");
    const qint64 gib = qint64(1) << 30;
    QTest::newRow("empty") << qint64(0) << gib;
    QTest::newRow("small") << qint64(1000) << gib;
    // A 10 GiB file is expected to allow 2000 GiB of decoded bytes, far above the 1 GiB floor that
    // the empty and small rows get.
    QTest::newRow("large") << 10 * gib << 2000 * gib;
    // Half the qint64 maximum times a factor as large as the one in the row above would overflow.
    // The expected result is clamped to the qint64 maximum.
    QTest::newRow("beyond any product") << std::numeric_limits<qint64>::max() / 2 << std::numeric_limits<qint64>::max();
}

void TestDecodeContext::limitsForFileSize()
{
    QFETCH(qint64, fileSize);
    QFETCH(qint64, expected);
    const DecodeLimits limits = DecodeLimits::forFileSize(fileSize);
    QCOMPARE(limits.maxDecodedBytes, expected);
    // Only a floor is checked for the depth: maxDepth must be at least 5.
    QVERIFY(limits.maxDepth >= 5);
}

QTEST_GUILESS_MAIN(TestDecodeContext)
#include "tst_decodecontext.moc"
