/*
 * Finds decoders in the order they were added, so an earlier decoder wins when several claim a
 * head.
 */
#include "decode/DecoderRegistry.h"

namespace sorvane {

const Decoder* DecoderRegistry::find(QByteArrayView head) const
{
    for (const Decoder& decoder : m_decoders) {
        if (decoder.sniff(head))
            return &decoder;
    }
    return nullptr;
}

} // namespace sorvane
