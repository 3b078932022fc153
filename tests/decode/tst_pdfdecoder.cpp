/*
 * Checks that PDFs fed through the container registry yield the addresses a viewer would show.
 * Each test builds its bytes from page content streams with makePdf, sometimes wrapping them with
 * makeArchive. It runs them through decodeBytes at file or member level and compares the address
 * list and the problem messages. Cases cover text operators, several pages, annotations and the
 * information dictionary, and damaged cross-reference data that Poppler rebuilds. They also cover
 * documents Poppler cannot open, which fall back to a plain reading, and how far into the data a
 * PDF header may start.
 */
#include "ContainerFixtures.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

Decoded decodePdf(const QByteArray& pdf, Level level = Level::File)
{
    // Every PDF test goes through the same registry, so the decoder is chosen by sniffing the
    // content. The level sets the prefix of problem messages: empty at file level and "member" at
    // member level, as the expected strings below show.
    return decodeBytes(pdf, containerRegistry(), level);
}

// A link annotation over the page's upper left corner.
QByteArray linkTo(const QByteArray& uri)
{
    // The URI is spliced unescaped into a PDF literal string, so callers must pass text without
    // unbalanced parentheses or backslashes.
    return "<< /Type /Annot /Subtype /Link /Rect [72 680 300 720] /Border [0 0 0] /A << /S /URI /URI (" + uri +
           ") >> >>";
}

} // namespace

class TestPdfDecoder : public QObject {
    Q_OBJECT

private slots:
    void pageTextAsAViewerShowsIt_data();
    void pageTextAsAViewerShowsIt();
    void everyPageIsRead();
    void linksAnnotationsAndInformation();
    void brokenCrossReferenceTableIsRebuiltAndReported_data();
    void brokenCrossReferenceTableIsRebuiltAndReported();
    void unreadableDocumentIsReadAsPlainText_data();
    void unreadableDocumentIsReadAsPlainText();
    void pdfInsideAnArchive();
    void pdfCutShortIsStillRead();
    void headerAfterLeadingBytes();
};

void TestPdfDecoder::pageTextAsAViewerShowsIt_data()
{
    QTest::addColumn<QByteArray>("operators");
    QTest::addColumn<QByteArrayList>("expected");
    // Each row is a content-stream fragment. The decoder must join text as it is drawn; "Mail" is
    // its own word, so only the address survives.
    QTest::newRow("one string") << QByteArray("(Mail jane.doe@example.org) Tj")
                                << QByteArrayList{"jane.doe@example.org"};
    // Small kerning numbers in a TJ array are shifts within a word, so the four pieces join into
    // one address.
    QTest::newRow("kerned TJ array") << QByteArray("[(Mail ja) 20 (ne.d) -15 (oe@exam) 30 (ple.org)] TJ")
                                     << QByteArrayList{"jane.doe@example.org"};
    QTest::newRow("split over operators")
        << QByteArray("(Mail jane.doe@) Tj (example.org) Tj") << QByteArrayList{"jane.doe@example.org"};
    // A hex string is read as the bytes it encodes, exactly like a literal string.
    QTest::newRow("hex string") << QByteArray("<6a616e65406578616d706c652e6f7267> Tj")
                                << QByteArrayList{"jane@example.org"};
    // A backslash followed by three octal digits is one byte; the C++ literal doubles the
    // backslash so the PDF sees a single one.
    QTest::newRow("octal escape for the at sign")
        << QByteArray("(jane\\100example.org) Tj") << QByteArrayList{"jane@example.org"};
    // A large negative TJ value moves the next glyphs far enough to count as a space, so the two
    // halves stay separate words and no address forms.
    QTest::newRow("word gap separates") << QByteArray("[(Mail jane) -3000 (@example.org)] TJ") << QByteArrayList{};
    // Unlike the "split over operators" row, a Td with a vertical offset starts a new line, and
    // that ends the word.
    QTest::newRow("lines stay apart") << QByteArray("(Mail jane.doe@) Tj 0 -40 Td (example.org) Tj")
                                      << QByteArrayList{};
}

