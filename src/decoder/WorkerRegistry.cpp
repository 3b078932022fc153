#include "decoder/WorkerRegistry.h"

#include "decode/DecoderRegistry.h"

namespace sorvane {

const DecoderRegistry& workerRegistry()
{
    static const DecoderRegistry registry;
    return registry;
}

} // namespace sorvane
