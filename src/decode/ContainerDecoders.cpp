#include "decode/ContainerDecoders.h"

#include "decode/ArchiveDecoder.h"
#include "decode/DecoderRegistry.h"
#include "decode/GzipDecoder.h"
#include "decode/MailDecoder.h"
#include "decode/PdfDecoder.h"
#include "decode/PlainTextDecoder.h"

namespace sorvane {

namespace {

// Word, Excel and PowerPoint 97 files are compound files, whose streams keep the text as UTF-16 or
// 8-bit pieces: the plain reading, which finds UTF-16 runs anywhere besides the bytes themselves,
// gives it.
bool isCompoundFile(QByteArrayView head)
{
    return head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

} // namespace

void addContainerDecoders(DecoderRegistry& registry)
{
    registry.add(gzipDecoder());
    addArchiveDecoders(registry);
    registry.add({QLatin1StringView("compound file"), isCompoundFile, decodePlainText});
    registry.add(pdfDecoder());
    registry.add(mailDecoder());
}

const DecoderRegistry& deepScanDecoders()
{
    static const DecoderRegistry registry = [] {
        DecoderRegistry made;
        addContainerDecoders(made);
        addTextDecoders(made);
        return made;
    }();
    return registry;
}

} // namespace sorvane
