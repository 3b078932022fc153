/*
 * ArchiveReader feeds libarchive through callbacks, from a ByteStream or from a Spool. Each
 * libarchive pull goes through readInput into one 64 KiB buffer; the bytes are shown to the
 * observer and, until stopRecording, recorded so that unreadInput can replay them before the rest
 * of the stream. Only spool readers get a seek callback. ArchiveEntryStream reads the current
 * entry through archive_read_data and keeps its first failure.
 */
#include "decode/ArchiveReader.h"

#include "decode/DecodeContext.h"
#include "decode/Spool.h"

#include <archive.h>
#include <archive_entry.h>

namespace sorvane {

namespace {

constexpr qint64 kBufferSize = 64 * 1024;

} // namespace

struct ArchiveCallbacks {
    static la_ssize_t read(archive*, void* self, const void** buffer)
    {
        return static_cast<ArchiveReader*>(self)->readInput(buffer);
    }

    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence)
    {
        auto* reader = static_cast<ArchiveReader*>(self);
        const qint64 end = reader->m_spool->end();
        // SEEK_END counts from the spool's end; for example, SEEK_CUR at position 100 with offset
        // -40 gives 60.
        const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reader->m_position : end;
        qint64 target = 0;
        // A target that overflows or falls outside 0..end fails, and the position stays as it was.
        if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > end)
            return ARCHIVE_FATAL;
        reader->m_position = target;
        return target;
    }
};

ArchiveReader::ArchiveReader(ByteStream& stream, const Setup& setup)
    : m_archive(archive_read_new()), m_stream(&stream), m_buffer(new char[kBufferSize])
{
    setup(m_archive);
}

ArchiveReader::ArchiveReader(const Spool& spool, const Setup& setup)
    : m_archive(archive_read_new()), m_spool(&spool), m_buffer(new char[kBufferSize])
{
    setup(m_archive);
    // A spool can be read again from position 0, so nothing is recorded; unreadInput gives nullptr
    // anyway, as m_stream is null.
    m_recording = false;
}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(m_archive);
}

bool ArchiveReader::open()
{
    archive_read_set_read_callback(m_archive, ArchiveCallbacks::read);
    // A plain stream cannot go back, so it gets no seek callback.
    if (m_spool)
        archive_read_set_seek_callback(m_archive, ArchiveCallbacks::seek);
    archive_read_set_callback_data(m_archive, this);
    return archive_read_open1(m_archive) == ARCHIVE_OK;
}

int ArchiveReader::nextHeader(archive_entry** entry)
{
    return archive_read_next_header(m_archive, entry);
}

QString ArchiveReader::error() const
{
    const char* message = archive_error_string(m_archive);
    return message ? QString::fromUtf8(message) : QStringLiteral("unreadable data");
}

qint64 ArchiveReader::readInput(const void** buffer)
{
    *buffer = m_buffer.get();
    qint64 count = 0;
    if (m_spool) {
        count = m_spool->readAt(m_position, m_buffer.get(), kBufferSize);
        if (count > 0)
            m_position += count;
    } else {
        count = m_stream->read(m_buffer.get(), kBufferSize);
    }
    // A failed read sets m_inputFailed, so callers leave the report to the stream's producer.
    if (count < 0) {
        m_inputFailed = true;
        return ARCHIVE_FATAL;
    }
    const QByteArrayView block(m_buffer.get(), count);
    if (m_observer)
        m_observer(block);
    if (m_recording) {
        // The first block that would pass kRecordLimit sets m_recordOverflow, and from then on
        // unreadInput gives nothing.
        if (m_recorded.size() + count <= kRecordLimit)
            m_recorded.append(block);
        else
            m_recordOverflow = true;
    }
    return count;
}

void ArchiveReader::stopRecording()
{
    m_recording = false;
    m_recorded = QByteArray();
}

std::unique_ptr<ByteStream> ArchiveReader::unreadInput()
{
    // This is nullptr for spool readers, after stopRecording, after an overflow, or on a second
    // call.
    if (!m_stream || !m_recording || m_recordOverflow)
        return nullptr;
    m_recording = false;
    // The recorded bytes move into the returned stream, which then reads on from where libarchive
    // stopped.
    return std::make_unique<PrefixedStream>(std::move(m_recorded), *m_stream);
}

qint64 ArchiveEntryStream::read(char* data, qint64 maxSize)
{
    // After the first failure, every later read returns -1 without asking libarchive again.
    if (m_failed)
        return -1;
    const la_ssize_t count = archive_read_data(m_reader.handle(), data, static_cast<size_t>(maxSize));
    if (count >= 0)
        return count;
    m_failed = true;
    // Only ARCHIVE_FATAL ends the archive; other negative codes leave the entries after this one
    // readable.
    m_fatal = count == ARCHIVE_FATAL;
    // A failure of the input itself records no damage and reports nothing.
    if (m_reader.inputFailed())
        return -1;
    m_damage = m_reader.error();
    if (reportDamage)
        m_context.report(QStringLiteral("damaged data: ") + m_damage);
    return -1;
}

} // namespace sorvane
