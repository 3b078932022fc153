// The mail decoder over arbitrary bytes, whatever their first lines: messages, mbox files and the
// parts and attachments in them, decoded further by every decoder.
#include "ContainerFuzzing.h"

#include "decode/MailDecoder.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Decoder mail = mailDecoder();
    fuzzing::fuzzDecode("fuzz_mime", QByteArrayView(data, qsizetype(size)), mail.decode);
    return 0;
}
