// Compressed streams and archives, and what they hold, over arbitrary bytes: a file read through
// the dispatcher, which hands it to the decoder its magic number names (the seeds give each).
#include "ContainerFuzzing.h"

#include <vector>

using namespace sorvane;

// libarchive sizes a read-ahead buffer by what a header asks for (a cpio name of 2 GB) and
// allocates it before reading: the buffer is reserved, and filled only with the input there is.
// In the worker its memory limit makes such an allocation fail, which libarchive reports as
// damage. Here the limit on a single allocation is raised above what a 32-bit header field can
// ask for; the limit on the memory really used (-rss_limit_mb) stays. Flags given later win.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static char mallocLimit[] = "-malloc_limit_mb=8192";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, mallocLimit);
    arguments.push_back(nullptr);
    *argc = int(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::fuzzDecode("fuzz_archive", QByteArrayView(data, qsizetype(size)),
                        [](ByteStream& stream, DecodeContext& context) { context.decodeFile(stream); });
    return 0;
}
