#pragma once

#include "decode/ByteStream.h"

#include <QByteArray>
#include <QtGlobal>

namespace sorvane {

// Bytes of a stream kept for a reader that needs to go back in them (a PDF, a 7-Zip archive, a
// mail parser): in memory while they are few, then in an anonymous temporary file that the system
// removes however the process ends. Offsets count from the first byte ever appended.
class Spool {
public:
    static constexpr qint64 kMemoryLimit = qint64(8) << 20;

    explicit Spool(qint64 memoryLimit = kMemoryLimit) : m_memoryLimit(memoryLimit) {}
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // False when the temporary file could not be made or written.
    bool append(const char* data, qint64 size);
    // Copies up to maxSize bytes from offset: the count, 0 at or past the end, -1 for an offset
    // before start() or a read error.
    qint64 readAt(qint64 offset, char* data, qint64 maxSize) const;
    // The first offset still held, and the offset after the last byte appended.
    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }
    // Drops the bytes before offset, when the bytes from it on are few enough to keep in memory
    // (else keeps everything): false if it dropped nothing.
    bool discardBefore(qint64 offset);

    bool inMemory() const { return m_fd < 0; }

private:
    bool toFile();

    QByteArray m_memory;
    int m_fd = -1;
    qint64 m_start = 0;
    qint64 m_end = 0;
    const qint64 m_memoryLimit;
};

// The bytes a spool holds, read front to back.
class SpoolStream final : public ByteStream {
public:
    explicit SpoolStream(const Spool& spool) : m_spool(spool), m_position(spool.start()) {}
    qint64 read(char* data, qint64 maxSize) override;
    qint64 size() const override { return m_spool.end() - m_spool.start(); }

private:
    const Spool& m_spool;
    qint64 m_position;
};

// How spooling a stream ended. What was read is kept either way.
enum class SpoolEnd {
    Complete,
    // The stream failed (its producer said why) or the decoded bytes limit was reached.
    StreamFailed,
    // The temporary file could not be made or written.
    NoRoom,
};

// Appends the rest of a stream to a spool.
SpoolEnd spoolStream(ByteStream& stream, Spool& spool);

} // namespace sorvane
