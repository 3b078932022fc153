// The PDF decoder over arbitrary bytes, whatever their header.
#include "ContainerFuzzing.h"

#include "decode/PdfDecoder.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Decoder pdf = pdfDecoder();
    fuzzing::fuzzDecode("fuzz_pdf", QByteArrayView(data, qsizetype(size)), pdf.decode);
    return 0;
}
