#include "DecodeFixtures.h"

#include "decode/EscapeFilter.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

class TestEscapeFilter : public QObject {
    Q_OBJECT

private slots:
    void findsEscapedAddresses_data();
    void findsEscapedAddresses();
    void passesOnOnlyTheRegions_data();
    void passesOnOnlyTheRegions();
    void piecesGiveWhatTheWholeGives_data();
    void piecesGiveWhatTheWholeGives();
    void digitsFollowTheNumbersSwitch();
    void cutShortDropsOnlyTheRegionBeingBuilt();
};

void TestEscapeFilter::findsEscapedAddresses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArrayList jane{"jane@example.org"};
    QTest::newRow("decimal reference") << QByteArray("mail jane&#64;example.org now") << jane;
    QTest::newRow("hex reference") << QByteArray("jane&#x40;example.org") << jane;
    QTest::newRow("hex reference, capitals")
        << QByteArray("jane&#X4A;ane&#x2E;doe&#X40;example.org") << QByteArrayList{"janejane.doe@example.org"};
    // Leading zeros are accepted, as long as the digit count stays within the limit that the "too
    // many digits" row exceeds.
    QTest::newRow("leading zeros") << QByteArray("jane&#0000064;example&#x0002e;org") << jane;
    // A reference without its semicolon still ends at the first character that is not a digit.
    QTest::newRow("no semicolon") << QByteArray("jane&#64example.org") << jane;
    // Named references are decoded only for the names this filter knows, so "&at;" further down
    // gives nothing.
    QTest::newRow("named at") << QByteArray("jane&commat;example.org") << jane;
    QTest::newRow("named full stop") << QByteArray("jane@example&period;org") << jane;
    QTest::newRow("named underscore") << QByteArray("jane&lowbar;doe&commat;example.org")
                                      << QByteArrayList{"jane_doe@example.org"};
    QTest::newRow("every character escaped")
        << QByteArray("&#106;&#97;&#110;&#101;&#64;&#101;&#120;&#97;&#109;&#112;&#108;&#101;&#46;&#111;&#114;&#103;")
        << jane;
    // Percent escapes count inside a mailto URL, and the scheme matches in any case.
    QTest::newRow("mailto percent") << QByteArray("<a href=\"mailto:jane%40example.org\">x</a>") << jane;
    QTest::newRow("mailto percent, capital scheme") << QByteArray("MailTo:jane%40example.org") << jane;
    // The whole mailto URL is decoded, query included, so the cc address also comes out.
    QTest::newRow("mailto, whole URL decoded")
        << QByteArray("mailto:%6Aane%2edoe%40example.org?subject=hi%20there&cc=joe%40example.net")
        << QByteArrayList{"jane.doe@example.org", "joe@example.net"};
    QTest::newRow("mailto with a reference") << QByteArray("href='mailto:jane&#64;example.org'") << jane;
    // JSON and script escapes are undone the same way as references.
    QTest::newRow("json \\u0040") << QByteArray("{\"mail\": \"jane\\u0040example.org\"}") << jane;
    QTest::newRow("script \\u002e and \\x40") << QByteArray("s = 'jane\\x40example\\u002Eorg';") << jane;
    // The escaped separator ends the region, so "more" is not joined onto the address.
    QTest::newRow("region ends at a separator") << QByteArray("jane&#64;example.org&#32;more") << jane;
    // Outside a mailto URL, percent escapes are left alone and make no region.
    QTest::newRow("percent outside mailto")
        << QByteArray("http://example.org/?to=jane%40example.org") << QByteArrayList{};
    // An escape that yields a character not allowed in an address makes no region.
    QTest::newRow("ampersand escape of a non-address character")
        << QByteArray("jane&#33;example.org") << QByteArrayList{};
    QTest::newRow("unknown name") << QByteArray("jane&at;example.org") << QByteArrayList{};
    // A value beyond Unicode, or more digits than allowed, rejects the escape. This holds even
    // though the digits, once their leading zeros are dropped, would name a valid character.
    QTest::newRow("escape beyond Unicode") << QByteArray("jane&#x40000000000040;example.org") << QByteArrayList{};
    QTest::newRow("too many digits") << QByteArray("jane&#00000000000000064;example.org") << QByteArrayList{};
    // A reference cut off by the end of the text gives nothing.
    QTest::newRow("truncated at the end") << QByteArray("jane&#6") << QByteArrayList{};
    // A run of 300 letters before the escape is too long to be part of an address.
    QTest::newRow("run too long to be an address")
        << QByteArray(QByteArray(300, 'k') + "&#64;example.org") << QByteArrayList{};
    // 242 letters plus "@example.org" make a 254-byte address, which is still accepted.
    QTest::newRow("run just short enough") << QByteArray(" " + QByteArray(242, 'k') + "&#64;example.org")
                                           << QByteArrayList{QByteArray(242, 'k') + "@example.org"};
}

