/*
 * Checks that the RTF decoder reads only the text a reader sees. Words must join across formatting
 * groups, control words and escapes, and split where a paragraph, cell, separator or skipped
 * destination falls. Most rows wrap a body in a typical header whose tables must not leak text.
 * decodeWith runs a single decoder made from the RTF sniffer and decode function, at member level
 * unless a test asks for file level. Further tests cover truncated input, the nesting limit, and
 * replacement of the raw scan.
 */
#include "DecodeFixtures.h"

#include "decode/RtfTextDecoder.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A document as word processors write it: the header tables, then the body.
QByteArray rtfDocument(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
           "{\\colortbl ;\\red0\\green0\\blue255;}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
           "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 " +
           body + "\\par\r\n}\r\n";
}

Decoded decodeRtfBytes(const QByteArray& bytes, Level level = Level::Member)
{
    // The decoder is described by its name, sniffer and decode function.
    return decodeWith({QLatin1StringView("rtf"), sniffRtf, decodeRtf}, bytes, level);
}

} // namespace

class TestRtfText : public QObject {
    Q_OBJECT

private slots:
    void readsTheTextAReaderSees_data();
    void readsTheTextAReaderSees();
    void truncatedDocumentDropsItsLastWordAndIsReported();
    void deepNestingIsBounded();
    void replacesTheRawScanOfTheFile();
};

void TestRtfText::readsTheTextAReaderSees_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArrayList jane{"jane.doe@example.org"};
    // Closing a group ends the formatting but not the word.
    QTest::newRow("formatting group inside a word") << rtfDocument("Mail {\\b jane.d}oe@example.org now") << jane;
    // The space after a control word only delimits it, so the pieces join.
    QTest::newRow("control words inside a word") << rtfDocument("jane.d\\i oe@exa\\i0 mple.org") << jane;
    QTest::newRow("line ends of the file are not text") << rtfDocument("jane.d\r\noe@example.org") << jane;
    // The hex escape stands for the at sign, as the expected address shows.
    QTest::newRow("hex escape") << rtfDocument("jane.doe\\'40example.org") << jane;
    QTest::newRow("unicode escape with its fallback skipped") << rtfDocument("jane.doe\\u64?example.org") << jane;
    QTest::newRow("unicode escape, two fallback bytes")
        << rtfDocument("{\\uc2 jane.doe\\u64\\'3f\\'3fexample.org}") << jane;
    QTest::newRow("unicode escape without fallback") << rtfDocument("{\\uc0 jane.doe\\u64 example.org}") << jane;
    // A code point above 255 cannot go into the Latin-1 text and acts as a break, so "contact"
    // does not join the address.
    QTest::newRow("unicode beyond Latin-1 is a separator")
        << rtfDocument("contact\\u8226?jane.doe@example.org") << jane;
    // RTF writes code points above 32767 as negative numbers; -3912 is 61624, also beyond Latin-1.
    QTest::newRow("negative unicode is a separator") << rtfDocument("contact\\u-3912?jane.doe@example.org") << jane;
    QTest::newRow("literal braces and backslash") << rtfDocument("\\{jane.doe@example.org\\}\\\\x") << jane;
    QTest::newRow("optional hyphen joins, non-breaking hyphen is a hyphen")
        << rtfDocument("jane\\-doe@example.org jane\\_doe@example.org")
        << QByteArrayList{"jane-doe@example.org", "janedoe@example.org"};
    // \par ends a word, so "joe@" and "example.net" stay apart.
    QTest::newRow("paragraphs apart") << rtfDocument("contact\\par jane.doe@example.org\\par joe@\\par example.net")
                                      << jane;
    // \line, \tab, \cell and \row each end a word, as does the raw tab byte.
    QTest::newRow("line, tab, cell and row apart")
        << rtfDocument("a\\line jane.doe@example.org\\tab x\\cell joe@\\row example.net\tann@\\cell example.com")
        << jane;
    QTest::newRow("dashes and quotes are separators")
        << rtfDocument("x\\emdash jane.doe@example.org\\rquote s") << jane;
    // A bare document with no header: font table and style sheet entries look like addresses but
    // are skipped.
    QTest::newRow("tables and styles skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 joe@example.net;}}{\\stylesheet{\\s1 ann@example.com;}}"
                      "{\\colortbl;}jane.doe@example.org}")
        << jane;
    // \* marks a destination to be ignored when it is unknown, so its content is dropped.
    QTest::newRow("unknown ignorable destination skipped")
        << rtfDocument("{\\*\\foo joe@example.net}jane.doe@example.org") << jane;
    // Picture data is skipped with its group, so its hex digits never reach the tokens.
    QTest::newRow("picture data skipped")
        << rtfDocument("{\\pict\\pngblip 6a6f65406578616d706c652e6e6574}jane.doe@example.org") << jane;
    QTest::newRow("binary data skipped") << rtfDocument("x \\bin16 joe@example.net.jane.doe@example.org") << jane;
    // Info fields are read but kept apart, so the title, author and date groups do not run
    // together.
    QTest::newRow("document information read, each field apart")
        << QByteArray("{\\rtf1{\\info{\\title Contact}{\\author jane.doe@example.org}{\\creatim\\yr2024\\mo5}}x}")
        << jane;
    // A field's instruction, here a mailto link, is read as well as its displayed result; the
    // expected list is sorted.
    QTest::newRow("field instruction and result")
        << rtfDocument(
               "{\\field{\\*\\fldinst{HYPERLINK \"mailto:joe@example.net\"}}{\\fldrslt{\\ul jane.doe@example.org}}}")
        << QByteArrayList{"jane.doe@example.org", "joe@example.net"};
    // The footnote acts as a break: "contact" and "@example.net" around it do not join.
    QTest::newRow("footnote apart from the text around it")
        << rtfDocument("contact{\\footnote \\pard jane.doe@example.org}@example.net") << jane;
    // Under code page 932, byte 0x82 is a lead byte, so the following 'a' is consumed as its trail
    // byte and the address starts at "bc".
    QTest::newRow("double-byte code page: a trail byte is no letter")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 x\\'82abc@example.org}") << QByteArrayList{"bc@example.org"};
    // Under 1252 the same byte stands alone, and 'a' begins the address.
    QTest::newRow("single-byte code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252 x\\'82abc@example.org}") << QByteArrayList{"abc@example.org"};
}

