// The records between a scan run and its decoding worker, read as the scan run reads a worker's
// output: whatever the bytes, the reader and the payload parsers must neither crash nor read
// outside what they were given. The first byte sets the size of the pieces the stream arrives in.
#include "harvest/DecodeProtocol.h"

#include <cstddef>
#include <cstdint>

using namespace sorvane::decodeprotocol;

namespace {

void parse(const Record& record)
{
    switch (record.type) {
    case RecordType::Ready:
        isReady(record.payload);
        break;
    case RecordType::Addresses: {
        qsizetype total = 0;
        forEachAddress(record.payload, [&total](QByteArrayView address) { total += address.size(); });
        break;
    }
    case RecordType::Problem: {
        QString member;
        QString what;
        decodeProblem(record.payload, &member, &what);
        break;
    }
    case RecordType::Decode: {
        DecodeRequest request;
        if (decodeRequest(record.payload, &request) && encodeRequest(request) != record.payload)
            __builtin_trap(); // a request that parses must encode back to the same bytes
        break;
    }
    case RecordType::End:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1);
    RecordReader reader;
    Record record;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        reader.feed(stream.sliced(at, qMin(piece, stream.size() - at)));
        RecordReader::Status status;
        while ((status = reader.next(&record)) == RecordReader::Status::Record)
            parse(record);
        if (status == RecordReader::Status::Broken)
            return 0;
    }
    return 0;
}
