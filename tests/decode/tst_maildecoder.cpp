/*
 * Tests the mail decoder: which heads it claims as mail, and whether headers, encoded words and
 * bodies in quoted-printable, base64 and uuencode are decoded. It also checks that mbox files are
 * read message by message, with attachments decoded through the container decoders, and how
 * truncated or unparsable mail is handled. Messages are built from kHeaders and the multipart and
 * base64Part helpers and decoded at file level with containerRegistry. rawAddresses runs the raw
 * byte scan on its own, so one test can show that the decoded addresses, which replace that scan,
 * lose none of what it finds.
 */
#include "ContainerFixtures.h"

#include "decode/MailDecoder.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A message from header lines and a body, with CR LF line ends when asked.
QByteArray message(const QByteArray& headers, const QByteArray& body, bool crlf = false)
{
    // The added newline is the blank line that ends the header block, so the headers must already
    // end in a newline.
    QByteArray text = headers + "\n" + body;
    // The replacement runs after joining, so headers and body alike get CR LF.
    if (crlf)
        text.replace("\n", "\r\n");
    return text;
}

const QByteArray kHeaders = "From: Ann Sender <ann@example.com>\nTo: Bo <bo@example.net>\nSubject: Plans\n"
                            "Date: Mon, 4 Mar 2024 10:00:00 +0100\nMIME-Version: 1.0\n";

QByteArray multipart(const QByteArrayList& parts, const QByteArray& prologue = QByteArray(),
                     const QByteArray& epilogue = QByteArray())
{
    // The prologue sits between the header block and the first boundary.
    QByteArray text = kHeaders + "Content-Type: multipart/mixed; boundary=\"b0\"\n\n" + prologue;
    for (const QByteArray& part : parts)
        text += "\n--b0\n" + part;
    // The closing "--b0--" comes before the epilogue, so the epilogue lies outside every part.
    return text + "\n--b0--\n" + epilogue;
}

QByteArray base64Part(const QByteArray& type, const QByteArray& fileName, const QByteArray& content)
{
    // The disposition line is left out when fileName is empty, which gives an unnamed attachment.
    return "Content-Type: " + type + "\nContent-Transfer-Encoding: base64\n" +
           (fileName.isEmpty() ? QByteArray() : "Content-Disposition: attachment; filename=\"" + fileName + "\"\n") +
           "\n" + base64Lines(content);
}

// The addresses the raw scan finds in the bytes.
QByteArrayList rawAddresses(const QByteArray& bytes)
{
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(Recognizer::lettersOnly(), collect);
    tokens.text(bytes);
    tokens.boundary();
    return sortedUnique(found);
}

Decoded decodeMail(const QByteArray& bytes)
{
    // Decoded at file level, the only level where rawScanReplaced can become true.
    return decodeBytes(bytes, containerRegistry(), Level::File);
}

} // namespace

class TestMailDecoder : public QObject {
    Q_OBJECT

private slots:
    void recognisedByItsHeaders_data();
    void recognisedByItsHeaders();
    void whatAReaderSees_data();
    void whatAReaderSees();
    void rawScanFindsNothingMore_data();
    void rawScanFindsNothingMore();
    void mboxMessagesAreReadOneByOne();
    void attachmentsAreDecodedInDepth();
    void largeAttachmentStreamsThrough();
    void truncatedMessageKeepsWhatCameBefore();
    void unparsableMailIsReadAsPlainText();
};

void TestMailDecoder::recognisedByItsHeaders_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("mail");
    QTest::newRow("message") << message(kHeaders, "Hi") << true;
    QTest::newRow("message, CR LF") << message(kHeaders, "Hi", true) << true;
    // An mbox "From " line before the headers is still claimed as mail.
    QTest::newRow("mbox") << "From ann@example.com Mon Mar  4 10:00:00 2024\n" + message(kHeaders, "Hi") << true;
    // A folded header line, continued by a tab, still counts as a header line.
    QTest::newRow("folded header") << QByteArray("Received: from a\n\tby b\nSubject: x\n\nHi") << true;
    QTest::newRow("MIME document") << QByteArray("Content-Type: text/plain\n\nHi") << true;
    // A block of header lines is claimed even without the blank line that would end it.
    QTest::newRow("header block beyond the head") << QByteArray("X-Note: a\nSubject: b\nX-Other: c") << true;
    // A mail field followed by prose is not claimed.
    QTest::newRow("prose after a mail field") << QByteArray("Subject: hello\nThis is my note.\n") << false;
    // Header-like fields that are not mail fields are not claimed.
    QTest::newRow("fields of no mail") << QByteArray("Host: example.org\nAccept: */*\n\n") << false;
    // A status line in front of the fields prevents a claim.
    QTest::newRow("status line first") << QByteArray("HTTP/1.1 200 OK\nContent-Type: text/html\n\n") << false;
    // A continuation line cannot open the head.
    QTest::newRow("continuation first") << QByteArray(" Subject: x\n\n") << false;
    // An mbox-like "From " line with no header block after it is not mail.
    QTest::newRow("mbox line alone") << QByteArray("From here on, we write.\nMore prose.\n") << false;
    QTest::newRow("plain text") << QByteArray("Dear Ann,\nplease write.\n") << false;
}

