// The records between a scan run and its decoding worker.
#include "harvest/DecodeProtocol.h"

#include <QTest>

using namespace sorvane::decodeprotocol;

namespace {

// Builds a well-formed request with encodeRequest and then overwrites byte 0 with flags. A row can
// then send a flag byte other than the ones the numbers field sets while every other field stays
// well formed. Limits and path go in as given, negatives included.
QByteArray requestPayload(char flags, qint64 maxDecodedBytes, qint32 maxDepth, qint32 maxMembers, QByteArray path)
{
    DecodeRequest request;
    request.maxDecodedBytes = maxDecodedBytes;
    request.maxDepth = maxDepth;
    request.maxMembers = maxMembers;
    request.path = std::move(path);
    QByteArray payload = encodeRequest(request);
    payload[0] = flags;
    return payload;
}

} // namespace

class TestDecodeProtocol : public QObject {
    Q_OBJECT

private slots:
    void requestRoundTrip_data();
    void requestRoundTrip();
    void badRequestsRefused_data();
    void badRequestsRefused();
    void recordsSurviveAnySplit();
    void brokenStreams_data();
    void brokenStreams();
    void problems_data();
    void problems();
    void addressLists_data();
    void addressLists();
};

void TestDecodeProtocol::requestRoundTrip_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<qint64>("maxDecodedBytes");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("defaults") << false << qint64(0) << QByteArray("/tmp/a.txt");
    // 5 << 40 is 5,497,558,138,880, more than 32 bits hold, so this row shows that the byte limit
    // travels as a full 64-bit value. \xe9 on its own is not valid UTF-8, and the path must still
    // come back byte for byte.
    QTest::newRow("a name that is not UTF-8, numbers on")
        << true << (qint64(5) << 40) << QByteArray("/tmp/caf\xe9.txt");
}

void TestDecodeProtocol::requestRoundTrip()
{
    QFETCH(bool, numbers);
    QFETCH(qint64, maxDecodedBytes);
    QFETCH(QByteArray, path);
    // maxDepth and maxMembers are fixed for both rows, so only the flag, the byte limit and the
    // path vary.
    DecodeRequest request;
    request.numbers = numbers;
    request.maxDecodedBytes = maxDecodedBytes;
    request.maxDepth = 7;
    request.maxMembers = 123456;
    request.path = path;
    DecodeRequest back;
    QVERIFY(decodeRequest(encodeRequest(request), &back));
    QCOMPARE(back.numbers, numbers);
    QCOMPARE(back.maxDecodedBytes, maxDecodedBytes);
    QCOMPARE(back.maxDepth, 7);
    QCOMPARE(back.maxMembers, 123456);
    QCOMPARE(back.path, path);
}

void TestDecodeProtocol::badRequestsRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    // Each row breaks one field of a payload that is otherwise well formed, so a refusal can only
    // come from that field.
    QTest::newRow("flags 2") << requestPayload(2, 0, 0, 0, "/a");
    QTest::newRow("flags with the top bit set") << requestPayload('\x81', 0, 0, 0, "/a");
    QTest::newRow("negative byte limit") << requestPayload(0, -1, 0, 0, "/a");
    QTest::newRow("negative depth") << requestPayload(0, 0, -1, 0, "/a");
    QTest::newRow("negative members") << requestPayload(0, 0, 0, -5, "/a");
    QTest::newRow("no path") << requestPayload(0, 0, 0, 0, "");
    // The explicit length of 4 keeps the zero byte, where the one-argument QByteArray constructor
    // would stop at it.
    QTest::newRow("a zero byte in the path") << requestPayload(0, 0, 0, 0, QByteArray("/a\0b", 4));
    // A three-byte payload that must be refused for its length alone.
    QTest::newRow("too short") << QByteArray("\0\0\0", 3);
}

void TestDecodeProtocol::badRequestsRefused()
{
    QFETCH(QByteArray, payload);
    DecodeRequest request;
    // Only the refusal is checked; what decodeRequest leaves in request on failure is not.
    QVERIFY(!decodeRequest(payload, &request));
}

