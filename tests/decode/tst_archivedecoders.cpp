/*
 * Checks the container and compression decoders end to end. Each test builds archive or compressed
 * bytes and runs them through decodeFile (the whole file, depth 0) or decodeBytes at
 * Level::Member. It then compares the sorted addresses found and the problem reports. A report
 * reads "path: what", where the path joins member and stream names with "/" and is empty for the
 * file itself, so file-level reports start with ": " and Level::Member ones with "member: ". The
 * cases cover every format, damaged and truncated data, encryption, and the limits on decoded
 * bytes, member count and nesting depth.
 */
#include "ContainerFixtures.h"

#include <QTest>

#include <zlib.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Besides two text files it holds a directory entry with no content, which must give neither an
// address nor a problem.
const Members kMembers = {
    {"docs/", ""},
    {"docs/a.txt", "Write to jane.doe@example.org today."},
    {"notes/b.txt", "or to joe@example.net"},
};
// Listed in sorted order, because Decoded::addresses is sorted before it is compared.
const QByteArrayList kMemberAddresses = {"jane.doe@example.org", "joe@example.net"};

// Text of a given size: an address at its start and one at its end, filler between.
QByteArray addressesAround(qsizetype size)
{
    QByteArray text = "first@example.org\n";
    while (text.size() < size - 20)
        text += "filler line " + QByteArray::number(text.size()) + "\n";
    return text + "last@example.org\n";
}

// A gzip stream made with zlib, with the original file name in its header when one is given.
QByteArray gzip(const QByteArray& data, const QByteArray& originalName = QByteArray())
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of a zlib
    // wrapper.
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    // The name is copied because the header wants a writable pointer, and QByteArray keeps a
    // terminating zero after its data to end the name. deflateSetHeader has to come after
    // deflateInit2 and before the first deflate.
    QByteArray name = originalName;
    if (!name.isEmpty()) {
        header.name = reinterpret_cast<Bytef*>(name.data());
        deflateSetHeader(&stream, &header);
    }
    // The room beyond deflateBound for the header and the stored name lets a single deflate call
    // with Z_FINISH write the whole stream; the buffer is then cut to what was written.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 64 + name.size(), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Decodes as a whole file with every container decoder, so reports about the file itself carry an
// empty path.
Decoded decodeFile(const QByteArray& bytes, const DecodeLimits& limits = DecodeLimits{})
{
    return decodeBytes(bytes, containerRegistry(), Level::File, limits);
}

} // namespace

class TestArchiveDecoders : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot fills the table that QTest uses to run the slot of the same name once per
    // row.
    void formatsGiveTheirMembers_data();
    void formatsGiveTheirMembers();
    void gzipOriginalNameNamesTheStream();
    void gzipMembersReadAsOneStream();
    void damagedStreamsKeepWhatCameBefore_data();
    void damagedStreamsKeepWhatCameBefore();
    void zipWithDamagedEndStillGivesItsEntries_data();
    void zipWithDamagedEndStillGivesItsEntries();
    void truncatedZipEntryIsReported();
    void encryptedMemberIsReportedAndSkipped();
    void bombsStopAtTheDecodedBytesLimit_data();
    void bombsStopAtTheDecodedBytesLimit();
    void tooManyMembersAreReported();
    void nestingDeeperThanTheLimitIsReadAsPlainText();
    void unreadableArchiveIsReadAsPlainText_data();
    void unreadableArchiveIsReadAsPlainText();
};

