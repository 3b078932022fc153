#pragma once

#include "decode/DecoderRegistry.h"
#include "decode/TextSink.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace sorvane {

class ByteStream;

// Bounds on the work one file may cause, against decompression bombs and deep nesting.
struct DecodeLimits {
    // Bytes read from all streams of the file, the file's own bytes and every nested stream at
    // every level, plus the text the decoders produce. Reaching it ends the file's decoding.
    qint64 maxDecodedBytes = qint64(1) << 30;
    // Levels of nesting below the file (an attachment in a mail is level 1, a zip inside it 2,
    // ...). A stream deeper than this is read as plain text, not opened.
    int maxDepth = 8;
    // Members an archive decoder reads of one archive; it reports and skips the rest.
    int maxMembers = 10000;
    // Problems reported for one file; one more line says that further ones were left out.
    int maxProblems = 100;

    // The limits for a file of this size: 200 bytes decoded per byte of the file, at least 1 GiB.
    static DecodeLimits forFileSize(qint64 fileSize);
};

// The state of decoding one file, handed down through every level of nesting: the limits, the
// depth and member path, the problem reporter, the text sink and the dispatcher. One context
// decodes one file, on one thread.
class DecodeContext {
public:
    // memberPath is empty for the file itself, else the names of the nested members from the
    // outermost down, joined with "/" (e.g. "report.zip/word/document.xml").
    using ProblemSink = std::function<void(const QString& memberPath, const QString& what)>;

    // The registry, the character set and both sinks must outlive the context.
    DecodeContext(const DecoderRegistry& registry, const DecodeLimits& limits, const CharSet& charset,
                  const AddressSink& addresses, const ProblemSink& problems);
    ~DecodeContext();
    DecodeContext(const DecodeContext&) = delete;
    DecodeContext& operator=(const DecodeContext&) = delete;

    // Decodes the file's own bytes (depth 0), choosing a decoder by content.
    void decodeFile(ByteStream& file);
    // Decodes a nested stream one level down: sniffs its first bytes by content (the name only
    // names it in reports) and hands it to the decoder that claims it, else reads it as plain
    // text. The text before and after it stays apart from it.
    void decodeStream(ByteStream& stream, const QString& memberName);

    // The text a reader sees, as decoders find it: cut into tokens, and searched for the escapes
    // of "@" and "." (character references, \u0040, mailto: percent-encoding) as well.
    TextSink& text();
    // A further sink of the same kind, for text that runs beside the main text and must not join
    // it (attribute values read between the text runs of an element).
    std::unique_ptr<TextSink> makeTextSink();

    // Reports a problem with the current member ("XML error at line 3: ..."). Once the decoded
    // bytes limit is reached, later problems are its consequences and are not reported.
    void report(const QString& what);

    // Charges bytes a decoder produced other than through a stream or text() (text() and the
    // streams given to decodeStream() are charged by themselves). False once the limit is
    // reached: the decoder should stop.
    bool spend(qint64 bytes);
    bool exhausted() const { return m_exhausted; }

    const DecodeLimits& limits() const { return m_limits; }
    int depth() const { return m_depth; }
    QString memberPath() const { return m_path.join(QLatin1Char('/')); }
    const CharSet& charset() const { return m_charset; }
    const AddressSink& addresses() const { return m_addresses; }

    // True while decoding the file's own bytes, which the raw scan reads as well: a plain-text
    // reading then needs to emit only what the raw scan cannot see.
    bool rawBytesScanned() const { return m_depth == 0; }
    // Called by a decoder that read the whole file as a text format whose raw bytes give wrong
    // fragments (RTF, a mail message with encoded parts), and that emitted every address a
    // reader sees in it: the file's raw-scan addresses are then to be replaced by the decoded
    // ones. Only meaningful at depth 0.
    void replaceRawScan();
    bool rawScanReplaced() const { return m_rawScanReplaced; }

private:
    class ChargedText;
    void dispatch(ByteStream& stream);

    const DecoderRegistry& m_registry;
    const DecodeLimits m_limits;
    const CharSet& m_charset;
    const AddressSink& m_addresses;
    const ProblemSink& m_problems;
    std::unique_ptr<ChargedText> m_text;
    QStringList m_path;
    int m_depth = 0;
    qint64 m_spent = 0;
    int m_problemCount = 0;
    bool m_exhausted = false;
    bool m_rawScanReplaced = false;
};

} // namespace sorvane