void TestDecodeProtocol::recordsSurviveAnySplit()
{
    const QByteArray stream =
        record(RecordType::Ready, encodeReady()) + record(RecordType::Addresses, "\x10nils@example.com") +
        record(RecordType::Problem, encodeProblem("a.zip", "damaged")) + record(RecordType::End, "");
    // Each split point from 0 to the full size, both ends included, cuts the stream into two
    // feeds. At 0 the first feed is empty, and at size the second is. This covers a header or
    // payload cut at any byte.
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        RecordReader reader;
        QList<RecordType> types;
        QByteArrayList payloads;
        for (const QByteArray& piece : {stream.left(split), stream.mid(split)}) {
            reader.feed(piece);
            Record next;
            RecordReader::Status status;
            // Drains every record that the bytes fed so far complete; the loop stops on the first
            // status other than Record.
            while ((status = reader.next(&next)) == RecordReader::Status::Record) {
                types << next.type;
                payloads << next.payload.toByteArray();
            }
            // After each piece the reader must ask for more rather than report Broken, even when
            // the cut falls inside a header.
            QCOMPARE(status, RecordReader::Status::NeedMore);
        }
        QCOMPARE(types,
                 QList<RecordType>({RecordType::Ready, RecordType::Addresses, RecordType::Problem, RecordType::End}));
        // This payload's length byte and contents would show a record cut short or joined wrongly
        // at the split.
        QCOMPARE(payloads[1], QByteArray("\x10nils@example.com"));
        // Nothing may stay buffered once all four records have been read.
        QCOMPARE(reader.pending(), 0);
    }
}

void TestDecodeProtocol::brokenStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    // A header with type Z and zero bytes after it: the unknown type alone must make the stream
    // Broken.
    QTest::newRow("unknown type") << QByteArray("Z\0\0\0\0", 5);
    QTest::newRow("a length above the largest record") << QByteArray("A\x01\x00\x10\x00", 5);
    // The End record comes back as Record first; the stray ? after it must then give Broken, not
    // NeedMore.
    QTest::newRow("unknown type after a good record") << record(RecordType::End, "") + "?";
}

void TestDecodeProtocol::brokenStreams()
{
    QFETCH(QByteArray, stream);
    RecordReader reader;
    reader.feed(stream);
    Record next;
    RecordReader::Status status;
    // Good records are skipped here; only the status that ends the loop is checked.
    while ((status = reader.next(&next)) == RecordReader::Status::Record) {
    }
    QCOMPARE(status, RecordReader::Status::Broken);
}

void TestDecodeProtocol::problems_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("what");
    QTest::newRow("member and text") << encodeProblem(QStringLiteral("mail/ä.zip"), QStringLiteral("truncated")) << true
                                     << QStringLiteral("mail/ä.zip") << QStringLiteral("truncated");
    // An empty member is how a problem with the file itself travels, and it must round-trip
    // together with the text.
    QTest::newRow("the file itself") << encodeProblem(QString(), QStringLiteral("read error")) << true << QString()
                                     << QStringLiteral("read error");
    // The leading length counts more bytes than the three that follow it, so the member cannot be
    // read.
    QTest::newRow("member length past the end") << QByteArray("\x09\0\0\0abc", 7) << false << QString() << QString();
    // Two bytes, fewer than a length field needs.
    QTest::newRow("shorter than a length") << QByteArray("\x01\0", 2) << false << QString() << QString();
}

void TestDecodeProtocol::problems()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    QFETCH(QString, member);
    QFETCH(QString, what);
    QString gotMember;
    QString gotWhat;
    QCOMPARE(decodeProblem(payload, &gotMember, &gotWhat), valid);
    // On failure the outputs are not compared, so the decoder may leave them in any state.
    if (valid) {
        QCOMPARE(gotMember, member);
        QCOMPARE(gotWhat, what);
    }
}

void TestDecodeProtocol::addressLists_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArrayList>("addresses");
    QTest::newRow("two") << QByteArray("\x08"
                                       "a@b.info"
                                       "\x09"
                                       "c@d.co.uk")
                         << true << QByteArrayList{"a@b.info", "c@d.co.uk"};
    // An empty payload is a valid list of no addresses.
    QTest::newRow("none") << QByteArray() << true << QByteArrayList{};
    QTest::newRow("a zero length") << QByteArray("\0", 1) << false << QByteArrayList{};
    // A length byte of 255 followed by 255 bytes is complete as data, yet longer than the decoder
    // allows for an address.
    QTest::newRow("longer than an address can be")
        << QByteArray(1, char(255)) + QByteArray(255, 'a') << false << QByteArrayList{};
    QTest::newRow("running past the end") << QByteArray("\x08"
                                                        "a@b.info"
                                                        "\x05"
                                                        "ab")
                                          << false << QByteArrayList{"a@b.info"};
}

void TestDecodeProtocol::addressLists()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    QFETCH(QByteArrayList, addresses);
    QByteArrayList got;
    // The callback copies each view into a QByteArray so that the collected list compares against
    // the row's QByteArrayList.
    QCOMPARE(forEachAddress(payload, [&got](QByteArrayView address) { got << address.toByteArray(); }), valid);
    QCOMPARE(got, addresses);
}

QTEST_GUILESS_MAIN(TestDecodeProtocol)
#include "tst_decodeprotocol.moc"
