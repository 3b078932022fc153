#pragma once

#include <QByteArrayView>

namespace sorvane {

class ByteStream;
class DecodeContext;

// Text that starts with a UTF-16 byte-order mark, little- or big-endian (not UTF-32).
bool sniffUtf16Text(QByteArrayView head);
// Decodes the whole stream as UTF-16 in the order its mark gives, passing the text on.
void decodeUtf16Text(ByteStream& stream, DecodeContext& context);

} // namespace sorvane
