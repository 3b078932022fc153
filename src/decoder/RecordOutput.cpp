/*
 * Gathers addresses into one preallocated buffer whose first kHeaderSize bytes are left for the
 * record header, and sends them as one Addresses record. problem(), end() and raw() flush that
 * batch first, so records reach the reader in the order they were made. Every write goes through
 * writeAll(), which ends the process once the pipe cannot be written.
 */
#include "decoder/RecordOutput.h"

#include "harvest/Recognizer.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sorvane {

using namespace decodeprotocol;

namespace {

// address() flushes only once the batch has reached kAddressBatch, so one more address, with its
// length byte, must still fit beyond it.
constexpr qsizetype kBatchCapacity = kHeaderSize + kAddressBatch + 1 + Recognizer::kMaxLength;

} // namespace

RecordOutput::RecordOutput(int fd) : m_fd(fd), m_batch(new char[kBatchCapacity]), m_batchSize(kHeaderSize) {}

void RecordOutput::ready()
{
    write(RecordType::Ready, encodeReady());
}

void RecordOutput::address(QByteArrayView address)
{
    if (m_batchSize >= kHeaderSize + kAddressBatch)
        flush();
    // Each address is one length byte followed by its bytes.
    m_batch[m_batchSize++] = static_cast<char>(address.size());
    std::memcpy(m_batch.get() + m_batchSize, address.data(), static_cast<size_t>(address.size()));
    m_batchSize += address.size();
}

void RecordOutput::problem(const QString& member, const QString& what)
{
    flush();
    write(RecordType::Problem, encodeProblem(member, what));
}

void RecordOutput::end(bool replaceRawScan)
{
    flush();
    // One flags byte, kReplaceRawScan set or none.
    const char flags = replaceRawScan ? static_cast<char>(kReplaceRawScan) : '\0';
    write(RecordType::End, QByteArrayView(&flags, 1));
}

void RecordOutput::raw(QByteArrayView bytes)
{
    flush();
    writeAll(bytes.data(), bytes.size());
}

void RecordOutput::flush()
{
    if (m_batchSize == kHeaderSize)
        return;
    // Header: type byte, then the payload length as four little-endian bytes from byte 1; e.g.
    // three 5-byte addresses give 18.
    m_batch[0] = static_cast<char>(RecordType::Addresses);
    qToLittleEndian(static_cast<quint32>(m_batchSize - kHeaderSize), m_batch.get() + 1);
    writeAll(m_batch.get(), m_batchSize);
    m_batchSize = kHeaderSize;
}

void RecordOutput::write(RecordType type, QByteArrayView payload)
{
    QByteArray header;
    appendHeader(header, type, payload.size());
    writeAll(header.constData(), header.size());
    writeAll(payload.data(), payload.size());
}

void RecordOutput::writeAll(const char* data, qsizetype size)
{
    while (size > 0) {
        // Partial writes are continued from where they stopped.
        const ssize_t count = ::write(m_fd, data, static_cast<size_t>(size));
        if (count < 0 && errno == EINTR)
            continue;
        // The reader is gone; status 0 ends the process without unwinding.
        if (count <= 0)
            ::_exit(0);
        data += count;
        size -= count;
    }
}

} // namespace sorvane
