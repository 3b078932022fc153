#include "decode/ArchiveDecoder.h"

#include "decode/ArchiveReader.h"
#include "decode/DecodeContext.h"
#include "decode/MemberName.h"
#include "decode/PlainTextDecoder.h"
#include "decode/Spool.h"
#include "decode/ZipEndCheck.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace sorvane {

namespace {

bool bytesAt(QByteArrayView head, qsizetype at, QByteArrayView magic)
{
    return head.size() >= at + magic.size() && head.sliced(at, magic.size()) == magic;
}

bool isZip(QByteArrayView head)
{
    return head.startsWith("PK\3\4");
}

bool isTar(QByteArrayView head)
{
    return bytesAt(head, 257, "ustar");
}

bool isSevenZip(QByteArrayView head)
{
    return head.startsWith("7z\xBC\xAF\x27\x1C");
}

// The portable formats by their octal magic; the old binary one, whose magic is only two bytes,
// also by a name length that fits and the name's closing zero.
bool isCpio(QByteArrayView head)
{
    if (head.startsWith("070707") || head.startsWith("070701") || head.startsWith("070702"))
        return true;
    const bool little = head.startsWith("\xC7\x71");
    if (!little && !head.startsWith("\x71\xC7"))
        return false;
    constexpr qsizetype kHeaderSize = 26;
    if (head.size() < kHeaderSize)
        return false;
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(head[at]); };
    const int nameSize = little ? byte(20) | byte(21) << 8 : byte(20) << 8 | byte(21);
    return nameSize >= 2 && kHeaderSize + nameSize <= head.size() && head[kHeaderSize + nameSize - 1] == '\0';
}

bool isAr(QByteArrayView head)
{
    return head.startsWith("!<arch>\n");
}

bool isRar(QByteArrayView head)
{
    return head.startsWith("Rar!\x1A\x07");
}

bool isCabinet(QByteArrayView head)
{
    return head.startsWith(QByteArrayView("MSCF\0\0\0\0", 8));
}

bool isXar(QByteArrayView head)
{
    return head.startsWith("xar!");
}

bool isLha(QByteArrayView head)
{
    return head.size() >= 7 && (bytesAt(head, 2, "-lh") || bytesAt(head, 2, "-lz")) && head[6] == '-';
}

bool isWarc(QByteArrayView head)
{
    return head.startsWith("WARC/");
}

bool isBzip2(QByteArrayView head)
{
    return head.size() >= 10 && head.startsWith("BZh") && head[3] >= '1' && head[3] <= '9' &&
           bytesAt(head, 4, "1AY&SY");
}

bool isXz(QByteArrayView head)
{
    return head.startsWith(QByteArrayView("\xFD"
                                          "7zXZ\0",
                                          6));
}

// The old lzma format has no magic number: its usual properties byte and a dictionary size that
// is a power of two.
bool isLzma(QByteArrayView head)
{
    if (head.size() < 13 || head[0] != '\x5D')
        return false;
    quint32 dictionary = 0;
    for (int i = 4; i >= 1; --i)
        dictionary = dictionary << 8 | static_cast<unsigned char>(head[i]);
    return dictionary >= (1u << 12) && (dictionary & (dictionary - 1)) == 0;
}

bool isZstd(QByteArrayView head)
{
    return head.startsWith("\x28\xB5\x2F\xFD");
}

bool isLz4(QByteArrayView head)
{
    return head.startsWith("\x04\x22\x4D\x18") || head.startsWith("\x02\x21\x4C\x18");
}

bool isLzip(QByteArrayView head)
{
    return head.startsWith("LZIP");
}

bool isCompress(QByteArrayView head)
{
    return head.startsWith("\x1F\x9D");
}

enum class Reading {
    Streamed,
    // A zip archive: streamed, then its directory checked.
    StreamedZip,
    // The format's reader needs to go back in its input: the archive is spooled first.
    Spooled,
};

struct ArchiveFormat {
    QLatin1StringView name;
    bool (*sniff)(QByteArrayView head);
    ArchiveReader::Setup setup;
    Reading reading = Reading::Streamed;
};

