/*
 * Checks TokenSink, which receives text in pieces and reports the addresses it finds, and the
 * appendLatin1 helper. The tokens must match what FileScanner finds in the whole buffer, whatever
 * the piece sizes. boundary() ends the token being built, cutShort() discards it, and empty pieces
 * change nothing. appendLatin1 adds text to a byte array, with each UTF-16 unit beyond Latin-1
 * becoming a space.
 */
#include "DecodeFixtures.h"

#include "decode/TextSink.h"
#include "harvest/FileScanner.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

class TestTextSink : public QObject {
    Q_OBJECT

private slots:
    void tokenSinkCutsAsTheScannerDoes_data();
    void tokenSinkCutsAsTheScannerDoes();
    void boundaryEndsAToken();
    void cutShortDropsTheTokenBeingBuilt();
    void emptyPiecesChangeNothing();
    void latin1_data();
    void latin1();
};

void TestTextSink::tokenSinkCutsAsTheScannerDoes_data()
{
    QTest::addColumn<qsizetype>("maxPiece");
    QTest::addColumn<bool>("numbers");
    // Row "whole" passes 0; the other rows cap the length of each piece.
    QTest::newRow("whole") << qsizetype(0) << false;
    QTest::newRow("pieces of 1 byte") << qsizetype(1) << false;
    QTest::newRow("pieces up to 13 bytes, numbers") << qsizetype(13) << true;
    QTest::newRow("pieces up to 4000 bytes") << qsizetype(4000) << false;
}

// Pieces join: whatever their sizes, the tokens are those of the whole text.
void TestTextSink::tokenSinkCutsAsTheScannerDoes()
{
    QFETCH(qsizetype, maxPiece);
    QFETCH(bool, numbers);
    // The pieces include the separators ".", "@", "-", "_", a space, a byte above ASCII and a line
    // end, so tokens start and stop often.
    static const QByteArray pieces[] = {"jane", "doe", "MAIL", "org", "x",    "7",   "_",
                                        "-",    ".",   "@",    " ",   "\xe9", "\r\n"};
    QRandomGenerator random(3);
    QByteArray text;
    while (text.size() < 100000) {
        // About one step in 300 adds a local part of 250 to 259 letters, so overlong tokens must
        // be handled the same way both ways.
        if (random.bounded(300) == 0)
            text += QByteArray(250 + random.bounded(10), 'k') + "@mail.org";
        text += pieces[random.bounded(int(std::size(pieces)))];
    }
    const CharSet& charset = numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    QByteArrayList expected;
    // The scanner over the whole buffer gives the reference result.
    FileScanner(charset).scanBuffer(text, [&](QByteArrayView a) { expected.append(a.toByteArray()); });
    // Guards against a pass that tests nothing.
    QVERIFY(expected.size() > 100);

    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(charset, collect);
    feedInPieces(tokens, text, maxPiece);
    QCOMPARE(found, expected);
}

void TestTextSink::boundaryEndsAToken()
{
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(Recognizer::lettersOnly(), collect);
    tokens.text("jane.doe@");
    tokens.text("example.org");
    tokens.text(" joe.bloggs@");
    tokens.boundary();
    tokens.text("example.net");
    tokens.boundary();
    // The first address joins across two text calls. The boundary cuts "joe.bloggs@" from
    // "example.net", so only one address is found.
    QCOMPARE(found, QByteArrayList{"jane.doe@example.org"});
}

void TestTextSink::cutShortDropsTheTokenBeingBuilt()
{
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(Recognizer::lettersOnly(), collect);
    tokens.text("jane.doe@example.org joe.bloggs@example.ne");
    // Drops the unfinished token, so the following "t" starts afresh instead of completing
    // "example.net".
    tokens.cutShort();
    tokens.text("t ann@example.com");
    tokens.boundary();
    QCOMPARE(found, (QByteArrayList{"jane.doe@example.org", "ann@example.com"}));
}

// Decoders may pass empty pieces (an empty buffer's view has no data at all).
void TestTextSink::emptyPiecesChangeNothing()
{
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(Recognizer::lettersOnly(), collect);
    tokens.text(QByteArrayView());
    tokens.text("jane.doe@");
    tokens.text(QByteArray());
    tokens.text("example.org");
    tokens.text(QByteArrayView());
    // A boundary is still needed to flush the last token.
    tokens.boundary();
    QCOMPARE(found, QByteArrayList{"jane.doe@example.org"});
}

void TestTextSink::latin1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ASCII") << QStringLiteral("jane@example.org") << QByteArray("jane@example.org");
    // Characters up to U+00FF keep their single byte, including the no-break space.
    QTest::newRow("Latin-1") << QStringLiteral("caf\u00e9 \u00a0x") << QByteArray("caf\xe9 \xa0x");
    QTest::newRow("beyond Latin-1 is a separator")
        << QStringLiteral("jane\u2022doe@\u0430x.org") << QByteArray("jane doe@ x.org");
    // Each half of the surrogate pair is a unit beyond Latin-1, so the emoji becomes two spaces.
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"a\U0001F600b") << QByteArray("a  b");
}

void TestTextSink::latin1()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    // Starting with existing content shows that the helper appends rather than replaces.
    QByteArray out = "pre ";
    appendLatin1(out, text);
    QCOMPARE(out, "pre " + expected);
}

QTEST_GUILESS_MAIN(TestTextSink)
#include "tst_textsink.moc"
