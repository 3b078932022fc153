/*
 * Decodes UTF-16 text that has a byte-order mark, in 64 KiB blocks, passing each block's text on
 * in Latin-1. No boundary goes between blocks, so a token may span two of them; one boundary ends
 * the whole text.
 */
#include "decode/Utf16Decoder.h"

#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"

#include <QStringDecoder>

#include <memory>

namespace sorvane {

namespace {

constexpr qint64 kBlockSize = 64 * 1024;

bool littleEndianMark(QByteArrayView head)
{
    // FF FE followed by two zero bytes is the little-endian UTF-32 mark, which is refused here.
    return head.startsWith("\xff\xfe") && !head.startsWith(QByteArrayView("\xff\xfe\0\0", 4));
}

} // namespace

bool sniffUtf16Text(QByteArrayView head)
{
    return littleEndianMark(head) || head.startsWith("\xfe\xff");
}

void decodeUtf16Text(ByteStream& stream, DecodeContext& context)
{
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    // Stateful and mark-detecting: the mark sets the byte order and is dropped, and a byte left
    // over at the end of one block is kept for the next decode.
    QStringDecoder decoder(QStringConverter::Utf16);
    QByteArray latin1;
    for (;;) {
        const qint64 count = stream.read(block.get(), kBlockSize);
        // A read error ends the text through cutShort, so the unfinished token is dropped rather
        // than judged.
        if (count < 0) {
            context.text().cutShort();
            return;
        }
        if (count == 0)
            break;
        const QString text = decoder.decode(QByteArrayView(block.get(), count));
        latin1.clear();
        appendLatin1(latin1, text);
        context.text().text(latin1);
    }
    // An odd last byte has no character: the decoder's state is dropped.
    context.text().boundary();
}

} // namespace sorvane
