#include "decode/GzipDecoder.h"

#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decode/MemberName.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace sorvane {

namespace {

constexpr qint64 kInputSize = 64 * 1024;
constexpr qint64 kMaxOutput = qint64(1) << 30;

bool isGzip(QByteArrayView head)
{
    return head.size() >= 3 && head[0] == '\x1f' && head[1] == '\x8b' && head[2] == '\x08';
}

// The decompressed bytes of a gzip stream, as zlib gives them.
class GzipStream final : public ByteStream {
public:
    enum class End { Open, Complete, Truncated, Damaged, SourceFailed };

    explicit GzipStream(ByteStream& source) : m_source(source), m_input(new char[kInputSize])
    {
        std::memset(&m_zlib, 0, sizeof m_zlib);
        std::memset(&m_header, 0, sizeof m_header);
        m_header.name = m_name;
        m_header.name_max = sizeof m_name - 1;
        // 16 + 15: a gzip wrapper around a window of up to 32 KiB.
        m_ready = inflateInit2(&m_zlib, 16 + MAX_WBITS) == Z_OK && inflateGetHeader(&m_zlib, &m_header) == Z_OK;
        if (!m_ready)
            m_end = End::Damaged;
    }
    ~GzipStream() override
    {
        if (m_ready)
            inflateEnd(&m_zlib);
    }
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // The original file name the first member's header stores, else empty. Reads the header.
    QString originalName()
    {
        if (m_end == End::Open && m_membersRead == 0 && fill() && startMember()) {
            // No room for output: zlib reads as far as the end of the header.
            Bytef none = 0;
            m_zlib.next_out = &none;
            m_zlib.avail_out = 0;
            inflate(&m_zlib, Z_NO_FLUSH);
        }
        if (m_header.done != 1)
            return QString();
        const char* name = reinterpret_cast<const char*>(m_name);
        return memberName(QByteArrayView(name, qstrnlen(name, sizeof m_name)));
    }

    qint64 read(char* data, qint64 maxSize) override
    {
        const uInt wanted = static_cast<uInt>(std::min(maxSize, kMaxOutput));
        m_zlib.next_out = reinterpret_cast<Bytef*>(data);
        m_zlib.avail_out = wanted;
        while (m_end == End::Open && m_zlib.avail_out == wanted)
            step();
        if (m_zlib.avail_out < wanted)
            return wanted - m_zlib.avail_out;
        return m_end == End::Complete ? 0 : -1;
    }

    End end() const { return m_end; }
    QString damage() const { return QString::fromLatin1(m_zlib.msg ? m_zlib.msg : "unknown error"); }

private:
    void step()
    {
        if (m_zlib.avail_in == 0 && !fill()) {
            // A member that began ended early; a stream that ends between members is complete.
            m_end = m_sourceFailed ? End::SourceFailed : m_inMember ? End::Truncated : End::Complete;
            return;
        }
        if (!m_inMember && !startMember())
            return;
        const int status = inflate(&m_zlib, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            m_inMember = false;
        else if (status != Z_OK && status != Z_BUF_ERROR)
            m_end = End::Damaged;
    }

    // Between members: another member follows, or what follows (padding, other data) is not read.
    bool startMember()
    {
        if (m_zlib.avail_in < 2 && !m_sourceEnded) {
            std::memmove(m_input.get(), m_zlib.next_in, m_zlib.avail_in);
            m_zlib.next_in = reinterpret_cast<Bytef*>(m_input.get());
            fillAfter(m_zlib.avail_in);
        }
        const bool another = m_zlib.avail_in >= 2 && m_zlib.next_in[0] == 0x1f && m_zlib.next_in[1] == 0x8b;
        if (!another) {
            m_end = End::Complete;
            return false;
        }
        if (m_membersRead > 0 && inflateReset(&m_zlib) != Z_OK) {
            m_end = End::Damaged;
            return false;
        }
        ++m_membersRead;
        m_inMember = true;
        return true;
    }

    bool fill()
    {
        m_zlib.next_in = reinterpret_cast<Bytef*>(m_input.get());
        m_zlib.avail_in = 0;
        return fillAfter(0);
    }

    // Reads more input after the `kept` bytes at the start of the input buffer.
    bool fillAfter(uInt kept)
    {
        if (m_sourceEnded)
            return false;
        const qint64 count = m_source.read(m_input.get() + kept, kInputSize - kept);
        if (count <= 0) {
            m_sourceEnded = true;
            m_sourceFailed = count < 0;
            return false;
        }
        m_zlib.avail_in = kept + static_cast<uInt>(count);
        return true;
    }

    ByteStream& m_source;
    std::unique_ptr<char[]> m_input;
    z_stream m_zlib;
    gz_header m_header;
    Bytef m_name[256] = {};
    End m_end = End::Open;
    int m_membersRead = 0;
    bool m_ready = false;
    bool m_inMember = false;
    bool m_sourceEnded = false;
    bool m_sourceFailed = false;
};

void decodeGzip(ByteStream& stream, DecodeContext& context)
{
    GzipStream gzip(stream);
    const QString name = gzip.originalName();
    context.decodeStream(gzip, name.isEmpty() ? QStringLiteral("gzip") : name);
    if (gzip.end() == GzipStream::End::Truncated)
        context.report(QStringLiteral("truncated gzip stream"));
    else if (gzip.end() == GzipStream::End::Damaged)
        context.report(QStringLiteral("damaged gzip stream: ") + gzip.damage());
}

} // namespace

Decoder gzipDecoder()
{
    return {QLatin1StringView("gzip"), isGzip, decodeGzip};
}

} // namespace sorvane
