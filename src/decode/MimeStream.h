#pragma once

#include "decode/ByteStream.h"
#include "decode/Spool.h"

typedef struct _GMimeStream GMimeStream;

namespace sorvane {

// The bytes of a ByteStream for GMime's parser, pulled as the parser asks for them and spooled, so
// that the parser can treat its input as seekable: it then records where each part's content lies
// instead of copying it into memory, and the content is read back from the spool when it is
// decoded. An attachment of any size thus streams through with bounded memory.
class MimeSource {
public:
    explicit MimeSource(ByteStream& stream) : m_stream(stream) {}

    // A new GMime stream over the whole source (one reference, for the caller).
    GMimeStream* newStream();

    // Copies up to maxSize bytes from offset, pulling from the stream as needed: the count, 0 at
    // the end, -1 for an offset already dropped or a failure.
    qint64 readAt(qint64 offset, char* data, qint64 maxSize);
    // True when offset lies at or past the end of the stream, as far as it has been read.
    bool atEnd(qint64 offset) const { return m_ended && offset >= m_spool.end(); }
    // Reads the whole stream: its length.
    qint64 length();
    // No part still to be read lies before offset: the bytes before it may go.
    void discardBefore(qint64 offset) { m_spool.discardBefore(offset); }

private:
    bool pull();

    ByteStream& m_stream;
    Spool m_spool;
    bool m_ended = false;
};

// A GMime stream (a part's decoded content) as a ByteStream. Holds a reference to it.
class GMimeByteStream final : public ByteStream {
public:
    explicit GMimeByteStream(GMimeStream* stream);
    ~GMimeByteStream() override;
    GMimeByteStream(const GMimeByteStream&) = delete;
    GMimeByteStream& operator=(const GMimeByteStream&) = delete;
    qint64 read(char* data, qint64 maxSize) override;

private:
    GMimeStream* m_stream;
};

} // namespace sorvane
