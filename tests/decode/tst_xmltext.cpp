/*
 * Checks the XML text decoder, reached through decodeWith, against documents of several kinds. For
 * each it must return the addresses a reader of the rendered text would see: runs of one
 * paragraph, cell or inline span are joined, while blocks, tabs and breaks keep text apart. It
 * must also read addresses from mailto links and relationship targets. Malformed or truncated
 * input must still give what was read before the fault, together with one problem line naming the
 * place. Two large inputs check that a document spread over many reader chunks is found whole, and
 * that a text node grown past a limit is read as plain text.
 */
#include "DecodeFixtures.h"

#include "decode/XmlTextDecoder.h"

#include <QStringEncoder>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The namespace declaration that binds the w: prefix; wordDocument puts it on the root element so
// that every w: element below it resolves.
const QByteArray kWord = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

QByteArray wordDocument(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + kWord + "><w:body>" + body +
           "</w:body></w:document>";
}

QByteArray wordParagraph(const QByteArrayList& runs)
{
    // Every run carries run properties and is followed by a proofErr marker. Neither is text, and
    // neither may split the runs, so {"jane.doe@exa", "mple.org"} must read as one address.
    QByteArray paragraph = "<w:p w:rsidR=\"00A1\">";
    for (const QByteArray& run : runs)
        paragraph += "<w:r><w:rPr><w:b/><w:lang w:val=\"en-GB\"/></w:rPr><w:t xml:space=\"preserve\">" + run +
                     "</w:t></w:r><w:proofErr w:type=\"spellStart\"/>";
    return paragraph + "</w:p>";
}

Decoded decodeXmlBytes(const QByteArray& bytes, Level level = Level::Member)
{
    // Decodes as a member unless another level is given; every problem text expected below begins
    // with "member: ".
    return decodeWith({QLatin1StringView("xml"), sniffXml, decodeXml}, bytes, level);
}

} // namespace

class TestXmlText : public QObject {
    Q_OBJECT

private slots:
    void readsTheTextAReaderSees_data();
    void readsTheTextAReaderSees();
    void malformedXmlYieldsWhatWasReadAndIsReported_data();
    void malformedXmlYieldsWhatWasReadAndIsReported();
    void streamsALargeDocument();
    void textWithoutMarkupIsNotHeldWhole();
};

void TestXmlText::readsTheTextAReaderSees_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArrayList jane{"jane.doe@example.org"};

    QTest::newRow("word: runs of a paragraph joined")
        << wordDocument(wordParagraph({"jane.doe@exa", "mple.org"})) << jane;
    // "contact" and "@example.org" sit in separate paragraphs and must not join into a second
    // address.
    QTest::newRow("word: paragraphs apart")
        << wordDocument(wordParagraph({"Write to"}) + wordParagraph({"jane.doe@example.org"}) +
                        wordParagraph({"contact"}) + wordParagraph({"@example.org"}))
        << jane;
    QTest::newRow("word: tab and line break apart")
        << wordDocument(
               "<w:p><w:r><w:t>name</w:t><w:tab/><w:t>jane.doe@example.org</w:t><w:br/><w:t>x</w:t></w:r></w:p>")
        << jane;
    // The hyphen element stands for a "-" character between the runs, which joins the two halves
    // into one address.
    QTest::newRow("word: non-breaking hyphen")
        << wordDocument("<w:p><w:r><w:t>jane</w:t><w:noBreakHyphen/><w:t>doe@example.org</w:t></w:r></w:p>")
        << QByteArrayList{"jane-doe@example.org"};
    // The mailto target is read from the field's instruction attribute, where it is quoted with
    // &quot; entities. The result text is split over two runs that must join, and the expected
    // list is in sorted order.
    QTest::newRow("word: field instruction and result")
        << wordDocument("<w:p><w:fldSimple w:instr=\" HYPERLINK &quot;mailto:joe@example.net&quot; \"><w:r>"
                        "<w:t>jane.doe@exa</w:t></w:r><w:r><w:t>mple.org</w:t></w:r></w:fldSimple></w:p>")
        << QByteArrayList{"jane.doe@example.org", "joe@example.net"};
    // The style value looks like an address, but attribute values of properties are not text and
    // must give nothing.
    QTest::newRow("word: a property value is no text")
        << wordDocument("<w:p><w:pPr><w:pStyle w:val=\"x@example.org\"/></w:pPr>" + wordParagraph({"hi"}) + "</w:p>")
        << QByteArrayList{};
    // Rich runs inside one si element join, even across run properties, while separate si elements
    // stay apart.
    QTest::newRow("spreadsheet: rich runs of a shared string joined, strings apart")
        << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
                      "<si><r><t>jane.doe@exa</t></r><r><rPr><b/></rPr><t>mple.org</t></r></si>"
                      "<si><t>contact</t></si><si><t>@example.org</t></si></sst>")
        << jane;
    QTest::newRow("spreadsheet: inline string cells apart")
        << QByteArray(
               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Jane</t></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><t>jane.doe@example.org</t></is></c></row></sheetData></worksheet>")
        << jane;
    QTest::newRow("presentation: runs joined, line break apart")
        << QByteArray(
               "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
               "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:txBody><a:bodyPr/>"
               "<a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>jane.doe@exa</a:t></a:r><a:r><a:t>mple.org</a:t>"
               "</a:r><a:br/><a:r><a:t>more</a:t></a:r></a:p></p:txBody></p:sld>")
        << jane;
    QTest::newRow("opendocument: spans joined, paragraphs apart, links read")
        << QByteArray("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>"
                      "<text:p>Mail <text:span text:style-name=\"T1\">jane.doe@exa</text:span>mple.org</text:p>"
                      "<text:p>contact</text:p><text:p><text:a xlink:href=\"mailto:joe@example.net\">Joe</text:a>"
                      "<text:s/>x</text:p></office:text></office:body></office:document-content>")
        << QByteArrayList{"jane.doe@example.org", "joe@example.net"};
    // The content of the style element is skipped, the b element joins its neighbours, and the p
    // and div blocks stay apart.
    QTest::newRow("xhtml: inline elements joined, blocks apart, style skipped")
        << QByteArray("<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>p{content:'"
                      "x@example.org'}</style></head><body><p>jane.doe@<b>exa</b>mple.org</p><p>contact</p>"
                      "<div>@example.org</div></body></html>")
        << jane;
    // The percent escape in the mailto target must be decoded before the address is read.
    QTest::newRow("html without namespace, links with escapes")
        << QByteArray("<html><body><p><a href=\"mailto:jane.doe%40example.org\">Jane</a></p></body></html>") << jane;
    // Numeric references, hexadecimal references and HTML named entities must be turned into
    // characters. The entity between the two addresses must act as a separator, since two
    // addresses are expected.
    QTest::newRow("references and HTML entities decoded")
        << QByteArray("<p>jane.doe&#64;example&#x2E;org&nbsp;joe&commat;example&period;net</p>")
        << QByteArrayList{"jane.doe@example.org", "joe@example.net"};
    QTest::newRow("generic XML: elements apart")
        << QByteArray("<contacts><c><name>Jane</name><mail>jane.doe@example.org</mail><mail>joe@example.net</mail>"
                      "</c></contacts>")
        << QByteArrayList{"jane.doe@example.org", "joe@example.net"};
    QTest::newRow("package relationship target")
        << QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/hyperlink\" Target=\"mailto:jane.doe@example.org\" TargetMode=\"External\"/>"
                      "</Relationships>")
        << jane;
    // The a element lies inside the word, and its non-mailto href adds nothing and must not split
    // the text around it.
    QTest::newRow("an attribute does not cut the runs around it")
        << QByteArray("<html><p>jane.doe@exa<a href=\"http://example.net/\">mple</a>.org</p></html>") << jane;
    // The encoder writes a byte-order mark and then little-endian units, from which the decoder
    // has to tell the encoding.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 with byte-order mark")
        << QByteArray(toUtf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>jane.doe@example.org</p>")))
        << jane;
}

