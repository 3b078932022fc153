#include "decode/DecoderRegistry.h"

#include "decode/RtfTextDecoder.h"
#include "decode/Utf16Decoder.h"
#include "decode/XmlTextDecoder.h"

namespace sorvane {

void addTextDecoders(DecoderRegistry& registry)
{
    // XML before UTF-16 text: XML may be written in UTF-16 with a byte-order mark.
    registry.add({QLatin1StringView("xml"), sniffXml, decodeXml});
    registry.add({QLatin1StringView("rtf"), sniffRtf, decodeRtf});
    registry.add({QLatin1StringView("utf-16"), sniffUtf16Text, decodeUtf16Text});
}

} // namespace sorvane
