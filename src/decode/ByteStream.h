#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class QIODevice;

namespace sorvane {

// A stream of bytes read front to back once, in pieces: a file, a member of an archive, a
// decompressed stream, a decoded mail part. Decoders pull from it; whoever produces a nested
// stream implements it.
//
// A stream that fails (a truncated archive member, a read error) says why through the decode
// context's report() itself, since only its producer knows; its reader just stops.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads up to maxSize (> 0) bytes into data: the count read (which may be fewer than asked
    // before the end), 0 at the end, -1 on an error. Callers stop at the first 0 or -1.
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    // The total length when it is known beforehand, else -1.
    virtual qint64 size() const { return -1; }
};

// Reads until maxSize bytes are read or the stream ends or fails: the count read. *failed tells
// whether it stopped on an error.
qint64 readFully(ByteStream& stream, char* data, qint64 maxSize, bool* failed);

// Bytes in memory. The bytes are not copied: they must outlive the stream.
class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(QByteArrayView bytes) : m_bytes(bytes) {}
    qint64 read(char* data, qint64 maxSize) override;
    qint64 size() const override { return m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// An open file descriptor, read from its current position; the descriptor stays open.
class FdStream final : public ByteStream {
public:
    explicit FdStream(int fd);
    qint64 read(char* data, qint64 maxSize) override;
    qint64 size() const override { return m_size; }

private:
    int m_fd;
    qint64 m_size = -1;
    bool m_done = false;
};

// An open QIODevice (a QFile, a QBuffer), read from its current position.
class DeviceStream final : public ByteStream {
public:
    explicit DeviceStream(QIODevice& device) : m_device(device) {}
    qint64 read(char* data, qint64 maxSize) override;
    qint64 size() const override;

private:
    QIODevice& m_device;
    bool m_done = false;
};

// Bytes already read from a stream (the head a sniffer looked at, a block a decoder gave up on)
// followed by the rest of that stream.
class PrefixedStream final : public ByteStream {
public:
    PrefixedStream(QByteArray prefix, ByteStream& rest) : m_prefix(std::move(prefix)), m_rest(rest) {}
    qint64 read(char* data, qint64 maxSize) override;
    qint64 size() const override { return m_rest.size(); }

private:
    QByteArray m_prefix;
    qsizetype m_position = 0;
    ByteStream& m_rest;
};

} // namespace sorvane