void TestMailDecoder::recognisedByItsHeaders()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, mail);
    // The head test and the registry's choice must agree.
    QCOMPARE(looksLikeMail(head), mail);
    QCOMPARE(claimedBy(head) == "mail", mail);
}

void TestMailDecoder::whatAReaderSees_data()
{
    QTest::addColumn<QByteArray>("mail");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArrayList senders = {"ann@example.com", "bo@example.net"};
    // Adds the two kHeaders addresses, then sorts and drops duplicates, matching the order the
    // decoded addresses are compared in.
    const auto with = [&](QByteArrayList more) {
        more += senders;
        return sortedUnique(more);
    };
    // qp ends with the blank line, but message adds its own, so each use drops the last newline.
    const QByteArray qp = "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n";
    QTest::newRow("quoted-printable =3D")
        << message(kHeaders + qp.first(qp.size() - 1), "<a title=3Dnils@example.com>\n") << with({"nils@example.com"});
    // A soft line break, "=" at the end of a line, joins hector and @fabrikam.net, which the raw
    // bytes keep apart.
    QTest::newRow("quoted-printable soft line break")
        << message(kHeaders + qp.first(qp.size() - 1),
                   "Write to hector=\n@fabrikam.net or to lena.m=\nark@example.org\n")
        << with({"hector@fabrikam.net", "lena.mark@example.org"});
    // The same decoding must hold with CR LF line ends.
    QTest::newRow("quoted-printable, CR LF")
        << message(kHeaders + qp.first(qp.size() - 1), "title=3Dnils@example.com and hector=\n@fabrikam.net\n", true)
        << with({"hector@fabrikam.net", "nils@example.com"});
    QTest::newRow("base64 body") << message(kHeaders + "Content-Transfer-Encoding: base64\n",
                                            QByteArray("Reply to kim@example.org please.").toBase64() + "\n")
                                 << with({"kim@example.org"});
    // Encoded words in the Cc and Reply-To fields are decoded before addresses are sought.
    QTest::newRow("encoded words, Q") << message(kHeaders + "Cc: =?UTF-8?Q?Ir=C3=A9ne?= <irene@example.org>\n"
                                                            "Reply-To: =?UTF-8?Q?carl=40example.org?=\n",
                                                 "Hi")
                                      << with({"carl@example.org", "irene@example.org"});
    // Adjacent encoded words are joined without the space between them, so an address split across
    // two of them is found.
    QTest::newRow("address split over two Q words")
        << message(kHeaders + "Comments: =?UTF-8?Q?ask_petra.l?= =?UTF-8?Q?und@example.com_first?=\n", "Hi")
        << with({"petra.lund@example.com"});
    // The same joining applies to B words when the first word ends in padding.
    QTest::newRow("address split over two B words, padded")
        << message(kHeaders + "Comments: =?UTF-8?B?RGVwdXR5OiBrYXJsLm55bWFuQGV4YQ==?= =?UTF-8?B?bXBsZS5uZXQ=?=\n", "Hi")
        << with({"karl.nyman@example.net"});
    // Addresses in trace and ID fields are read as well as those in the address fields.
    QTest::newRow("header fields of every kind")
        << message(kHeaders + "Received: from mx by mail for <rcpt@example.org>; Mon, 4 Mar 2024\n"
                              "Message-ID: <abc.def@mail.example.org>\nX-Sender: xs@example.org\n",
                   "Hi")
        << with({"abc.def@mail.example.org", "rcpt@example.org", "xs@example.org"});
    // Text in the prologue and the epilogue, outside every part, is read too.
    QTest::newRow("plain part, prologue and epilogue")
        << multipart({"Content-Type: text/plain\n\nplain part pia@example.org"}, "prologue pre@example.org\n",
                     "epilogue post@example.org\n")
        << with({"pia@example.org", "post@example.org", "pre@example.org"});
    // A message/rfc822 part is decoded as a message with its own headers and transfer encoding.
    QTest::newRow("forwarded message")
        << multipart({"Content-Type: message/rfc822\n\nFrom: inner@example.org\nSubject: Fwd\n"
                      "Content-Transfer-Encoding: quoted-printable\n\nsee title=3Dolle@example.com\n"})
        << with({"inner@example.org", "olle@example.com"});
    // The uuencoded body is decoded, and the expected address exists only in its decoded form.
    QTest::newRow("uuencoded part")
        << multipart({"Content-Type: text/plain\nContent-Transfer-Encoding: x-uuencode\n\nbegin 644 a.txt\n"
                      "3;6%I;\"!U94!E>&%M<&QE+F]R9P``\n`\nend\n"})
        << with({"ue@example.org"});
}

