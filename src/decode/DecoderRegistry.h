#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>

#include <functional>
#include <vector>

namespace sorvane {

class ByteStream;
class DecodeContext;

// One kind of input the deep scan can read: how to recognise it by its first bytes and how to
// read it.
struct Decoder {
    // A short name for tests and messages ("xml", "rtf", "zip").
    QLatin1StringView name;
    // True when the first bytes of a stream show it is of this kind: judged by content, never by
    // a file name. head holds the first DecoderRegistry::kSniffSize bytes of the stream, fewer
    // only when the stream is shorter.
    std::function<bool(QByteArrayView head)> sniff;
    // Reads the whole stream, from its first byte (the head included): the text a reader sees
    // goes to context.text(), nested streams (members, parts, decompressed data) to
    // context.decodeStream(), damage and limits reached to context.report(). A decoder that
    // gives up on damaged input may hand what is left to decodePlainText().
    std::function<void(ByteStream& stream, DecodeContext& context)> decode;
};

// The decoders the dispatcher chooses from, tried in the order they were added; a stream none of
// them claims is read as plain text. Add the decoders with the most specific signatures (magic
// numbers) first.
class DecoderRegistry {
public:
    static constexpr qsizetype kSniffSize = 4096;

    void add(Decoder decoder) { m_decoders.push_back(std::move(decoder)); }
    // The first decoder that claims the head, or nullptr.
    const Decoder* find(QByteArrayView head) const;

private:
    std::vector<Decoder> m_decoders;
};

// Adds the decoders of text formats: XML and (X)HTML, RTF, and text in UTF-16 with a byte-order
// mark. A worker adds the decoders of containers (archives, compressed streams, PDF, mail) before
// them.
void addTextDecoders(DecoderRegistry& registry);

} // namespace sorvane
