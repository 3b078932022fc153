#pragma once

// Sinks and runners shared by the decoder tests.
#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decode/TextSink.h"
#include "harvest/Recognizer.h"

#include <QByteArrayList>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace sorvane::test {

// Records the text a sink receives, with "|" for each boundary.
class RecordingSink final : public TextSink {
public:
    void text(QByteArrayView latin1) override { record.append(latin1); }
    void boundary() override { record.append('|'); }
    QByteArray record;
};

inline QByteArrayList sortedUnique(QByteArrayList list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Feeds bytes in pieces of random sizes from 1 to maxPiece (all of them at once when maxPiece is
// 0), then a boundary.
inline void feedInPieces(TextSink& sink, QByteArrayView bytes, qsizetype maxPiece, quint32 seed = 1)
{
    QRandomGenerator random(seed);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype piece = maxPiece == 0 ? bytes.size() : 1 + random.bounded(int(maxPiece));
        const qsizetype count = std::min(piece, bytes.size() - at);
        sink.text(bytes.sliced(at, count));
        at += count;
    }
    sink.boundary();
}

// The addresses a filter (a TextSink built on a downstream sink) lets through to a token sink,
// sorted, without repeats.
template <typename Filter>
QByteArrayList harvestThrough(QByteArrayView bytes, qsizetype maxPiece = 0, bool numbers = false)
{
    QByteArrayList found;
    const AddressSink collect = [&](QByteArrayView address) { found.append(address.toByteArray()); };
    TokenSink tokens(numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly(), collect);
    Filter filter(tokens);
    feedInPieces(filter, bytes, maxPiece);
    return sortedUnique(found);
}

// The text a filter passes on, fed in pieces.
template <typename Filter> QByteArray recordThrough(QByteArrayView bytes, qsizetype maxPiece = 0)
{
    RecordingSink record;
    Filter filter(record);
    feedInPieces(filter, bytes, maxPiece);
    return record.record;
}

// What decoding one file or stream gave.
struct Decoded {
    QByteArrayList addresses; // sorted, without repeats
    QStringList problems;     // "member path: what happened"
    bool rawScanReplaced = false;
};

enum class Level { File, Member };

// Decodes bytes as a file's own bytes (Level::File, depth 0) or as a member named "member" of a
// file (Level::Member, depth 1).
inline Decoded decodeBytes(const QByteArray& bytes, const DecoderRegistry& registry, Level level,
                           const DecodeLimits& limits = DecodeLimits{}, bool numbers = false)
{
    Decoded decoded;
    const AddressSink collect = [&](QByteArrayView address) { decoded.addresses.append(address.toByteArray()); };
    const DecodeContext::ProblemSink problems = [&](const QString& path, const QString& what) {
        decoded.problems.append(path + QStringLiteral(": ") + what);
    };
    DecodeContext context(registry, limits, numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly(),
                          collect, problems);
    MemoryStream stream(bytes);
    if (level == Level::File)
        context.decodeFile(stream);
    else
        context.decodeStream(stream, QStringLiteral("member"));
    decoded.addresses = sortedUnique(decoded.addresses);
    decoded.rawScanReplaced = context.rawScanReplaced();
    return decoded;
}

// Decodes bytes with one decoder (and the plain reading for what it does not claim).
inline Decoded decodeWith(const Decoder& decoder, const QByteArray& bytes, Level level = Level::Member)
{
    DecoderRegistry registry;
    registry.add(decoder);
    return decodeBytes(bytes, registry, level);
}

// Random bytes of every value (a stand-in for binary data), the same for the same seed.
inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

} // namespace sorvane::test