// Headers decoded, bodies decoded, nothing of the raw bytes' fragments: the decoded text replaces
// the raw scan of the file.
void TestMailDecoder::whatAReaderSees()
{
    QFETCH(QByteArray, mail);
    QFETCH(QByteArrayList, expected);
    const Decoded decoded = decodeMail(mail);
    QCOMPARE(decoded.addresses, expected);
    QCOMPARE(decoded.problems, QStringList{});
    QVERIFY(decoded.rawScanReplaced);
}

void TestMailDecoder::rawScanFindsNothingMore_data()
{
    QTest::addColumn<QByteArray>("mail");
    QTest::addColumn<QByteArrayList>("fragments");
    QTest::newRow("headers and a plain body")
        << message(kHeaders + "Received: by mx for <rcpt@example.org>\nBcc: b1@example.org, b2@example.org\n",
                   "Hi carla@example.org,\nmail <dan@example.com>.\n")
        << QByteArrayList{};
    // The raw scan takes the "D" of "=3D" into the first address and stops the second at the soft
    // line break. Neither fragment may appear among the decoded addresses. The ">From" line is
    // body text, so its address must still be found by decoding.
    QTest::newRow("mbox with quoted-printable")
        << "From ann@example.com Mon Mar  4 10:00:00 2024\n" +
               message(kHeaders + "Content-Transfer-Encoding: quoted-printable\n",
                       "to=3Dvalter.ek@example.com and wivi.lang@fabri=\nkam.net\n>From x@example.org\n") +
               "\nFrom bo@example.net Tue Mar  5 10:00:00 2024\nFrom: bo@example.net\nSubject: "
               "two\n\nsecond@example.org\n"
        << QByteArrayList{"dvalter.ek@example.com", "wivi.lang@fabri"};
}

// Every address the raw scan finds, except the fragments of encodings, is among the decoded ones:
// replacing the raw scan loses nothing.
void TestMailDecoder::rawScanFindsNothingMore()
{
    QFETCH(QByteArray, mail);
    QFETCH(QByteArrayList, fragments);
    const Decoded decoded = decodeMail(mail);
    QVERIFY(decoded.rawScanReplaced);
    // rawAddresses lists each distinct address once. Every one that is not a fragment must also be
    // among the decoded addresses.
    for (const QByteArray& address : rawAddresses(mail)) {
        if (!fragments.contains(address))
            QVERIFY2(decoded.addresses.contains(address), address.constData());
    }
    for (const QByteArray& fragment : fragments)
        QVERIFY2(!decoded.addresses.contains(fragment), fragment.constData());
}