const ArchiveFormat kArchives[] = {
    {QLatin1StringView("zip"), isZip, archive_read_support_format_zip_streamable, Reading::StreamedZip},
    {QLatin1StringView("tar"), isTar, archive_read_support_format_tar},
    {QLatin1StringView("7-Zip"), isSevenZip, archive_read_support_format_7zip, Reading::Spooled},
    {QLatin1StringView("cpio"), isCpio, archive_read_support_format_cpio},
    {QLatin1StringView("ar"), isAr, archive_read_support_format_ar},
    {QLatin1StringView("RAR"), isRar,
     [](archive* reader) {
         archive_read_support_format_rar(reader);
         archive_read_support_format_rar5(reader);
     }},
    {QLatin1StringView("cabinet"), isCabinet, archive_read_support_format_cab},
    {QLatin1StringView("xar"), isXar, archive_read_support_format_xar},
    {QLatin1StringView("LHA"), isLha, archive_read_support_format_lha},
    {QLatin1StringView("WARC"), isWarc, archive_read_support_format_warc},
};

// Only filters libarchive runs itself: none that starts an outside program.
const ArchiveFormat kCompressedStreams[] = {
    {QLatin1StringView("bzip2"), isBzip2, archive_read_support_filter_bzip2},
    {QLatin1StringView("xz"), isXz, archive_read_support_filter_xz},
    {QLatin1StringView("lzma"), isLzma, archive_read_support_filter_lzma},
    {QLatin1StringView("zstd"), isZstd, archive_read_support_filter_zstd},
    {QLatin1StringView("lz4"), isLz4, archive_read_support_filter_lz4},
    {QLatin1StringView("lzip"), isLzip, archive_read_support_filter_lzip},
    {QLatin1StringView("compress"), isCompress, archive_read_support_filter_compress},
};

enum class Outcome {
    Complete,
    // The first entry could not be read.
    Unreadable,
    // An entry's header could not be read.
    Damaged,
    // An entry's data broke off, which its reading reported.
    EntryDamaged,
    // A limit was reached.
    Stopped,
};

// Reads the entries of an opened archive, decoding each regular one a level down.
class EntryReader {
public:
    EntryReader(ArchiveReader& reader, DecodeContext& context) : m_reader(reader), m_context(context) {}

    Outcome readAll()
    {
        if (!m_reader.open())
            return Outcome::Unreadable;
        for (;;) {
            if (m_context.exhausted())
                return Outcome::Stopped;
            archive_entry* entry = nullptr;
            const int status = m_reader.nextHeader(&entry);
            if (status == ARCHIVE_EOF)
                return Outcome::Complete;
            if (status < ARCHIVE_WARN)
                return m_entries == 0 ? Outcome::Unreadable : Outcome::Damaged;
            if (m_entries == 0)
                m_reader.stopRecording();
            if (++m_entries > m_context.limits().maxMembers) {
                m_context.report(
                    QStringLiteral("more than %1 members: the rest is not read").arg(m_context.limits().maxMembers));
                return Outcome::Stopped;
            }
            if (!readEntry(entry))
                return Outcome::EntryDamaged;
        }
    }

    int entries() const { return m_entries; }

private:
    // False when the archive cannot be read past this entry.
    bool readEntry(archive_entry* entry)
    {
        if (archive_entry_filetype(entry) != AE_IFREG)
            return true;
        const char* stored = archive_entry_pathname(entry);
        const QString name = memberName(stored ? QByteArrayView(stored) : QByteArrayView());
        if (archive_entry_is_data_encrypted(entry)) {
            m_context.report(name + QStringLiteral(": encrypted: not read"));
            return true;
        }
        ArchiveEntryStream data(m_reader, m_context, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1);
        data.reportDamage = true;
        m_context.decodeStream(data, name);
        return !data.fatal();
    }

    ArchiveReader& m_reader;
    DecodeContext& m_context;
    int m_entries = 0;
};

// An archive whose first entry could not be read: said so, and read as plain text instead, so that
// nothing a plain reading would find is lost.
// whole gives the archive's bytes from the start, if they can still be had.
void readUnreadable(const ArchiveFormat& format, const ArchiveReader& reader, ByteStream* whole, DecodeContext& context)
{
    if (!reader.inputFailed())
        context.report(QStringLiteral("unreadable %1 archive: %2").arg(format.name, reader.error()));
    if (whole)
        decodePlainText(*whole, context);
}

