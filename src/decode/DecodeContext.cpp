/*
 * Every stream the context decodes is wrapped in ChargedStream, and all text passes through
 * ChargedText; both charge bytes through spend(). Once maxDecodedBytes is passed, spend() marks
 * the context exhausted, and reads, text and reports stop. dispatch() sniffs a stream's head,
 * replays it through PrefixedStream and hands the whole stream to the first claiming decoder, else
 * to the plain-text reading. decodeStream() pushes depth and member path around each nested stream
 * and pops them afterwards.
 */
#include "decode/DecodeContext.h"

#include "decode/ByteStream.h"
#include "decode/DecodedTextSink.h"
#include "decode/PlainTextDecoder.h"

#include <algorithm>
#include <limits>

namespace sorvane {

namespace {

// The floor of the decoded-bytes limit, 1 GiB, whatever the file size.
constexpr qint64 kMinDecodedBytes = qint64(1) << 30;
constexpr qint64 kDecodedPerFileByte = 200;

// Charges every byte read to the context; fails once its limit is reached. Sticky: after the end
// or an error every read gives the same again.
class ChargedStream final : public ByteStream {
public:
    ChargedStream(ByteStream& stream, DecodeContext& context) : m_stream(stream), m_context(context) {}

    qint64 read(char* data, qint64 maxSize) override
    {
        // m_last starts at 1 so the first read goes through; after a 0 or -1 the same value is
        // returned forever.
        if (m_last <= 0)
            return m_last;
        // Checked before reading, so nothing more is pulled from the source once the limit is
        // reached; -1 makes readers stop.
        if (m_context.exhausted())
            return m_last = -1;
        const qint64 count = m_stream.read(data, maxSize);
        if (count <= 0)
            return m_last = count;
        // Charged after the read, so one read may cross the limit; spend() then marks the context
        // exhausted and the next read gives -1.
        m_context.spend(count);
        return count;
    }
    qint64 size() const override { return m_stream.size(); }
    // True for a source error and for exhaustion alike; decodeFile tells them apart through
    // m_exhausted.
    bool failed() const { return m_last < 0; }

private:
    ByteStream& m_stream;
    DecodeContext& m_context;
    qint64 m_last = 1;
};

} // namespace

DecodeLimits DecodeLimits::forFileSize(qint64 fileSize)
{
    DecodeLimits limits;
    // Clamped before multiplying to avoid overflow. A 10,000,000-byte file gives 2,000,000,000; a
    // 1,000,000-byte file gives 200,000,000, so the 1 GiB floor applies.
    const qint64 scaled = fileSize > std::numeric_limits<qint64>::max() / kDecodedPerFileByte
                              ? std::numeric_limits<qint64>::max()
                              : fileSize * kDecodedPerFileByte;
    limits.maxDecodedBytes = std::max(kMinDecodedBytes, scaled);
    return limits;
}

// The context's text: charged to the limit, dropped once it is reached.
class DecodeContext::ChargedText final : public TextSink {
public:
    explicit ChargedText(DecodeContext& context) : m_context(context), m_text(context.charset(), context.addresses()) {}
    void text(QByteArrayView latin1) override
    {
        // Text past the limit is dropped, while boundaries still pass on.
        if (m_context.spend(latin1.size()))
            m_text.text(latin1);
    }
    void boundary() override { m_text.boundary(); }
    void cutShort() override { m_text.cutShort(); }

private:
    DecodeContext& m_context;
    DecodedTextSink m_text;
};

// m_text is built from *this, so m_charset and m_addresses must stay declared before m_text to be
// ready when ChargedText reads them.
DecodeContext::DecodeContext(const DecoderRegistry& registry, const DecodeLimits& limits, const CharSet& charset,
                             const AddressSink& addresses, const ProblemSink& problems)
    : m_registry(registry), m_limits(limits), m_charset(charset), m_addresses(addresses), m_problems(problems),
      m_text(std::make_unique<ChargedText>(*this))
{
}

DecodeContext::~DecodeContext() = default;

TextSink& DecodeContext::text()
{
    return *m_text;
}

std::unique_ptr<TextSink> DecodeContext::makeTextSink()
{
    return std::make_unique<ChargedText>(*this);
}

void DecodeContext::decodeFile(ByteStream& file)
{
    ChargedStream charged(file, *this);
    dispatch(charged);
    m_text->boundary();
    // Exhaustion has already been reported by spend(), so only a real read error is reported here.
    if (charged.failed() && !m_exhausted)
        report(QStringLiteral("read error"));
}

void DecodeContext::decodeStream(ByteStream& stream, const QString& memberName)
{
    // Once exhausted, a nested stream is not entered at all.
    if (m_exhausted)
        return;
    m_path.append(memberName);
    ++m_depth;
    m_text->boundary();
    ChargedStream charged(stream, *this);
    // The check comes after the increment: with maxDepth 8, a stream at depth 9 is still read, but
    // as plain text.
    if (m_depth > m_limits.maxDepth) {
        report(QStringLiteral("nested more than %1 levels deep: read as plain text").arg(m_limits.maxDepth));
        decodePlainText(charged, *this);
    } else {
        dispatch(charged);
    }
    // Boundaries on both sides keep the member's tokens from joining the surrounding text.
    m_text->boundary();
    --m_depth;
    m_path.removeLast();
}

void DecodeContext::dispatch(ByteStream& stream)
{
    QByteArray head(DecoderRegistry::kSniffSize, Qt::Uninitialized);
    bool failed = false;
    // A short or failing stream gives a shorter head; an error shows again after the head, because
    // ChargedStream repeats its -1.
    head.truncate(readFully(stream, head.data(), head.size(), &failed));
    PrefixedStream whole(head, stream);
    const Decoder* decoder = m_registry.find(head);
    if (decoder)
        decoder->decode(whole, *this);
    else
        decodePlainText(whole, *this);
}

void DecodeContext::report(const QString& what)
{
    if (m_exhausted)
        return;
    ++m_problemCount;
    // With maxProblems 100, problems 1 to 100 are reported, the 101st is replaced by one note with
    // an empty path, and later ones are silent.
    if (m_problemCount <= m_limits.maxProblems)
        m_problems(memberPath(), what);
    else if (m_problemCount == m_limits.maxProblems + 1)
        m_problems(QString(), QStringLiteral("further problems not reported"));
}

bool DecodeContext::spend(qint64 bytes)
{
    if (m_exhausted)
        return false;
    m_spent += bytes;
    if (m_spent <= m_limits.maxDecodedBytes)
        return true;
    m_exhausted = true;
    // Reported directly rather than through report(), which would refuse now that m_exhausted is
    // set.
    m_problems(memberPath(),
               QStringLiteral("decodes to more than %1 bytes: the rest is not read").arg(m_limits.maxDecodedBytes));
    ++m_problemCount;
    return false;
}

void DecodeContext::replaceRawScan()
{
    // Ignored below depth 0, where the raw scan never saw the stream.
    if (m_depth == 0)
        m_rawScanReplaced = true;
}

} // namespace sorvane