void TestArchiveDecoders::formatsGiveTheirMembers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("decoder");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArray text = "mail jane.doe@example.org";
    const QByteArrayList one = {"jane.doe@example.org"};
    // Columns: the input bytes, the decoder that claimedBy must name for them, and the addresses
    // expected.
    QTest::newRow("zip") << makeArchive("zip", kMembers) << QByteArray("zip") << kMemberAddresses;
    QTest::newRow("zip, stored") << makeArchive("zip", kMembers, nullptr, "zip:compression=store") << QByteArray("zip")
                                 << kMemberAddresses;
    QTest::newRow("zip64") << makeArchive("zip", kMembers, nullptr, "zip:zip64") << QByteArray("zip")
                           << kMemberAddresses;
    QTest::newRow("ustar") << makeArchive("ustar", kMembers) << QByteArray("tar") << kMemberAddresses;
    QTest::newRow("pax") << makeArchive("pax", kMembers) << QByteArray("tar") << kMemberAddresses;
    QTest::newRow("gnutar") << makeArchive("gnutar", kMembers) << QByteArray("tar") << kMemberAddresses;
    QTest::newRow("7-Zip") << makeArchive("7zip", kMembers) << QByteArray("7-Zip") << kMemberAddresses;
    QTest::newRow("cpio odc") << makeArchive("odc", kMembers) << QByteArray("cpio") << kMemberAddresses;
    QTest::newRow("cpio newc") << makeArchive("newc", kMembers) << QByteArray("cpio") << kMemberAddresses;
    QTest::newRow("cpio bin") << makeArchive("bin", kMembers) << QByteArray("cpio") << kMemberAddresses;
    QTest::newRow("ar") << makeArchive("ar", {{"a.txt", "jane.doe@example.org"}}) << QByteArray("ar") << one;
    QTest::newRow("xar") << makeArchive("xar", kMembers) << QByteArray("xar") << kMemberAddresses;
    QTest::newRow("WARC") << makeArchive("warc", {{"a.txt", text}}) << QByteArray("WARC") << one;
    QTest::newRow("gzip") << compress(text, "gzip") << QByteArray("gzip") << one;
    QTest::newRow("bzip2") << compress(text, "bzip2") << QByteArray("bzip2") << one;
    QTest::newRow("xz") << compress(text, "xz") << QByteArray("xz") << one;
    QTest::newRow("lzma") << compress(text, "lzma") << QByteArray("lzma") << one;
    QTest::newRow("zstd") << compress(text, "zstd") << QByteArray("zstd") << one;
    QTest::newRow("lz4") << compress(text, "lz4") << QByteArray("lz4") << one;
    QTest::newRow("lzip") << compress(text, "lzip") << QByteArray("lzip") << one;
    QTest::newRow("compress") << compress(text, "compress") << QByteArray("compress") << one;
    // For an archive inside a compressor, the outer compressor claims the bytes; the members are
    // found only by decoding the stream and then opening the archive it yields.
    QTest::newRow("tar in gzip") << makeArchive("ustar", kMembers, "gzip") << QByteArray("gzip") << kMemberAddresses;
    QTest::newRow("tar in xz") << makeArchive("ustar", kMembers, "xz") << QByteArray("xz") << kMemberAddresses;
    QTest::newRow("cpio in bzip2") << makeArchive("newc", kMembers, "bzip2") << QByteArray("bzip2") << kMemberAddresses;
}

// Each format is recognised by its content and each regular member read whole.
void TestArchiveDecoders::formatsGiveTheirMembers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, decoder);
    QFETCH(QByteArrayList, expected);
    // Recognition is checked apart from decoding, so a row fails here if some other decoder claims
    // the bytes.
    QCOMPARE(claimedBy(bytes), decoder);
    const Decoded decoded = decodeFile(bytes);
    QCOMPARE(decoded.addresses, expected);
    QCOMPARE(decoded.problems, QStringList{});
}

// A report names the decompressed stream after the name its gzip header stores.
void TestArchiveDecoders::gzipOriginalNameNamesTheStream()
{
    QByteArray zip = makeArchive("zip", {{"a.txt", "jane.doe@example.org"}});
    // Chopping the last ten bytes breaks the zip end record, so a problem is reported. Its path
    // shows the name the decompressed stream got: the one stored in the gzip header, or "gzip"
    // when the header has none.
    zip.chop(10);
    const Decoded named = decodeFile(gzip(zip, "bundle.zip"));
    QCOMPARE(named.addresses, QByteArrayList{"jane.doe@example.org"});
    QCOMPARE(named.problems, QStringList{"bundle.zip: damaged zip directory: its end record is missing"});
    QCOMPARE(decodeFile(gzip(zip)).problems, QStringList{"gzip: damaged zip directory: its end record is missing"});
}

