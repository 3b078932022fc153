#pragma once

#include "decode/DecoderRegistry.h"

namespace sorvane {

// gzip streams, read with zlib so that a truncated or damaged stream still gives every byte
// decompressed before the damage. The decompressed data is decoded one level down, named after
// the original file name the header stores, else "gzip". Concatenated members are read as one
// stream.
Decoder gzipDecoder();

} // namespace sorvane
