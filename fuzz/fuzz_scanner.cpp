// The file scanner held against the token rules written out one byte at a time. The input chooses
// the sizes of the reads the file arrives in and whether a read fails part way; the rest of it is
// the file. Both digit settings are scanned, from the source and as one buffer; any difference
// from the rules aborts.
#include "../tests/harvest/ReferenceTokenizer.h"
#include "../tests/harvest/ScannerFixtures.h"

#include "harvest/FileScanner.h"
#include "harvest/Recognizer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

using namespace sorvane;
using sorvane::test::MemorySource;
using sorvane::test::referenceMember;
using sorvane::test::referenceScan;

namespace {

struct ScanCase {
    QList<qint64> readSizes;
    qint64 failAfter = -1; // -1: every read succeeds
    QByteArray bytes;
};

ScanCase readCase(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ScanCase scanCase;
    const int reads = input.ConsumeIntegralInRange(1, 8);
    for (int i = 0; i < reads; ++i)
        scanCase.readSizes.append(input.ConsumeIntegralInRange<qint64>(1, 700));
    const bool failing = input.ConsumeBool();
    const auto failPoint = input.ConsumeIntegral<quint16>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    scanCase.bytes = QByteArray(rest.data(), qsizetype(rest.size()));
    if (failing)
        scanCase.failAfter = failPoint % (scanCase.bytes.size() + 1);
    return scanCase;
}

// What survives a read error: the tokens ended before it; the token still being built is lost.
QByteArray beforeReadError(const QByteArray& bytes, qint64 failAfter, bool numbers)
{
    qint64 end = failAfter;
    while (end > 0 && referenceMember(bytes[end - 1], numbers))
        --end;
    return bytes.left(end);
}

[[noreturn]] void differs(const char* what, const ScanCase& scanCase, bool numbers, const QByteArrayList& expected,
                          const QByteArrayList& found)
{
    QByteArrayList reads;
    for (qint64 size : scanCase.readSizes)
        reads.append(QByteArray::number(size));
    std::fprintf(stderr, "%s differs from the rules (numbers %s, reads %s, failing after %lld bytes)\n", what,
                 numbers ? "on" : "off", reads.join(' ').constData(), static_cast<long long>(scanCase.failAfter));
    std::fprintf(stderr, "expected: %s\nfound:    %s\n", expected.join(' ').toHex(' ').constData(),
                 found.join(' ').toHex(' ').constData());
    std::abort();
}

void checkScan(const ScanCase& scanCase, bool numbers)
{
    const CharSet& charset = numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    const bool failing = scanCase.failAfter >= 0;
    const QByteArray readable = failing ? beforeReadError(scanCase.bytes, scanCase.failAfter, numbers) : scanCase.bytes;
    const QByteArrayList expected = referenceScan(readable, numbers);

    MemorySource source(scanCase.bytes, qint64(1) << 20, scanCase.failAfter);
    source.useReadSizes(scanCase.readSizes);
    QByteArrayList found;
    const bool completed = FileScanner(charset).scan(source, [&](QByteArrayView a) { found.append(a.toByteArray()); });
    if (completed == failing || found != expected)
        differs(completed == failing ? "the scan's outcome" : "the scan", scanCase, numbers, expected, found);

    if (!failing) {
        QByteArrayList whole;
        FileScanner(charset).scanBuffer(scanCase.bytes, [&](QByteArrayView a) { whole.append(a.toByteArray()); });
        if (whole != expected)
            differs("the buffer scan", scanCase, numbers, expected, whole);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScanCase scanCase = readCase(data, size);
    checkScan(scanCase, false);
    checkScan(scanCase, true);
    return 0;
}
