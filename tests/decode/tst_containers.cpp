#include "ContainerFixtures.h"

#include <QTest>

#include <sys/resource.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The container decoders, then the text decoders, as the worker registers them.
const DecoderRegistry& fullRegistry()
{
    static const DecoderRegistry registry = [] {
        DecoderRegistry made;
        addContainerDecoders(made);
        addTextDecoders(made);
        return made;
    }();
    return registry;
}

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

// A tar archive of one member of `size` bytes, made as it is read: an address at the member's
// start and end, text between.
class GeneratedTar final : public ByteStream {
public:
    explicit GeneratedTar(qint64 size) : m_size(size)
    {
        QByteArray header(512, '\0');
        header.replace(0, 7, "big.txt");
        header.replace(100, 7, "0000644");
        header.replace(124, 11, QByteArray::number(size, 8).rightJustified(11, '0'));
        header.replace(136, 11, "00000000000");
        header[156] = '0';
        header.replace(257, 6, QByteArray("ustar\0", 6));
        header.replace(263, 2, "00");
        header.replace(148, 8, "        ");
        int sum = 0;
        for (const char c : header)
            sum += static_cast<unsigned char>(c);
        header.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
        m_head = header + "start@example.org\n";
        m_tail = "\nend@example.org\n";
        m_total = 512 + ((size + 511) / 512) * 512 + 1024;
    }

    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_total - m_position);
        const qint64 end = m_position + count;
        for (qint64 at = m_position; at < end;) {
            const QByteArrayView piece = pieceAt(at).first(std::min<qint64>(pieceAt(at).size(), end - at));
            std::copy_n(piece.data(), piece.size(), data + (at - m_position));
            at += piece.size();
        }
        m_position = end;
        return count;
    }

private:
    // The bytes from `at` on, as far as they are alike.
    QByteArrayView pieceAt(qint64 at) const
    {
        static const QByteArray kLine = QByteArray("abcdefghijklmnopqrstuvwxyz").repeated(3).left(63) + '\n';
        static const QByteArray kZeros(512, '\0');
        const qint64 member = at - 512;
        if (at < m_head.size())
            return QByteArrayView(m_head).sliced(at);
        if (member >= m_size)
            return QByteArrayView(kZeros).first(std::min<qint64>(kZeros.size(), m_total - at));
        const qint64 tailStart = m_size - m_tail.size();
        if (member >= tailStart)
            return QByteArrayView(m_tail).sliced(member - tailStart);
        return QByteArrayView(kLine)
            .sliced(member % kLine.size())
            .first(std::min<qint64>(kLine.size() - member % kLine.size(), tailStart - member));
    }

    QByteArray m_head;
    QByteArray m_tail;
    const qint64 m_size;
    qint64 m_total;
    qint64 m_position = 0;
};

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
    QCOMPARE(decodeBytes(file, fullRegistry(), Level::File).addresses, QByteArrayList{"kaja.moss@example.org"});
    QCOMPARE(decodeBytes(file, fullRegistry(), Level::Member).addresses,
             (QByteArrayList{"kaja.moss@example.org", "lars@example.com"}));
}

// mbox ▸ base64 attachment ▸ gzip ▸ tar ▸ zip ▸ word processor document ▸ XML with split runs.
void TestContainers::addressFoundFiveLevelsDown()
{
    const QByteArray bundle =
        makeArchive("ustar", {{"docs/docs.zip", makeArchive("zip", {{"report.docx", wordDocument()}})}}, "gzip");
    const Decoded decoded = decodeBytes(mboxWithAttachment("bundle.tar.gz", bundle), fullRegistry(), Level::File);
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
    const Decoded decoded = decodeBytes(mboxWithAttachment("bundle.tar.gz", bundle), fullRegistry(), Level::File);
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
    DecodeContext context(fullRegistry(), limits, Recognizer::lettersOnly(), collect, problems);
    context.decodeStream(tar, QStringLiteral("big.tar"));
    QCOMPARE(sortedUnique(found), (QByteArrayList{"end@example.org", "start@example.org"}));
#if !defined(__SANITIZE_ADDRESS__) && !__has_feature(address_sanitizer)
    QCOMPARE_LT(peakKilobytes() - before, 64 * 1024);
#endif
}

QTEST_GUILESS_MAIN(TestContainers)
#include "tst_containers.moc"
