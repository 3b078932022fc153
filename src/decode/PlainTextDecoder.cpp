#include "decode/PlainTextDecoder.h"

#include "decode/ByteSearch.h"
#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decode/EscapeFilter.h"
#include "decode/Lookaround.h"
#include "decode/Utf16Finder.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace sorvane {

namespace {

constexpr qint64 kBlockSize = 256 * 1024;

// Escapes and UTF-16 text in one pass over the bytes: one search finds the escape bytes and the
// "@" bytes next to a zero byte, and hands each to its reading. Each reading keeps its own
// position, as an escape region or a UTF-16 run may carry it past hits that belong to the other.
class PlainScanner final : public WindowScanner {
public:
    PlainScanner(EscapeRegions& escapes, Utf16Runs& utf16) : m_escapes(escapes), m_utf16(utf16)
    {
        m_search.escapes = true;
        m_search.wideAt = true;
    }

    qint64 scan(const Window& window) override
    {
        const qint64 from = window.offsetOf(window.from);
        const char* escapeAt = window.at(std::max(from, m_escapeAt));
        const char* utf16At = window.at(std::max(from, m_utf16At));
        for (;;) {
            if (m_escapes.inRegion() && escapeAt < window.stop) {
                escapeAt = m_escapes.extend(escapeAt, window.stop, window.end);
                continue;
            }
            const char* p = std::min(escapeAt, utf16At);
            if (p >= window.stop)
                break;
            const char* hit = m_search.find(window.begin, p, window.stop, window.end);
            if (hit == window.stop) {
                escapeAt = std::max(escapeAt, window.stop);
                utf16At = std::max(utf16At, window.stop);
                break;
            }
            const bool wide = *hit == '@';
            if (wide && hit >= utf16At)
                utf16At = m_utf16.take(window.begin, hit, window.end);
            else if (!wide && hit >= escapeAt)
                escapeAt = m_escapes.start(window.begin, hit, window.end);
            // The other reading has nothing to do with this byte.
            if (wide)
                escapeAt = std::max(escapeAt, hit + 1);
            else
                utf16At = std::max(utf16At, hit + 1);
        }
        m_escapeAt = window.offsetOf(escapeAt);
        m_utf16At = window.offsetOf(utf16At);
        return std::min(m_escapeAt, m_utf16At);
    }

    // A new text starts at offset 0.
    void restart() { m_escapeAt = m_utf16At = 0; }

private:
    EscapeRegions& m_escapes;
    Utf16Runs& m_utf16;
    ByteSearch m_search;
    qint64 m_escapeAt = 0;
    qint64 m_utf16At = 0;
};

// The readings of plain text, each with its own tokens so that none cuts into another's.
class PlainReadings {
public:
    explicit PlainReadings(const DecodeContext& context)
        : m_raw(context.charset(), context.addresses()), m_escapedTokens(context.charset(), context.addresses()),
          m_utf16Tokens(context.charset(), context.addresses()), m_escapes(m_escapedTokens), m_utf16(m_utf16Tokens),
          m_scanner(m_escapes, m_utf16), m_lookaround(m_scanner, std::max(EscapeRegions::kBehind, Utf16Runs::kReach),
                                                      std::max(EscapeRegions::kAhead, Utf16Runs::kReach)),
          m_withRaw(!context.rawBytesScanned())
    {
    }

    void block(QByteArrayView bytes)
    {
        if (m_withRaw)
            m_raw.text(bytes);
        m_lookaround.feed(bytes);
    }

    // The end of the text; cut when it broke off, so that the tokens it cut are dropped.
    void end(bool cut)
    {
        m_utf16.cut = cut;
        m_lookaround.finish();
        m_scanner.restart();
        m_escapes.close(cut);
        if (cut)
            m_raw.cutShort();
        else
            m_raw.boundary();
    }

private:
    TokenSink m_raw;
    TokenSink m_escapedTokens;
    TokenSink m_utf16Tokens;
    EscapeRegions m_escapes;
    Utf16Runs m_utf16;
    PlainScanner m_scanner;
    Lookaround m_lookaround;
    const bool m_withRaw;
};

} // namespace

void decodePlainText(ByteStream& stream, DecodeContext& context)
{
    PlainReadings readings(context);
    const std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    for (;;) {
        const qint64 count = stream.read(buffer.get(), kBlockSize);
        if (count <= 0) {
            readings.end(count < 0);
            return;
        }
        readings.block(QByteArrayView(buffer.get(), count));
    }
}

} // namespace sorvane
