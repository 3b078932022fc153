#pragma once

namespace sorvane {

class ByteStream;
class DecodeContext;

// Reads a stream as plain text: escapes of "@" and "." and UTF-16 text anywhere in it, and, unless
// the raw scan reads these bytes already (context.rawBytesScanned()), its raw tokens too. The
// dispatcher's choice for a stream that no decoder claims; a decoder that gives up on damaged
// input hands it what is left.
void decodePlainText(ByteStream& stream, DecodeContext& context);

} // namespace sorvane
