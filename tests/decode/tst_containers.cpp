#include "ContainerFixtures.h"
#include "GeneratedTar.h"

#include <QTest>

#include <sys/resource.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

QByteArray utf16le(QByteArrayView latin1)
{
    QByteArray bytes;
    for (const char c : latin1)
        bytes.append(c).append('\0');
    return bytes;
}

// A word processor's document: a zip of XML whose paragraph splits the address over two runs.
QByteArray wordDocument(const Members& more = {})
{
    Members members = {
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"word/document.xml",
         "<?xml version=\"1.0\"?><w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Mail "
         "jane.doe@exa</w:t></w:r><w:r><w:t>mple.org</w:t></w:r></w:p></w:body></w:document>"}};
    return makeArchive("zip", members + more);
}

QByteArray mboxWithAttachment(const QByteArray& fileName, const QByteArray& content)
{
    return "From ann@example.com Mon Mar  4 10:00:00 2024\nFrom: ann@example.com\nSubject: files\n"
           "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
           "See the bundle.\n--b\nContent-Type: application/gzip\nContent-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"" +
           fileName + "\"\n\n" + base64Lines(content) + "--b--\n";
}

// Memory figures say little under AddressSanitizer, which holds freed memory back for a while.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

qint64 peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestContainers : public QObject {
    Q_OBJECT

private slots:
    void compoundFileTextIsFound();
    void addressFoundFiveLevelsDown();
    void reportsNameTheWholePath();
    void largeMemberStreamsThrough();
};

// An old binary office file keeps its text as UTF-16 or 8-bit pieces, which the plain reading finds.
void TestContainers::compoundFileTextIsFound()
{
    const QByteArray file = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0') +
                            utf16le("Dear kaja.moss@example.org,") + QByteArray(8, '\x01') + "ask lars@example.com" +
                            QByteArray(8, '\xFF');
    QCOMPARE(claimedBy(file), QByteArray("compound file"));
    QCOMPARE(decodeBytes(file, deepScanDecoders(), Level::File).addresses, QByteArrayList{"kaja.moss@example.org"});
    QCOMPARE(decodeBytes(file, deepScanDecoders(), Level::Member).addresses,
             (QByteArrayList{"kaja.moss@example.org", "lars@example.com"}));
}

// mbox ▸ base64 attachment ▸ gzip ▸ tar ▸ zip ▸ word processor document ▸ XML with split runs.
void TestContainers::addressFoundFiveLevelsDown()
{
    const QByteArray bundle =
        makeArchive("ustar", {{"docs/docs.zip", makeArchive("zip", {{"report.docx", wordDocument()}})}}, "gzip");
    const Decoded decoded = decodeBytes(mboxWithAttachment("bundle.tar.gz", bundle), deepScanDecoders(), Level::File);
    QCOMPARE(decoded.addresses, (QByteArrayList{"ann@example.com", "jane.doe@example.org"}));
    QCOMPARE(decoded.problems, QStringList{});
    QVERIFY(decoded.rawScanReplaced);
}

void TestContainers::reportsNameTheWholePath()
{
    const QByteArray log = compress("old@example.org\n" + QByteArray(100'000, 'x'), "gzip");
    const QByteArray document = wordDocument({{"word/media/old.log.gz", log.first(log.size() / 2)}});
    const QByteArray bundle =
        makeArchive("ustar", {{"docs/docs.zip", makeArchive("zip", {{"report.docx", document}})}}, "gzip");
    const Decoded decoded = decodeBytes(mboxWithAttachment("bundle.tar.gz", bundle), deepScanDecoders(), Level::File);
    QCOMPARE(decoded.addresses, (QByteArrayList{"ann@example.com", "jane.doe@example.org", "old@example.org"}));
    QCOMPARE(decoded.problems, QStringList{"message 1/bundle.tar.gz/gzip/docs/docs.zip/report.docx/"
                                           "word/media/old.log.gz: truncated gzip stream"});
}

// A member far larger than any buffer streams through: the address at its end is found and the
// memory used does not grow with it.
void TestContainers::largeMemberStreamsThrough()
{
    const qint64 before = peakKilobytes();
    GeneratedTar tar(qint64(256) << 20);
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    const DecodeContext::ProblemSink problems = [](const QString& path, const QString& what) {
        QFAIL(qPrintable(path + ": " + what));
    };
    // Each level charges what it reads: the archive's bytes and the member's.
    DecodeLimits limits;
    limits.maxDecodedBytes = qint64(4) << 30;
    DecodeContext context(deepScanDecoders(), limits, Recognizer::lettersOnly(), collect, problems);
    context.decodeStream(tar, QStringLiteral("big.tar"));
    QCOMPARE(sortedUnique(found), (QByteArrayList{"end@example.org", "start@example.org"}));
    if (!kAddressSanitizer)
        QCOMPARE_LT(peakKilobytes() - before, 64 * 1024);
}

QTEST_GUILESS_MAIN(TestContainers)
#include "tst_containers.moc"