void TestMailDecoder::mboxMessagesAreReadOneByOne()
{
    QByteArray mbox;
    // Three messages, each holding a quoted-printable part and a zip sent as base64. The letter
    // tag keeps their addresses apart.
    for (const char letter : {'b', 'c', 'd'}) {
        const QByteArray tag(1, letter);
        mbox += "From sender" + tag + "@example.org Mon Mar  4 10:00:00 2024\n";
        mbox += multipart(
            {"Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nto=3Dqp" + tag +
                 "@example.org\n",
             base64Part("application/zip", "m.zip", makeArchive("zip", {{"a.txt", "zipped" + tag + "@example.org"}}))});
        mbox += "\n";
    }
    // The fourth message is a single-part zip with its last 8 bytes chopped off.
    mbox += "From last@example.org Mon Mar  4 10:00:00 2024\n" + kHeaders +
            "Content-Type: application/zip\n"
            "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"cut.zip\"\n\n" +
            makeArchive("zip", {{"a.txt", "cut@example.org"}}).chopped(8).toBase64() + "\n";
    const Decoded decoded = decodeMail(mbox);
    QCOMPARE(
        decoded.addresses,
        (QByteArrayList{"ann@example.com", "bo@example.net", "cut@example.org", "last@example.org", "qpb@example.org",
                        "qpc@example.org", "qpd@example.org", "senderb@example.org", "senderc@example.org",
                        "senderd@example.org", "zippedb@example.org", "zippedc@example.org", "zippedd@example.org"}));
    // The problem path names the message by its number in the mbox and the attachment by its file
    // name.
    QCOMPARE(decoded.problems, QStringList{"message 4/cut.zip: damaged zip directory: its end record is missing"});
    QVERIFY(decoded.rawScanReplaced);
}

void TestMailDecoder::attachmentsAreDecodedInDepth()
{
    // The TJ array splits the address into two strings with a spacing number between them, and the
    // PDF decoder must join them.
    const QByteArray pdf = makePdf({pageText("[(pdf.re) 20 (ader@example.org)] TJ")});
    const QByteArray inner = message("From: fwd@example.org\nSubject: inner\nContent-Type: text/plain\n"
                                     "Content-Transfer-Encoding: quoted-printable\n",
                                     "forwarded title=3Dqp@example.org\n");
    // The gzip holds a whole mail message, whose quoted-printable body must be decoded in turn.
    const QByteArray mail = multipart({base64Part("application/pdf", "scan.pdf", pdf),
                                       base64Part("application/gzip", "old.eml.gz", compress(inner, "gzip")),
                                       base64Part("application/octet-stream", QByteArray(), "unnamed@example.org")});
    const Decoded decoded = decodeMail(mail);
    QCOMPARE(decoded.addresses, (QByteArrayList{"ann@example.com", "bo@example.net", "fwd@example.org",
                                                "pdf.reader@example.org", "qp@example.org", "unnamed@example.org"}));
}

// An attachment larger than the spool keeps in memory is read from the temporary file.
void TestMailDecoder::largeAttachmentStreamsThrough()
{
    QByteArray big = "head@example.org\n";
    // 12 << 20 is 12 MiB. The addresses at the head and the tail show that no part is lost on
    // either side of the switch to the temporary file.
    while (big.size() < 12 << 20)
        big += "line " + QByteArray::number(big.size()) + " of a large attachment\n";
    big += "tail@example.org\n";
    const Decoded decoded = decodeMail(multipart({base64Part("text/plain", "big.txt", big)}));
    QCOMPARE(decoded.addresses,
             (QByteArrayList{"ann@example.com", "bo@example.net", "head@example.org", "tail@example.org"}));
}

void TestMailDecoder::truncatedMessageKeepsWhatCameBefore()
{
    const QByteArray mail = multipart(
        {"Content-Type: text/plain\n\nfirst@example.org", base64Part("text/plain", "b.txt", "second@example.org\n")});
    // The cut falls right before the closing boundary, so both parts are whole and their addresses
    // are kept.
    const Decoded decoded = decodeMail(mail.first(mail.indexOf("--b0--")));
    QCOMPARE(decoded.addresses,
             (QByteArrayList{"ann@example.com", "bo@example.net", "first@example.org", "second@example.org"}));
    // The missing end is reported against the file, whose path is empty.
    QCOMPARE(decoded.problems, QStringList{": truncated mail message"});
}

// Bytes the mail decoder is handed but GMime cannot parse are read as plain text, and reported.
void TestMailDecoder::unparsableMailIsReadAsPlainText()
{
    DecoderRegistry registry;
    // The head check accepts anything, so the mail decoder is handed bytes that are not mail.
    registry.add({QLatin1StringView("anything"), [](QByteArrayView) { return true; }, mailDecoder().decode});
    const Decoded decoded = decodeBytes("no header: here\n jane@example.org", registry, Level::Member);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane@example.org"});
    // At member level the problem path is "member".
    QCOMPARE(decoded.problems, QStringList{"member: unreadable mail message"});
    // The flag stays false, as it always does at member level.
    QVERIFY(!decoded.rawScanReplaced);
}

QTEST_GUILESS_MAIN(TestMailDecoder)
#include "tst_maildecoder.moc"
