#pragma once

#include <QByteArrayView>

namespace sorvane {

class ByteStream;
class DecodeContext;

// RTF: a stream that starts with "{\rtf".
bool sniffRtf(QByteArrayView head);

// Reads RTF as a reader sees the document: control words and group braces removed (a group that
// only changes the formatting does not cut a word: {\b jane.d}oe@example.org is one address),
// escapes decoded (\'40, \u64 with its \ucN fallback skipped, \{ \} \\), \par, \line, \cell,
// \row, \tab and the like as breaks, destinations that hold no text (\fonttbl, \colortbl,
// \stylesheet, pictures, \*-groups it does not know, ...) skipped, fields, headers, footnotes and
// the document information read, each as text of its own. Double-byte code pages (\ansicpg932
// and the like) are heeded, so that a trail byte never reads as an "@". Characters outside
// Latin-1 are separators.
void decodeRtf(ByteStream& stream, DecodeContext& context);

} // namespace sorvane