void TestArchiveDecoders::gzipMembersReadAsOneStream()
{
    // The address is split across two gzip members, so it is found only if the second member
    // continues the same text with no boundary between.
    const QByteArray both = gzip("first jane.doe@exa") + gzip("mple.org then joe@example.net\n");
    QCOMPARE(decodeFile(both).addresses, (QByteArrayList{"jane.doe@example.org", "joe@example.net"}));
    // Padding after the last member is no damage.
    const Decoded padded = decodeFile(gzip("joe@example.net") + QByteArray(512, '\0'));
    QCOMPARE(padded.addresses, QByteArrayList{"joe@example.net"});
    QCOMPARE(padded.problems, QStringList{});
}

void TestArchiveDecoders::damagedStreamsKeepWhatCameBefore_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QByteArray small = addressesAround(20'000);
    const QByteArray large = addressesAround(2'000'000);
    QTest::newRow("truncated gzip, small") << gzip(small).first(gzip(small).size() * 3 / 4) << "truncated gzip stream";
    QTest::newRow("truncated gzip, large") << gzip(large).first(gzip(large).size() * 3 / 4) << "truncated gzip stream";
    QByteArray flipped = gzip(large);
    // Inverting 64 bytes in the middle damages the compressed data while the stream's header stays
    // intact.
    for (qsizetype i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i)
        flipped[i] = char(~flipped[i]);
    QTest::newRow("damaged gzip") << flipped << "damaged gzip stream: invalid";
    const QByteArray xz = compress(large, "xz");
    // Per the expected text, a cut xz or zstd stream is reported as damaged rather than truncated.
    QTest::newRow("truncated xz, large") << xz.first(xz.size() * 3 / 4) << "damaged xz stream: ";
    const QByteArray zstd = compress(large, "zstd");
    QTest::newRow("truncated zstd, large") << zstd.first(zstd.size() * 3 / 4) << "damaged zstd stream: ";
}

// What was decompressed before the damage is read; the damage is reported; the address after it
// is not made up.
void TestArchiveDecoders::damagedStreamsKeepWhatCameBefore()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const Decoded decoded = decodeBytes(bytes, containerRegistry(), Level::Member);
    QCOMPARE(decoded.addresses, QByteArrayList{"first@example.org"});
    QCOMPARE(decoded.problems.size(), 1);
    // Only the start of the report is fixed; what follows is the decompressor's own message.
    QVERIFY2(decoded.problems[0].startsWith(QStringLiteral("member: ") + problem), qPrintable(decoded.problems[0]));
}