void TestEscapeFilter::findsEscapedAddresses()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(harvestThrough<EscapeFilter>(text), expected);
}

void TestEscapeFilter::passesOnOnlyTheRegions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // No escape is undone here: "&", the literal "\\n" and the plain address start no region, so
    // nothing is passed on.
    QTest::newRow("plain text") << QByteArray("Write to jane@example.org & see http://example.org:80/ \\n")
                                << QByteArray();
    QTest::newRow("one region among plain text")
        << QByteArray("see joe@example.net or jane&#64;example.org, thanks") << QByteArray("jane@example.org|");
    QTest::newRow("two regions") << QByteArray("a&#64;b c\\u0040d") << QByteArray("a@b|c@d|");
    // Once a mailto URL holds an escape it is passed on whole, up to its closing quote, with %20
    // turned into a space.
    QTest::newRow("mailto URL") << QByteArray("<a href=\"mailto:jane%40example.org?subject=a%20b\">")
                                << QByteArray("jane@example.org?subject=a b|");
    // A mailto URL with no escape in it passes nothing on.
    QTest::newRow("mailto without escapes") << QByteArray("mailto:jane@example.org ") << QByteArray();
    // An escape late in the URL is enough to pass on the URL from its start.
    QTest::newRow("mailto with a late escape") << QByteArray("mailto:jane@example.org?cc=joe%40example.net")
                                               << QByteArray("jane@example.org?cc=joe@example.net|");
}

void TestEscapeFilter::passesOnOnlyTheRegions()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(recordThrough<EscapeFilter>(text), expected);
}

void TestEscapeFilter::piecesGiveWhatTheWholeGives_data()
{
    QTest::addColumn<qsizetype>("maxPiece");
    QTest::newRow("pieces of 1 byte") << qsizetype(1);
    QTest::newRow("pieces up to 7 bytes") << qsizetype(7);
    QTest::newRow("pieces up to 300 bytes") << qsizetype(300);
    QTest::newRow("pieces up to 5000 bytes") << qsizetype(5000);
}

// Escapes and long runs cut anywhere by the pieces, in the small and the large paths.
void TestEscapeFilter::piecesGiveWhatTheWholeGives()
{
    QFETCH(qsizetype, maxPiece);
    static const QByteArray pieces[] = {"jane", "&#64;", "&#x40;", "example",  ".",    "&#46;",    "org",
                                        " ",    "\n",    "&amp;",  "\\u0040",  "\\x4", "mailto:",  "%40",
                                        "%2",   "k",     "&#",     "&commat;", "_",    "&period;", "\""};
    // A fixed seed makes the text the same on every run.
    QRandomGenerator random(7);
    QByteArray text;
    while (text.size() < 200000) {
        // About one piece in a hundred is a run of 200 to 299 q's, so that long runs also get cut
        // across piece boundaries.
        if (random.bounded(100) == 0)
            text += QByteArray(200 + random.bounded(100), 'q');
        else
            text += pieces[random.bounded(int(std::size(pieces)))];
    }
    // The reference output comes from feeding the text in one call.
    const QByteArray whole = recordThrough<EscapeFilter>(text);
    // Requires many decoded regions, so the comparison cannot pass on two near-empty outputs.
    QVERIFY(whole.count('@') > 1000);
    // Feeds the same text in pieces no larger than maxPiece, and the output must match byte for
    // byte.
    QCOMPARE(recordThrough<EscapeFilter>(text, maxPiece), whole);
}

void TestEscapeFilter::digitsFollowTheNumbersSwitch()
{
    const QByteArray text = "jane2&#64;example.org";
    // With the switch off, "jane2" is not taken as address text before the escape, and nothing is
    // found. With it on, the address keeps its digit.
    QCOMPARE(harvestThrough<EscapeFilter>(text, 0, false), QByteArrayList{});
    QCOMPARE(harvestThrough<EscapeFilter>(text, 0, true), QByteArrayList{"jane2@example.org"});
}

void TestEscapeFilter::cutShortDropsOnlyTheRegionBeingBuilt()
{
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(Recognizer::lettersOnly(), collect);
    EscapeFilter filter(tokens);
    // jane's region ends at the space after it. joe's has no end within the text.
    filter.text("jane&#64;example.org and joe&#64;example.org");
    // cutShort drops only the region still being built. The finished one has already been passed
    // on.
    filter.cutShort();
    QCOMPARE(found, QByteArrayList{"jane@example.org"});
}

QTEST_GUILESS_MAIN(TestEscapeFilter)
#include "tst_escapefilter.moc"
