/*
 * Builds, once, the registry of container and text decoders.
 */
#include "decoder/WorkerRegistry.h"

#include "decode/ContainerDecoders.h"
#include "decode/DecoderRegistry.h"

namespace sorvane {

namespace {

DecoderRegistry makeRegistry()
{
    DecoderRegistry registry;
    addContainerDecoders(registry);
    addTextDecoders(registry);
    return registry;
}

} // namespace

const DecoderRegistry& workerRegistry()
{
    // Made on the first call; C++ static initialisation runs it only once.
    static const DecoderRegistry registry = makeRegistry();
    return registry;
}

} // namespace sorvane