void TestPdfDecoder::pageTextAsAViewerShowsIt()
{
    QFETCH(QByteArray, operators);
    QFETCH(QByteArrayList, expected);
    const Decoded decoded = decodePdf(makePdf({pageText(operators)}));
    QCOMPARE(decoded.addresses, expected);
    // Well-formed input must raise no problem.
    QCOMPARE(decoded.problems, QStringList{});
}

// Pages stay apart: a word at the end of one does not join the start of the next.
void TestPdfDecoder::everyPageIsRead()
{
    const Decoded decoded =
        decodePdf(makePdf({pageText("(one@example.org and jane.doe@) Tj"),
                           pageText("(example.net and two@example.org) Tj"), pageText("(three@example.org) Tj")}));
    // The address split across pages 1 and 2 must not appear. The list comes back sorted rather
    // than in page order, which is why "three" comes before "two".
    QCOMPARE(decoded.addresses, (QByteArrayList{"one@example.org", "three@example.org", "two@example.org"}));
}

void TestPdfDecoder::linksAnnotationsAndInformation()
{
    // The page refers to objects 100 to 102, and Info below refers to 103. The test relies on the
    // fixture numbering the extra objects in the order they are passed.
    const QByteArray annotations = "/Annots [100 0 R 101 0 R 102 0 R]";
    const QByteArray note = "<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (Ask kim@example.com) >>";
    QByteArray pdf = makePdf({pageText("(Contact) Tj")}, {annotations},
                             {linkTo("mailto:jane.doe@example.org"), linkTo("mailto:joe%40example.net?subject=Hi"),
                              note, "<< /Author (Ann Author ann@example.org) >>"});
    // Adds an Info reference to the trailer; this works only if the fixture writes the exact text
    // "/Root 1 0 R".
    pdf.replace("/Root 1 0 R", "/Root 1 0 R /Info 103 0 R");
    const Decoded decoded = decodePdf(pdf);
    // The note's Contents and the Author entry count as well as the links, while the page's
    // "Contact" gives nothing.
    QCOMPARE(decoded.addresses,
             (QByteArrayList{"ann@example.org", "jane.doe@example.org", "joe@example.net", "kim@example.com"}));
}

void TestPdfDecoder::brokenCrossReferenceTableIsRebuiltAndReported_data()
{
    QTest::addColumn<QByteArray>("pdf");
    const QByteArray pdf = makePdf({pageText("(Mail jane.doe@example.org) Tj")});
    // The table's offset is used both to falsify startxref and to cut the table out.
    const qsizetype xref = pdf.indexOf("xref\n");
    QByteArray wrongOffsets = pdf;
    // Each in-use entry is a ten-digit offset followed by " 00000 n". The byte three before that
    // space is the hundreds digit, so writing '7' there turns, for example, 0000000015 into
    // 0000000715, and the table's layout stays intact.
    for (qsizetype at = wrongOffsets.indexOf(" 00000 n"); at >= 0; at = wrongOffsets.indexOf(" 00000 n", at + 1))
        wrongOffsets[at - 3] = '7';
    QTest::newRow("wrong offsets") << wrongOffsets;
    QByteArray wrongStart = pdf;
    // Points startxref 999 bytes past the real table.
    wrongStart.replace("startxref\n" + QByteArray::number(xref), "startxref\n" + QByteArray::number(xref + 999));
    QTest::newRow("startxref wrong") << wrongStart;
    const QByteArray trailer = pdf.sliced(pdf.indexOf("trailer"));
    // Keeps everything before the table, then the trailer, so the trailer survives but no table
    // does.
    QTest::newRow("table missing") << pdf.first(xref) + trailer;
}

