#pragma once

namespace sorvane {

class DecoderRegistry;

// Adds the decoders of containers and of the formats that need a library: compressed streams,
// archives, PDF, mail, and old binary office files. Those known by a magic number come first, mail
// (known by its header fields) last. A worker adds them before the text decoders.
void addContainerDecoders(DecoderRegistry& registry);

// Every decoder of the deep scan, in the order the dispatcher tries them: the containers', then
// the text formats'. Made once; safe to share between threads, as finding a decoder changes
// nothing.
const DecoderRegistry& deepScanDecoders();

} // namespace sorvane