// The rest of a zip archive after its last entry, and the check of its directory against the
// entries read. A directory at fault explains a failure of the entries too.
bool reportZipEnd(ArchiveReader& reader, ZipEndCheck& end, int entries, DecodeContext& context)
{
    char buffer[64 * 1024];
    qint64 count = 0;
    while ((count = reader.input()->read(buffer, sizeof buffer)) > 0)
        end.observe(QByteArrayView(buffer, count));
    if (count < 0 || context.exhausted())
        return false;
    const QString problem = end.problem(entries);
    if (problem.isEmpty())
        return false;
    context.report(problem);
    return true;
}

void decodeStreamedArchive(const ArchiveFormat& format, ByteStream& stream, DecodeContext& context)
{
    ArchiveReader reader(stream, format.setup);
    const bool zip = format.reading == Reading::StreamedZip;
    ZipEndCheck zipEnd;
    if (zip)
        reader.observeInput([&zipEnd](QByteArrayView block) { zipEnd.observe(block); });
    EntryReader entries(reader, context);
    const Outcome outcome = entries.readAll();
    if (outcome == Outcome::Unreadable) {
        const std::unique_ptr<ByteStream> whole = reader.unreadInput();
        readUnreadable(format, reader, whole.get(), context);
        return;
    }
    const bool readToEnd = outcome == Outcome::Complete || outcome == Outcome::Damaged;
    if (zip && readToEnd && !reader.inputFailed() && reportZipEnd(reader, zipEnd, entries.entries(), context))
        return;
    if (outcome == Outcome::Damaged && !reader.inputFailed())
        context.report(QStringLiteral("damaged %1 archive: %2").arg(format.name, reader.error()));
}

void decodeSpooledArchive(const ArchiveFormat& format, ByteStream& stream, DecodeContext& context)
{
    Spool spool;
    // A stream that failed was reported by its producer; what it gave is of no use to a reader
    // that starts from the archive's end.
    const SpoolEnd end = spoolStream(stream, spool);
    if (end == SpoolEnd::NoRoom)
        context.report(QStringLiteral("%1 archive not read: no room for a temporary copy").arg(format.name));
    if (end != SpoolEnd::Complete)
        return;
    ArchiveReader reader(spool, format.setup);
    EntryReader entries(reader, context);
    const Outcome outcome = entries.readAll();
    if (outcome == Outcome::Unreadable) {
        SpoolStream whole(spool);
        readUnreadable(format, reader, &whole, context);
    } else if (outcome == Outcome::Damaged) {
        context.report(QStringLiteral("damaged %1 archive: %2").arg(format.name, reader.error()));
    }
}

void decodeArchive(const ArchiveFormat& format, ByteStream& stream, DecodeContext& context)
{
    if (format.reading == Reading::Spooled)
        decodeSpooledArchive(format, stream, context);
    else
        decodeStreamedArchive(format, stream, context);
}

void decodeCompressed(const ArchiveFormat& format, ByteStream& stream, DecodeContext& context)
{
    ArchiveReader reader(stream, [&format](archive* handle) {
        format.setup(handle);
        archive_read_support_format_raw(handle);
    });
    archive_entry* entry = nullptr;
    if (!reader.open() || reader.nextHeader(&entry) < ARCHIVE_WARN) {
        if (!reader.inputFailed())
            context.report(QStringLiteral("damaged %1 stream: %2").arg(format.name, reader.error()));
        if (const std::unique_ptr<ByteStream> rest = reader.unreadInput())
            decodePlainText(*rest, context);
        return;
    }
    reader.stopRecording();
    ArchiveEntryStream data(reader, context, -1);
    // The filter did not take the data as its own: libarchive passes it through unchanged.
    if (archive_filter_code(reader.handle(), 0) == ARCHIVE_FILTER_NONE) {
        decodePlainText(data, context);
        return;
    }
    context.decodeStream(data, format.name);
    if (!data.damage().isEmpty())
        context.report(QStringLiteral("damaged %1 stream: %2").arg(format.name, data.damage()));
}

} // namespace

void addArchiveDecoders(DecoderRegistry& registry)
{
    for (const ArchiveFormat& format : kArchives) {
        registry.add({format.name, format.sniff, [&format](ByteStream& stream, DecodeContext& context) {
                          decodeArchive(format, stream, context);
                      }});
    }
    for (const ArchiveFormat& format : kCompressedStreams) {
        registry.add({format.name, format.sniff, [&format](ByteStream& stream, DecodeContext& context) {
                          decodeCompressed(format, stream, context);
                      }});
    }
}

} // namespace sorvane