void TestArchiveDecoders::zipWithDamagedEndStillGivesItsEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QByteArrayList>("expected");
    const QByteArray zip = makeArchive("zip", kMembers);
    // In zip, PK\1\2 starts each central directory entry, PK\5\6 the end record, PK\3\4 each local
    // header and PK\6\6 the zip64 end record. The end record holds the entry counts at offsets 8
    // and 10, the directory's place at 16 and the comment length at 20.
    const qsizetype directory = zip.indexOf("PK\1\2");
    const qsizetype end = zip.indexOf("PK\5\6");
    QByteArray smashed = zip;
    smashed.replace(directory, 4, QByteArray(4, '\0'));
    QTest::newRow("directory smashed") << smashed << "damaged zip directory: entry 1 of 3 is unreadable"
                                       << kMemberAddresses;
    QByteArray lastSmashed = zip;
    lastSmashed.replace(zip.lastIndexOf("PK\1\2"), 4, "XXXX");
    QTest::newRow("last directory entry smashed")
        << lastSmashed << "damaged zip directory: entry 3 of 3 is unreadable" << kMemberAddresses;
    // Cutting 30 bytes into the directory leaves neither the end record nor a whole first entry,
    // yet all entries are still found.
    QTest::newRow("directory cut off") << zip.first(directory + 30)
                                       << "damaged zip directory: its end record is missing" << kMemberAddresses;
    QTest::newRow("end record cut off") << zip.first(end + 10) << "damaged zip directory: its end record is missing"
                                        << kMemberAddresses;
    QByteArray wrongCount = zip;
    // Writing only the low bytes raises both counts from 3 to 4; the fourth entry cannot be read,
    // and the three real ones still give their addresses.
    wrongCount[end + 10] = 4;
    wrongCount[end + 8] = 4;
    QTest::newRow("entry count too high")
        << wrongCount << "damaged zip directory: entry 4 of 4 is unreadable" << kMemberAddresses;
    QByteArray localSmashed = zip;
    localSmashed.replace(zip.lastIndexOf("PK\3\4"), 4, "XXXX");
    QTest::newRow("local header smashed")
        << localSmashed << "damaged zip archive: its directory lists 3 entries, 2 were read"
        << QByteArrayList{"jane.doe@example.org"};
    QByteArray wrongOffset = zip;
    // Moving the stored directory offset by one byte is reported, while the entries are still
    // read.
    wrongOffset[end + 16] = char(wrongOffset[end + 16] + 1);
    QTest::newRow("offset wrong") << wrongOffset << "damaged zip directory: its place in the archive is wrong"
                                  << kMemberAddresses;
    QByteArray zip64 = makeArchive("zip", kMembers, nullptr, "zip:zip64");
    zip64.replace(zip64.lastIndexOf("PK\6\6"), 4, "XXXX");
    QTest::newRow("zip64 end record smashed")
        << zip64 << "damaged zip directory: its zip64 end record is missing" << kMemberAddresses;
    QByteArray commented = zip;
    // A comment length of 7 that matches the seven bytes appended keeps the archive intact, so no
    // problem is expected.
    commented[end + 20] = 7;
    commented += "comment";
    QTest::newRow("with a comment, intact") << commented << QString() << kMemberAddresses;
}

void TestArchiveDecoders::zipWithDamagedEndStillGivesItsEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QFETCH(QByteArrayList, expected);
    const Decoded decoded = decodeFile(bytes);
    QCOMPARE(decoded.addresses, expected);
    // A report about the archive itself has an empty path, hence the leading ": ".
    QCOMPARE(decoded.problems, problem.isEmpty() ? QStringList{} : QStringList{": " + problem});
}

