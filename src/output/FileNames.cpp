/*
 * Converts between raw file-name bytes and QString so that bytes which are not valid UTF-8 survive
 * the round trip. decodeFileName uses sequenceLength to step over valid UTF-8 sequences and
 * decodes each valid run in one piece. Each stray byte becomes the single unit U+DC00 plus that
 * byte. encodeFileName turns each such lone unit back into its byte and encodes everything between
 * as UTF-8. Pure ASCII input and surrogate-free text skip the scan.
 */
#include "output/FileNames.h"

#include <algorithm>

namespace sorvane {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at p (1 to 4), or 0 when the byte there does not start
// one: overlong forms, surrogates and code points above U+10FFFF are not valid.
int sequenceLength(const unsigned char* p, const unsigned char* end)
{
    const qsizetype available = end - p;
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 could only spell overlong two-byte forms, so the range starts at C2.
    if (lead >= 0xC2 && lead <= 0xDF)
        return available >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 the second byte must be at least A0 to rule out overlong forms. After ED it
        // must be at most 9F, which keeps out the surrogates D800 to DFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return available >= 3 && isContinuation(p[1], low, high) && isContinuation(p[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 the second byte must be at least 90 to rule out overlong forms. After F4 it
        // must be at most 8F, which caps the code point at U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return available >= 4 && isContinuation(p[1], low, high) && isContinuation(p[2]) && isContinuation(p[3]) ? 4
                                                                                                                 : 0;
    }
    // Bare continuation bytes 80 to BF and leads F5 to FF start no sequence.
    return 0;
}

bool isEscapedByte(char16_t unit)
{
    // Only 0x80 to 0xFF can be escaped, because every byte below 0x80 is a valid one-byte
    // sequence.
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    // With only bytes below 0x80, Latin-1 and UTF-8 give the same text.
    if (std::all_of(begin, end, [](unsigned char byte) { return byte < 0x80; }))
        return QString::fromLatin1(bytes);
    // Valid runs are decoded whole; each byte outside them becomes its escape.
    QString name;
    // Each input byte yields at most one UTF-16 unit: 1 to 3 UTF-8 bytes give one unit, 4 give
    // two, and an escape gives one.
    name.reserve(bytes.size());
    const unsigned char* runStart = begin;
    const auto appendRun = [&](const unsigned char* runEnd) {
        name += QString::fromUtf8(reinterpret_cast<const char*>(runStart), runEnd - runStart);
    };
    for (const unsigned char* p = begin; p < end;) {
        const int length = sequenceLength(p, end);
        if (length > 0) {
            p += length;
            continue;
        }
        appendRun(p);
        name += QChar(static_cast<char16_t>(kEscapeBase + *p));
        runStart = ++p;
    }
    appendRun(end);
    return name;
}

QByteArray encodeFileName(QStringView name)
{
    // Escapes are surrogates, so text without any surrogate holds no escape and encodes as plain
    // UTF-8.
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); }))
        return name.toUtf8();
    QByteArray bytes;
    // One UTF-16 unit needs at most 3 UTF-8 bytes; a surrogate pair needs 4 for its two units.
    bytes.reserve(name.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // A unit after a high surrogate is the low half of a real pair, for example D800 DC80 for
        // U+10080, and is encoded with its pair instead.
        if (!isEscapedByte(unit) || (i > 0 && QChar::isHighSurrogate(name[i - 1].unicode())))
            continue;
        bytes += name.sliced(runStart, i - runStart).toUtf8();
        // Example U+DCFF minus 0xDC00 gives back the byte 0xFF.
        bytes += static_cast<char>(unit - kEscapeBase);
        runStart = i + 1;
    }
    bytes += name.sliced(runStart).toUtf8();
    return bytes;
}

} // namespace sorvane
