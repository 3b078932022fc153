// The deep scan's text decoders over arbitrary bytes: the dispatcher (as for a file and as for a
// member of one) and each text decoder forced on whatever comes. The input chooses the way in,
// the numbers switch and the sizes of the reads the stream arrives in; the rest is the stream.
// Crashes, hangs and runaway memory are findings through libFuzzer's limits; besides, every
// address must pass the acceptance steps, the problems must stay within their bound, and the
// readings that do not depend on how the stream is cut (plain text, RTF, UTF-16 text) must find
// the same addresses whatever the read sizes.
#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decode/PlainTextDecoder.h"
#include "decode/RtfTextDecoder.h"
#include "decode/Utf16Decoder.h"
#include "decode/XmlTextDecoder.h"
#include "harvest/Recognizer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArrayList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace sorvane;

namespace {

enum class Way { File, Member, Xml, Rtf, Utf16, Plain, PlainFile, Count };

// Hands out the bytes in reads of the sizes given, in turn.
class ChoppedStream final : public ByteStream {
public:
    ChoppedStream(QByteArrayView bytes, QList<qint64> sizes) : m_bytes(bytes), m_sizes(std::move(sizes)) {}
    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 size = m_sizes.isEmpty() ? maxSize : m_sizes[m_turn++ % m_sizes.size()];
        const qint64 count = std::min({maxSize, size, qint64(m_bytes.size()) - m_at});
        std::copy_n(m_bytes.data() + m_at, count, data);
        m_at += count;
        return count;
    }

private:
    QByteArrayView m_bytes;
    QList<qint64> m_sizes;
    qsizetype m_at = 0;
    qsizetype m_turn = 0;
};

Decoder always(QLatin1StringView name, void (*decode)(ByteStream&, DecodeContext&))
{
    return {name, [](QByteArrayView) { return true; }, decode};
}

DecoderRegistry registryFor(Way way)
{
    DecoderRegistry registry;
    switch (way) {
    case Way::Xml:
        registry.add(always(QLatin1StringView("xml"), decodeXml));
        break;
    case Way::Rtf:
        registry.add(always(QLatin1StringView("rtf"), decodeRtf));
        break;
    case Way::Utf16:
        registry.add(always(QLatin1StringView("utf-16"), decodeUtf16Text));
        break;
    case Way::Plain:
    case Way::PlainFile:
        break; // the dispatcher's own choice for what no decoder claims
    default:
        addTextDecoders(registry);
    }
    return registry;
}

[[noreturn]] void fail(const char* what, const QByteArray& detail)
{
    std::fprintf(stderr, "fuzz_decode_text: %s: %s\n", what, detail.constData());
    std::abort();
}

QByteArrayList decode(Way way, QByteArrayView bytes, const QList<qint64>& sizes, bool numbers)
{
    const CharSet& charset = numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    QByteArrayList found;
    int problems = 0;
    const AddressSink collect = [&](QByteArrayView address) {
        char accepted[Recognizer::kMaxLength];
        if (Recognizer::acceptInto(address.data(), address.size(), accepted) != address.size() ||
            !std::all_of(address.begin(), address.end(), [&](char c) { return charset[static_cast<uchar>(c)]; }))
            fail("an address that the acceptance steps reject", address.toByteArray());
        found.append(address.toByteArray());
    };
    const DecodeContext::ProblemSink count = [&](const QString&, const QString&) { ++problems; };
    const DecoderRegistry registry = registryFor(way);
    DecodeLimits limits;
    limits.maxDecodedBytes = 4 << 20;
    DecodeContext context(registry, limits, charset, collect, count);
    ChoppedStream stream(bytes, sizes);
    if (way == Way::File || way == Way::PlainFile)
        context.decodeFile(stream);
    else
        context.decodeStream(stream, QStringLiteral("member"));
    if (problems > limits.maxProblems + 2)
        fail("too many problems reported", QByteArray::number(problems));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const Way way = static_cast<Way>(input.ConsumeIntegralInRange<int>(0, int(Way::Count) - 1));
    const bool numbers = input.ConsumeBool();
    QList<qint64> sizes;
    const int reads = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < reads; ++i)
        sizes.append(input.ConsumeIntegralInRange<qint64>(1, 5000));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArrayView bytes(rest.data(), qsizetype(rest.size()));

    const QByteArrayList found = decode(way, bytes, sizes, numbers);
    const bool cutFree = way == Way::Rtf || way == Way::Utf16 || way == Way::Plain || way == Way::PlainFile;
    if (cutFree && !sizes.isEmpty() && decode(way, bytes, {}, numbers) != found)
        fail("the addresses depend on the read sizes", found.join(' '));
    return 0;
}
