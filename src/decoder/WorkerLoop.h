#pragma once

namespace sorvane {

// The decoding worker: says Ready on out, then reads Decode requests from in and answers each
// with the addresses and problems of that file and an End record (see harvest/DecodeProtocol.h),
// until in ends. Returns the process's exit status: 0 when in ended, 2 for a request that makes
// no sense. Running out of memory ends the process at once with kExitOutOfMemory.
int runDecodeWorker(int in, int out);

} // namespace sorvane