// What Poppler recovers is read; the damage is reported.
void TestPdfDecoder::brokenCrossReferenceTableIsRebuiltAndReported()
{
    QFETCH(QByteArray, pdf);
    const Decoded decoded = decodePdf(pdf);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane.doe@example.org"});
    // Each damaged file yields exactly one problem; the leading colon is the file-level prefix
    // with an empty name.
    QCOMPARE(decoded.problems.size(), 1);
    QCOMPARE(decoded.problems[0], ": damaged PDF: broken cross-reference table, read as Poppler rebuilt it");
}

void TestPdfDecoder::unreadableDocumentIsReadAsPlainText_data()
{
    QTest::addColumn<QByteArray>("pdf");
    // A header and bare text only: nothing Poppler can parse, yet the address is present in the
    // raw bytes.
    QTest::newRow("no objects") << QByteArray("%PDF-1.4\nno objects here, write to jane.doe@example.org\n");
    const QByteArray pdf = makePdf({pageText("(Mail jane.doe@example.org) Tj")});
    // Cut before the table and ended with a fresh end marker, so neither table nor trailer
    // remains.
    QTest::newRow("no table, no trailer") << pdf.first(pdf.indexOf("xref\n")) + "%%EOF\n";
}

// What Poppler cannot open loses nothing a plain reading finds.
void TestPdfDecoder::unreadableDocumentIsReadAsPlainText()
{
    QFETCH(QByteArray, pdf);
    // Member level makes the problem carry the "member" prefix.
    const Decoded decoded = decodePdf(pdf, Level::Member);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane.doe@example.org"});
    QCOMPARE(decoded.problems, QStringList{"member: unreadable PDF"});
}

void TestPdfDecoder::pdfInsideAnArchive()
{
    // The PDF sits in a zip that is itself gzipped, so it is reached through two container layers
    // before its kerned text is joined.
    const QByteArray pdf = makePdf({pageText("[(ja) 10 (ne@example.org)] TJ")});
    const Decoded decoded =
        decodeBytes(makeArchive("zip", {{"scan.pdf", pdf}}, "gzip"), containerRegistry(), Level::File);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane@example.org"});
}

// A document whose archive member broke off, here with its trailer, is still read: Poppler cannot
// open it without a trailer, so the plain reading of what arrived finds the page's text.
void TestPdfDecoder::pdfCutShortIsStillRead()
{
    QByteArrayList pages = {pageText("(jane@example.org) Tj")};
    // The 3000 padding pages make the document long, keeping the address's first page far from the
    // tail that is cut off.
    for (int i = 0; i < 3000; ++i)
        pages.append(pageText("(Page " + QByteArray::number(i) + " of a long report) Tj"));
    // "PK\1\2" marks the zip's central directory, which follows the member data; cutting 60 bytes
    // before it removes the PDF's tail and the whole directory.
    const QByteArray zip = makeArchive("zip", {{"scan.pdf", makePdf(pages)}});
    // Cut where the member's last bytes, the cross-reference table and trailer, are.
    const Decoded decoded = decodeBytes(zip.first(zip.indexOf("PK\1\2") - 60), containerRegistry(), Level::File);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane@example.org"});
    // The archive reports its damaged member first, then the PDF decoder reports it could not open
    // the member; the damage detail varies, so only its prefix is checked.
    QCOMPARE(decoded.problems.size(), 2);
    QVERIFY2(decoded.problems[0].startsWith("scan.pdf: damaged data: "), qPrintable(decoded.problems[0]));
    QCOMPARE(decoded.problems[1], "scan.pdf: unreadable PDF");
}

void TestPdfDecoder::headerAfterLeadingBytes()
{
    const QByteArray pdf = QByteArray(200, ' ') + makePdf({pageText("(jane@example.org) Tj")});
    // A header 200 bytes in is still found. With 2000 more leading bytes it is not, and the data
    // is claimed as plain text instead.
    QCOMPARE(claimedBy(pdf), QByteArray("pdf"));
    QCOMPARE(claimedBy(QByteArray(2000, ' ') + pdf), QByteArray("plain"));
}

QTEST_GUILESS_MAIN(TestPdfDecoder)
#include "tst_pdfdecoder.moc"
