/*
 * Gathers output in one fixed block of capacity bytes and writes it to the stream in a single
 * fwrite when the next piece would not fit, on finish, or on destruction. A failed write is
 * remembered, later writes are skipped, and finish reports it.
 */
#include "cli/OutputBuffer.h"

#include <cstring>

namespace sorvane::cli {

OutputBuffer::OutputBuffer(std::FILE* stream, qsizetype capacity)
    : m_stream(stream), m_buffer(new char[static_cast<size_t>(capacity)]), m_capacity(capacity)
{
}

OutputBuffer::~OutputBuffer()
{
    drain();
}

void OutputBuffer::write(QByteArrayView text)
{
    if (m_used + text.size() > m_capacity)
        drain();
    // A piece longer than the whole buffer is written straight through, after the drain above, so
    // the bytes written before it stay first.
    if (text.size() > m_capacity) {
        if (!m_failed &&
            std::fwrite(text.data(), 1, static_cast<size_t>(text.size()), m_stream) != static_cast<size_t>(text.size()))
            m_failed = true;
        return;
    }
    std::memcpy(m_buffer.get() + m_used, text.data(), static_cast<size_t>(text.size()));
    m_used += text.size();
}

void OutputBuffer::writeLine(QByteArrayView text)
{
    if (m_used + text.size() + 1 > m_capacity)
        drain();
    // A line that cannot fit even into an empty buffer falls back to two writes, each of which
    // copies, drains or writes through as needed.
    if (text.size() + 1 > m_capacity) {
        write(text);
        write("\n");
        return;
    }
    char* out = m_buffer.get() + m_used;
    std::memcpy(out, text.data(), static_cast<size_t>(text.size()));
    out[text.size()] = '\n';
    m_used += text.size() + 1;
}

void OutputBuffer::drain()
{
    if (m_used == 0)
        return;
    if (!m_failed &&
        std::fwrite(m_buffer.get(), 1, static_cast<size_t>(m_used), m_stream) != static_cast<size_t>(m_used))
        m_failed = true;
    m_used = 0;
}

bool OutputBuffer::finish()
{
    drain();
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
        m_failed = true;
    return !m_failed;
}

} // namespace sorvane::cli
