#pragma once

#include <QByteArrayView>

#include <cstdio>
#include <memory>

namespace sorvane::cli {

// Collects lines in one large buffer and hands it to fwrite whenever it fills, so that millions
// of lines cost a few hundred system calls. Remembers any write failure.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream, qsizetype capacity = 1 << 20);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Appends text followed by LF.
    void writeLine(QByteArrayView text);
    void write(QByteArrayView text);
    // Writes out what is buffered and flushes the stream; false when any write failed.
    bool finish();
    bool failed() const { return m_failed; }

private:
    void drain();

    std::FILE* m_stream;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    bool m_failed = false;
};

} // namespace sorvane::cli