void TestRtfText::readsTheTextAReaderSees()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArrayList, expected);
    const Decoded decoded = decodeRtfBytes(rtf);
    QCOMPARE(decoded.addresses, expected);
    QCOMPARE(decoded.problems, QStringList{});
}

void TestRtfText::truncatedDocumentDropsItsLastWordAndIsReported()
{
    const Decoded decoded = decodeRtfBytes("{\\rtf1 jane.doe@example.org\\par {\\b joe@example.ne");
    QCOMPARE(decoded.addresses, QByteArrayList{"jane.doe@example.org"});
    QCOMPARE(decoded.problems, QStringList{"member: the RTF ends inside 2 open groups"});
}

void TestRtfText::deepNestingIsBounded()
{
    // 5000 nested groups pass the 1000 limit. The text inside is lost, but reading resumes once
    // the groups close.
    const QByteArray deep = QByteArray(5000, '{') + "joe@example.net" + QByteArray(5000, '}');
    const Decoded decoded = decodeRtfBytes("{\\rtf1 jane.doe@example.org\\par " + deep + "\\par ann@example.com}");
    QCOMPARE(decoded.addresses, (QByteArrayList{"ann@example.com", "jane.doe@example.org"}));
    // One problem only, however many groups lie beyond the limit.
    QCOMPARE(decoded.problems, QStringList{"member: groups nested more than 1000 deep: their text is not read"});
}

void TestRtfText::replacesTheRawScanOfTheFile()
{
    const Decoded decoded = decodeRtfBytes(rtfDocument("{\\b jane.d}oe@example.org"), Level::File);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane.doe@example.org"});
    QVERIFY(decoded.rawScanReplaced);
}

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