void TestArchiveDecoders::truncatedZipEntryIsReported()
{
    const QByteArray zip = makeArchive("zip", {{"a.txt", addressesAround(100'000)}, {"b.txt", "joe@example.net"}});
    // Half the archive cuts into a.txt's data: its first address is found, while its last address
    // and b.txt are not, and the one report names a.txt.
    const Decoded decoded = decodeFile(zip.first(zip.size() / 2));
    QCOMPARE(decoded.addresses, QByteArrayList{"first@example.org"});
    QVERIFY2(decoded.problems.size() == 1 && decoded.problems[0].startsWith("a.txt: damaged data: "),
             qPrintable(decoded.problems.join('|')));
}

void TestArchiveDecoders::encryptedMemberIsReportedAndSkipped()
{
    const QByteArray zip =
        makeArchive("zip", {{"secret.txt", "hidden@example.org"}}, nullptr, "zip:encryption=zipcrypt");
    const Decoded encrypted = decodeFile(zip);
    QCOMPARE(encrypted.addresses, QByteArrayList{});
    // No address comes from the encrypted member, and the single report names it after the file's
    // empty path.
    QCOMPARE(encrypted.problems, QStringList{": secret.txt: encrypted: not read"});
}

void TestArchiveDecoders::bombsStopAtTheDecodedBytesLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QByteArray zeros(64 << 20, '\0');
    QTest::newRow("gzip") << gzip("first@example.org " + zeros + " last@example.org")
                          << "gzip: decodes to more than 8388608 bytes: the rest is not read";
    QTest::newRow("xz") << compress("first@example.org " + zeros + " last@example.org", "xz")
                        << "xz: decodes to more than 8388608 bytes: the rest is not read";
    QTest::newRow("zip") << makeArchive("zip", {{"a.txt", "first@example.org " + zeros}, {"b.txt", "last@example.org"}})
                         << "a.txt: decodes to more than 8388608 bytes: the rest is not read";
    // The path joins the zip member and the gzip stream inside it.
    QTest::newRow("gzip in zip") << makeArchive("zip", {{"a.gz", gzip("first@example.org " + zeros)},
                                                        {"b.txt", "last@example.org"}})
                                 << "a.gz/gzip: decodes to more than 8388608 bytes: the rest is not read";
}

// A bomb keeps what was found before the limit and reports it; nothing after it is read.
void TestArchiveDecoders::bombsStopAtTheDecodedBytesLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    DecodeLimits limits;
    limits.maxDecodedBytes = 8 << 20;
    const Decoded decoded = decodeFile(bytes, limits);
    QCOMPARE(decoded.addresses, QByteArrayList{"first@example.org"});
    QCOMPARE(decoded.problems, QStringList{problem});
}

void TestArchiveDecoders::tooManyMembersAreReported()
{
    Members members;
    // Twelve members give usera@ to userl@; with maxMembers 5 only the first five are read, and
    // one file-level report follows.
    for (int i = 0; i < 12; ++i)
        members.append({"m" + QByteArray::number(i) + ".txt", "user" + QByteArray(1, char('a' + i)) + "@example.org"});
    DecodeLimits limits;
    limits.maxMembers = 5;
    const Decoded decoded = decodeFile(makeArchive("zip", members), limits);
    QCOMPARE(decoded.addresses, (QByteArrayList{"usera@example.org", "userb@example.org", "userc@example.org",
                                                "userd@example.org", "usere@example.org"}));
    QCOMPARE(decoded.problems, QStringList{": more than 5 members: the rest is not read"});
}

// Below the depth limit an archive is not opened but read as plain text: what a plain reading of
// its bytes shows (a stored member) is still found.
void TestArchiveDecoders::nestingDeeperThanTheLimitIsReadAsPlainText()
{
    QByteArray nested = "deep@example.org\n";
    // Each round wraps the previous bytes in a stored zip, from member level0 to level4, so the
    // innermost text sits unchanged inside every layer.
    for (int level = 0; level < 5; ++level)
        nested = makeArchive("zip", {{"level" + QByteArray::number(level), nested}}, nullptr, "zip:compression=store");
    DecodeLimits limits;
    limits.maxDepth = 3;
    const Decoded decoded = decodeFile(nested, limits);
    QCOMPARE(decoded.addresses, QByteArrayList{"deep@example.org"});
    // Member level4 is at depth 1, level3 at 2 and level2 at 3. level1 would be at depth 4, past
    // maxDepth 3, so it is read as plain text, and since nothing is compressed its bytes still
    // show the address.
    QCOMPARE(decoded.problems,
             QStringList{"level4/level3/level2/level1: nested more than 3 levels deep: read as plain text"});
}

void TestArchiveDecoders::unreadableArchiveIsReadAsPlainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("zip") << QByteArray("PK\3\4 this is no zip, write to jane.doe@example.org")
                         << "member: unreadable zip archive: ";
    QTest::newRow("7-Zip") << QByteArray("7z\xBC\xAF\x27\x1C nor a 7-Zip archive: jane.doe@example.org")
                           << "member: unreadable 7-Zip archive: ";
    // The xz signature holds a zero byte, so the length is given. The literal is split so the hex
    // escape does not swallow the 7 that follows.
    QTest::newRow("xz") << QByteArray("\xFD"
                                      "7zXZ\0",
                                      6) +
                               " nor xz: jane.doe@example.org"
                        << "member: damaged xz stream: ";
}

// Bytes that start like an archive but are none lose nothing a plain reading finds.
void TestArchiveDecoders::unreadableArchiveIsReadAsPlainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    // Each row starts with a format's signature and then plain text; the address must still come
    // from reading the bytes as text.
    const Decoded decoded = decodeBytes(bytes, containerRegistry(), Level::Member);
    QCOMPARE(decoded.addresses, QByteArrayList{"jane.doe@example.org"});
    QCOMPARE(decoded.problems.size(), 1);
    QVERIFY2(decoded.problems[0].startsWith(problem), qPrintable(decoded.problems[0]));
}

QTEST_GUILESS_MAIN(TestArchiveDecoders)
#include "tst_archivedecoders.moc"
