#pragma once

#include "decode/ByteStream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct archive;
struct archive_entry;

namespace sorvane {

class DecodeContext;
class Spool;

// One libarchive reader over a ByteStream: libarchive pulls the stream's bytes through callbacks
// as it needs them, so an archive of any size streams through. Formats that need to go back in
// their input (7-Zip) read from a Spool instead.
class ArchiveReader {
public:
    // Enables the formats and filters the reader may use.
    using Setup = std::function<void(archive*)>;

    ArchiveReader(ByteStream& stream, const Setup& setup);
    ArchiveReader(const Spool& spool, const Setup& setup);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Called with every block of input as libarchive takes it, before libarchive sees it.
    void observeInput(std::function<void(QByteArrayView)> observer) { m_observer = std::move(observer); }
    // Keeps the input read until stopRecording() (at most kRecordLimit bytes), so that a stream
    // that turns out not to be readable can still be read as plain text from its first byte.
    static constexpr qsizetype kRecordLimit = 1 << 20;
    void stopRecording();
    // The rest of the input as a stream: what was recorded, then what libarchive did not read.
    // Empty (nullptr) when more was read than could be recorded.
    std::unique_ptr<ByteStream> unreadInput();

    // Opens the reader: false on failure (see error()).
    bool open();
    // The next entry: ARCHIVE_OK (or ARCHIVE_WARN) with *entry set, ARCHIVE_EOF, or an error.
    int nextHeader(archive_entry** entry);
    // What libarchive said about its last failure.
    QString error() const;
    // True when a failure came from the input stream itself (whose producer reports it) rather
    // than from damage libarchive found.
    bool inputFailed() const { return m_inputFailed; }
    // The input stream, to read what libarchive left (the end of a zip archive).
    ByteStream* input() const { return m_stream; }
    archive* handle() const { return m_archive; }

private:
    friend struct ArchiveCallbacks;
    qint64 readInput(const void** buffer);

    archive* m_archive;
    ByteStream* m_stream = nullptr;
    const Spool* m_spool = nullptr;
    qint64 m_position = 0;
    std::unique_ptr<char[]> m_buffer;
    std::function<void(QByteArrayView)> m_observer;
    QByteArray m_recorded;
    bool m_recording = true;
    bool m_recordOverflow = false;
    bool m_inputFailed = false;
};

// The data of the current entry of a reader, as a stream.
class ArchiveEntryStream final : public ByteStream {
public:
    ArchiveEntryStream(ArchiveReader& reader, DecodeContext& context, qint64 size)
        : m_reader(reader), m_context(context), m_size(size)
    {
    }
    qint64 read(char* data, qint64 maxSize) override;
    qint64 size() const override { return m_size; }
    // True after an error that leaves the archive unreadable past this entry.
    bool fatal() const { return m_fatal; }
    // What libarchive found wrong with the data, if anything (not a failure of the input).
    const QString& damage() const { return m_damage; }
    // Damage is reported as it is found, at the path of the member then being read.
    bool reportDamage = false;

private:
    ArchiveReader& m_reader;
    DecodeContext& m_context;
    const qint64 m_size;
    QString m_damage;
    bool m_failed = false;
    bool m_fatal = false;
};

} // namespace sorvane
