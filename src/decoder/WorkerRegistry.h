#pragma once

namespace sorvane {

class DecoderRegistry;

// The decoders the worker chooses from by content; a stream that none claims is read as plain
// text (escapes of "@" and ".", UTF-16 text).
const DecoderRegistry& workerRegistry();

} // namespace sorvane
