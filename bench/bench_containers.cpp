// Figures of the container decoders.
//
//   bench_containers file FILE [REPEAT]       decodes a file as the worker does (every decoder:
//                                             a gzip log, an mbox, a PDF ...): seconds, MB/s of
//                                             the file's bytes, addresses, problems, peak memory
//   bench_containers member SIZE_MB [REPEAT]  streams a tar archive of one member of SIZE_MB,
//                                             made as it is read, through the tar decoder and the
//                                             plain reading of the member: MB/s of the member and
//                                             the peak memory, which must not grow with SIZE_MB
//
// Compare a gzip file's figure with ripgrep on the same file, warm in the page cache:
//   time sh -c "rg -z -o -e '[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+' FILE.gz | cat >/dev/null"
// The last line holds key=value pairs for scripts.
#include "../tests/decode/GeneratedTar.h"
#include "BenchTiming.h"
#include "decode/ContainerDecoders.h"
#include "decode/DecodeContext.h"
#include "harvest/Recognizer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace sorvane;
using sorvane::bench::median;

namespace {

struct Pass {
    double seconds = -1;
    qint64 addresses = 0;
    int problems = 0;
};

qint64 peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Decodes a stream as a file, or as a member of one.
Pass decodePass(ByteStream& stream, const DecodeLimits& limits, bool asMember)
{
    Pass pass;
    const AddressSink count = [&](QByteArrayView) { ++pass.addresses; };
    const DecodeContext::ProblemSink problems = [&](const QString& member, const QString& what) {
        if (++pass.problems <= 5)
            std::fprintf(stderr, "bench_containers: %s: %s\n", qPrintable(member), qPrintable(what));
    };
    Recognizer recognizer;
    QElapsedTimer timer;
    timer.start();
    DecodeContext context(deepScanDecoders(), limits, recognizer.charset(), count, problems);
    if (asMember)
        context.decodeStream(stream, QStringLiteral("member"));
    else
        context.decodeFile(stream);
    pass.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return pass;
}

int report(const char* what, double megabytes, int repeat, const std::function<Pass()>& run)
{
    std::vector<double> seconds;
    for (int i = 0; i < repeat; ++i) {
        const Pass pass = run();
        if (pass.seconds < 0)
            return 1;
        seconds.push_back(pass.seconds);
        std::printf("pass %d: %.3f s, %.0f MB/s, %lld addresses, %d problems, peak memory %lld MB\n", i + 1,
                    pass.seconds, megabytes / pass.seconds, static_cast<long long>(pass.addresses), pass.problems,
                    static_cast<long long>(peakMegabytes()));
    }
    std::printf("%s_mbps=%.0f peak_mb=%lld\n", what, megabytes / median(seconds),
                static_cast<long long>(peakMegabytes()));
    return 0;
}

int benchFile(const QString& path, int repeat)
{
    const qint64 size = QFileInfo(path).size();
    return report("file", static_cast<double>(size) / 1e6, repeat, [&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "bench_containers: cannot read %s\n", qPrintable(path));
            return Pass{};
        }
        FdStream file(fd);
        const Pass pass = decodePass(file, DecodeLimits::forFileSize(size), false);
        ::close(fd);
        return pass;
    });
}

int benchMember(qint64 megabytes, int repeat)
{
    // Each level charges what it reads: the archive's bytes, then the member's.
    DecodeLimits limits;
    limits.maxDecodedBytes = 4 * (megabytes << 20) + (qint64(1) << 20);
    return report("member", static_cast<double>(megabytes << 20) / 1e6, repeat, [&] {
        test::GeneratedTar tar(megabytes << 20);
        return decodePass(tar, limits, true);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    const QByteArrayView mode = argc >= 3 ? QByteArrayView(argv[1]) : QByteArrayView();
    if ((mode != "file" && mode != "member") || argc > 4) {
        std::fprintf(stderr, "usage: bench_containers file FILE [REPEAT] | member SIZE_MB [REPEAT]\n");
        return 2;
    }
    const int repeat = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
    if (mode == "file")
        return benchFile(QFile::decodeName(argv[2]), repeat);
    return benchMember(std::max(1, std::atoi(argv[2])), repeat);
}