void TestXmlText::readsTheTextAReaderSees()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArrayList, expected);
    const Decoded decoded = decodeXmlBytes(xml);
    QCOMPARE(decoded.addresses, expected);
    // Every well-formed case must report no problems at all.
    QCOMPARE(decoded.problems, QStringList{});
}

void TestXmlText::malformedXmlYieldsWhatWasReadAndIsReported_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<QString>("problem");
    QTest::newRow("mismatched tag")
        << QByteArray("<r><p>jane.doe@example.org</p>\n<q>joe@example.net</x> ann@example.com</r>")
        << QByteArrayList{"ann@example.com", "jane.doe@example.org", "joe@example.net"}
        << QStringLiteral("member: XML error at line 2, column 22: Opening and ending tag mismatch.");
    const QByteArray whole = wordDocument(wordParagraph({"jane.doe@example.org"}) + wordParagraph({"joe@example.net"}));
    // The cut falls just after the second address (its 15 bytes), so its text is complete but its
    // run, paragraph and document never close.
    QTest::newRow("truncated") << whole.left(whole.indexOf("joe@example.net") + 15)
                               << QByteArrayList{"jane.doe@example.org", "joe@example.net"}
                               << QStringLiteral("member: the XML ends early, at line 2");
}

void TestXmlText::malformedXmlYieldsWhatWasReadAndIsReported()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArrayList, expected);
    QFETCH(QString, problem);
    const Decoded decoded = decodeXmlBytes(xml);
    QCOMPARE(decoded.addresses, expected);
    QCOMPARE(decoded.problems, QStringList{problem});
}

// Paragraphs across many chunks of the reader, each address found once and whole.
void TestXmlText::streamsALargeDocument()
{
    QByteArray body;
    QByteArrayList expected;
    for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) {
        QByteArray name = "person";
        // Appends i in base 26, least significant letter first. i = 0 adds nothing ("person"), and
        // i = 27 gives "personbb". The last letter written is never "a", so every name is
        // distinct.
        for (int rest = i; rest > 0; rest /= 26)
            name += char('a' + rest % 26);
        // Each address is split over three runs, for example "Mail per", "sonbb@exam" and "ple.org
        // now", which must join across run boundaries.
        body += wordParagraph({"Mail " + name.left(3), name.mid(3) + "@exam", "ple.org now"});
        expected.append(name + "@example.org");
    }
    const Decoded decoded = decodeXmlBytes(wordDocument(body));
    QCOMPARE(decoded.problems, QStringList{});
    // Checks each address once, against the sorted list of all names.
    QCOMPARE(decoded.addresses, sortedUnique(expected));
}

void TestXmlText::textWithoutMarkupIsNotHeldWhole()
{
    QByteArray xml = "<p>jane.doe@example.org ";
    // 20 MiB of text with no markup. The expected problem shows a limit of 16777216 bytes (16
    // MiB), past which the text is read as plain text; joe at the far end must still be found.
    while (xml.size() < 20 * 1024 * 1024)
        xml += "lots of words and no markup at all ";
    xml += "joe@example.net</p>";
    const Decoded decoded = decodeXmlBytes(xml);
    QCOMPARE(decoded.addresses, (QByteArrayList{"jane.doe@example.org", "joe@example.net"}));
    QCOMPARE(decoded.problems,
             QStringList{"member: XML text runs on for more than 16777216 bytes: read as plain text"});
}

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"
