#include "decode/MimeStream.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <climits>

namespace sorvane {

namespace {

constexpr qint64 kPullSize = 64 * 1024;

// The GObject type of a stream over a MimeSource; substreams share the source.
struct SourceStream {
    GMimeStream parent;
    MimeSource* source;
};

struct SourceStreamClass {
    GMimeStreamClass parentClass;
};

SourceStream* sourceStream(GMimeStream* stream)
{
    return reinterpret_cast<SourceStream*>(stream);
}

gint64 boundEnd(GMimeStream* stream)
{
    return stream->bound_end != -1 ? stream->bound_end : sourceStream(stream)->source->length();
}

ssize_t streamRead(GMimeStream* stream, char* buffer, size_t length)
{
    qint64 wanted = static_cast<qint64>(std::min<size_t>(length, INT_MAX));
    if (stream->bound_end != -1)
        wanted = std::min<qint64>(wanted, stream->bound_end - stream->position);
    if (wanted <= 0)
        return 0;
    const qint64 count = sourceStream(stream)->source->readAt(stream->position, buffer, wanted);
    if (count > 0)
        stream->position += count;
    return static_cast<ssize_t>(count);
}

ssize_t streamWrite(GMimeStream*, const char*, size_t)
{
    return -1;
}

int streamFlush(GMimeStream*)
{
    return 0;
}

int streamClose(GMimeStream*)
{
    return 0;
}

gboolean streamEos(GMimeStream* stream)
{
    // A bounded stream also ends where its source does, should the source be shorter.
    if (stream->bound_end != -1 && stream->position >= stream->bound_end)
        return true;
    return sourceStream(stream)->source->atEnd(stream->position);
}

int streamReset(GMimeStream* stream)
{
    stream->position = stream->bound_start;
    return 0;
}

gint64 streamSeek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence)
{
    gint64 target = offset;
    if (whence == GMIME_STREAM_SEEK_CUR)
        target = stream->position + offset;
    else if (whence == GMIME_STREAM_SEEK_END)
        target = boundEnd(stream) + offset;
    if (target < stream->bound_start || (stream->bound_end != -1 && target > stream->bound_end))
        return -1;
    stream->position = target;
    return target;
}

gint64 streamTell(GMimeStream* stream)
{
    return stream->position;
}

gint64 streamLength(GMimeStream* stream)
{
    return boundEnd(stream) - stream->bound_start;
}

GMimeStream* newSourceStream(MimeSource* source, gint64 start, gint64 end);

GMimeStream* streamSubstream(GMimeStream* stream, gint64 start, gint64 end)
{
    return newSourceStream(sourceStream(stream)->source, start, end);
}

void sourceStreamClassInit(gpointer klass, gpointer)
{
    auto* streamClass = static_cast<GMimeStreamClass*>(klass);
    streamClass->read = streamRead;
    streamClass->write = streamWrite;
    streamClass->flush = streamFlush;
    streamClass->close = streamClose;
    streamClass->eos = streamEos;
    streamClass->reset = streamReset;
    streamClass->seek = streamSeek;
    streamClass->tell = streamTell;
    streamClass->length = streamLength;
    streamClass->substream = streamSubstream;
}

GType sourceStreamType()
{
    static const GType type =
        g_type_register_static_simple(g_mime_stream_get_type(), "SorvaneSourceStream", sizeof(SourceStreamClass),
                                      sourceStreamClassInit, sizeof(SourceStream), nullptr, GTypeFlags(0));
    return type;
}

GMimeStream* newSourceStream(MimeSource* source, gint64 start, gint64 end)
{
    auto* stream = static_cast<SourceStream*>(g_object_new(sourceStreamType(), nullptr));
    stream->source = source;
    g_mime_stream_construct(&stream->parent, start, end);
    return &stream->parent;
}

} // namespace

GMimeStream* MimeSource::newStream()
{
    return newSourceStream(this, 0, -1);
}

qint64 MimeSource::readAt(qint64 offset, char* data, qint64 maxSize)
{
    while (offset >= m_spool.end() && !m_ended)
        pull();
    return m_spool.readAt(offset, data, maxSize);
}

qint64 MimeSource::length()
{
    while (!m_ended)
        pull();
    return m_spool.end();
}

bool MimeSource::pull()
{
    char buffer[kPullSize];
    const qint64 count = m_stream.read(buffer, sizeof buffer);
    if (count <= 0 || !m_spool.append(buffer, count)) {
        m_ended = true;
        return false;
    }
    return true;
}

GMimeByteStream::GMimeByteStream(GMimeStream* stream) : m_stream(stream)
{
    g_object_ref(m_stream);
}

GMimeByteStream::~GMimeByteStream()
{
    g_object_unref(m_stream);
}

qint64 GMimeByteStream::read(char* data, qint64 maxSize)
{
    const size_t wanted = static_cast<size_t>(std::min<qint64>(maxSize, INT_MAX));
    // A filter may give nothing for a block of input (a base64 block of line breaks only).
    for (;;) {
        const ssize_t count = g_mime_stream_read(m_stream, data, wanted);
        if (count != 0 || g_mime_stream_eos(m_stream))
            return count;
    }
}

} // namespace sorvane
