// Figures of the deep scan's decoders.
//
//   bench_decode plain FILE [REPEAT]   the deep scan's pass over a plain file (the dispatcher with
//                                      the text decoders, which reads it as plain text: escapes
//                                      and UTF-16 text)
//                                      against the raw scan (FileScanner) of the same file, the
//                                      two taking turns; MB/s of each pass and the medians
//
// FILE is best the mixed text of bench_gen (bench/data/mixed.txt), warm in the page cache. The
// worker runs beside the raw scan on the other core, so deep mode costs nothing on plain text as
// long as its pass is not slower than the raw scan's: plain_over_raw at most 1.
// The last line holds key=value pairs for scripts.
#include "BenchTiming.h"
#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "harvest/FileScanner.h"
#include "harvest/Recognizer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace sorvane;
using sorvane::bench::cpuSeconds;
using sorvane::bench::median;

namespace {

struct Pass {
    double seconds = -1;
    double cpuSeconds = 0;
    qint64 addresses = 0;
};

Pass rawPass(const QString& path, const CharSet& charset)
{
    std::unique_ptr<FileSource> source = defaultFileOpener().open(path);
    if (!source)
        return {};
    Pass pass;
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const bool ok = FileScanner(charset).scan(*source, [&](QByteArrayView) { ++pass.addresses; });
    pass.seconds = ok ? static_cast<double>(timer.nsecsElapsed()) / 1e9 : -1;
    pass.cpuSeconds = cpuSeconds() - cpu;
    return pass;
}

Pass plainPass(const QString& path, const CharSet& charset, const DecoderRegistry& registry)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    Pass pass;
    bool failed = false;
    const AddressSink count = [&](QByteArrayView) { ++pass.addresses; };
    const DecodeContext::ProblemSink problems = [&](const QString& member, const QString& what) {
        std::fprintf(stderr, "bench_decode: %s: %s\n", qPrintable(member), qPrintable(what));
        failed = true;
    };
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    {
        FdStream file(fd);
        DecodeContext context(registry, DecodeLimits::forFileSize(file.size()), charset, count, problems);
        context.decodeFile(file);
    }
    pass.seconds = failed ? -1 : static_cast<double>(timer.nsecsElapsed()) / 1e9;
    pass.cpuSeconds = cpuSeconds() - cpu;
    ::close(fd);
    return pass;
}

int benchPlain(const QString& path, int repeat)
{
    Recognizer recognizer;
    recognizer.getnumbers();
    DecoderRegistry registry;
    addTextDecoders(registry);
    const double megabytes = static_cast<double>(QFileInfo(path).size()) / 1e6;
    std::vector<double> raw, plain, rawCpu, plainCpu;
    for (int i = 0; i < repeat; ++i) {
        const Pass r = rawPass(path, recognizer.charset());
        const Pass p = plainPass(path, recognizer.charset(), registry);
        if (r.seconds < 0 || p.seconds < 0) {
            std::fprintf(stderr, "bench_decode: cannot read %s\n", qPrintable(path));
            return 1;
        }
        raw.push_back(r.seconds);
        plain.push_back(p.seconds);
        rawCpu.push_back(r.cpuSeconds);
        plainCpu.push_back(p.cpuSeconds);
        std::printf("pass %d: raw %.3f s (cpu %.3f s) %.0f MB/s, %lld addresses; plain %.3f s (cpu %.3f s) %.0f MB/s, "
                    "%lld addresses\n",
                    i + 1, r.seconds, r.cpuSeconds, megabytes / r.seconds, static_cast<long long>(r.addresses),
                    p.seconds, p.cpuSeconds, megabytes / p.seconds, static_cast<long long>(p.addresses));
    }
    const double r = median(raw), p = median(plain), rc = median(rawCpu), pc = median(plainCpu);
    std::printf("raw_mbps=%.0f plain_mbps=%.0f plain_over_raw=%.3f cpu_plain_over_raw=%.3f\n", megabytes / r,
                megabytes / p, p / r, pc / rc);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 4 || QByteArrayView(argv[1]) != "plain") {
        std::fprintf(stderr, "usage: bench_decode plain FILE [REPEAT]\n");
        return 2;
    }
    const int repeat = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
    return benchPlain(QFile::decodeName(argv[2]), repeat);
}
