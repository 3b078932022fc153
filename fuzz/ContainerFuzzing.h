#pragma once

// What the fuzz targets of the container decoders share: a decode context over every decoder the
// worker has, with small limits so that a run stays fast, and the checks that hold for any input.
// Crashes, hangs and runaway memory are findings through libFuzzer's limits; besides, every
// address must pass the acceptance steps and the problems must stay within their bound.
#include "decode/ByteStream.h"
#include "decode/ContainerDecoders.h"
#include "decode/DecodeContext.h"
#include "harvest/Recognizer.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace sorvane::fuzzing {

[[noreturn]] inline void fail(const char* target, const char* what, const QByteArray& detail)
{
    std::fprintf(stderr, "%s: %s: %s\n", target, what, detail.constData());
    std::abort();
}

// Runs `decode` on the bytes as a stream, within a context of every decoder.
inline void fuzzDecode(const char* target, QByteArrayView bytes,
                       const std::function<void(ByteStream&, DecodeContext&)>& decode)
{
    const CharSet& charset = Recognizer::lettersOnly();
    int problems = 0;
    const AddressSink check = [&](QByteArrayView address) {
        char accepted[Recognizer::kMaxLength];
        if (Recognizer::acceptInto(address.data(), address.size(), accepted) != address.size())
            fail(target, "an address that the acceptance steps reject", address.toByteArray());
    };
    const DecodeContext::ProblemSink count = [&](const QString&, const QString&) { ++problems; };
    DecodeLimits limits;
    limits.maxDecodedBytes = 16 << 20;
    limits.maxMembers = 200;
    limits.maxDepth = 5;
    DecodeContext context(deepScanDecoders(), limits, charset, check, count);
    MemoryStream stream(bytes);
    decode(stream, context);
    if (problems > limits.maxProblems + 2)
        fail(target, "too many problems reported", QByteArray::number(problems));
}

} // namespace sorvane::fuzzing
