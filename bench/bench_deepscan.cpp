// A deep scan run against a raw one, in process, over one file.
//
//   bench_deepscan FILE [REPEAT]
//
// Each pass is a whole scan run of FILE as an add-file, raw and deep taking turns. For a deep pass
// it also measures how long the run waited for the decoding worker after its own raw scan had read
// the last byte: the part of the worker's work that did not overlap with the raw scan. CPU times
// are this process's (the raw scan, the merge) and the worker's, taken once the run has ended it.
// FILE is best bench/data/mixed.txt of bench_gen, warm in the page cache; the worker is the
// sorvane-decode beside this program.
//
// The last line holds key=value pairs for scripts.
#include "BenchTiming.h"
#include "harvest/AddressOrder.h"
#include "harvest/ScanRun.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

using namespace sorvane;
using sorvane::bench::cpuSeconds;
using sorvane::bench::median;

namespace {

// Notes when the raw scan read its last block and when the file's entry was marked.
class TimingHooks : public ScanRunHooks {
public:
    explicit TimingHooks(const QElapsedTimer& clock) : m_clock(clock) {}
    void progress(qint64) override
    {
        rawDone = m_clock.nsecsElapsed();
        if (!rawStart)
            rawStart = rawDone;
    }
    void entryScanned(int, const QString&) override { entryDone = m_clock.nsecsElapsed(); }
    void deepProblem(const QString& path, const QString& member, const QString& what) override
    {
        std::fprintf(stderr, "bench_deepscan: %s: %s: %s\n", qPrintable(path), qPrintable(member), qPrintable(what));
    }
    qint64 rawStart = 0;
    qint64 rawDone = 0;
    qint64 entryDone = 0;

private:
    const QElapsedTimer& m_clock;
};

struct Pass {
    double seconds = 0;
    double waitSeconds = 0;
    double rawScanSeconds = 0;
    double mainCpu = 0;
    double workerCpu = 0;
    qsizetype addresses = 0;
};

Pass runOnce(const QString& path, bool deep)
{
    const AddressOrder order{QLocale::c()};
    ScanSettings settings;
    settings.deep = deep;
    settings.capacityCheck = false;
    QElapsedTimer clock;
    TimingHooks hooks(clock);
    QStringList list{path + kAddMarker};
    const double mainBefore = cpuSeconds(RUSAGE_SELF);
    const double workerBefore = cpuSeconds(RUSAGE_CHILDREN);
    Pass pass;
    clock.start();
    {
        ScanRun run(order, settings, hooks);
        run.run(list);
        pass.addresses = run.master().size();
    }
    pass.rawScanSeconds = static_cast<double>(hooks.rawDone - hooks.rawStart) / 1e9;
    pass.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    pass.waitSeconds = static_cast<double>(hooks.entryDone - hooks.rawDone) / 1e9;
    pass.mainCpu = cpuSeconds(RUSAGE_SELF) - mainBefore;
    pass.workerCpu = cpuSeconds(RUSAGE_CHILDREN) - workerBefore;
    return pass;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_deepscan FILE [REPEAT]\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (findDecodeWorker().isEmpty()) {
        std::fprintf(stderr, "bench_deepscan: sorvane-decode is not built beside this program\n");
        return 1;
    }
    std::vector<double> raw, deep, wait, rawCpu, deepCpu, workerCpu;
    for (int i = 0; i < repeat; ++i) {
        const Pass r = runOnce(path, false);
        const Pass d = runOnce(path, true);
        std::printf("pass %d: raw run %.3f s (cpu %.2f s) | deep run %.3f s: its raw scan %.3f s, then %.3f s "
                    "waiting for the worker (cpu %.2f s + worker %.2f s) | addresses %lld / %lld\n",
                    i + 1, r.seconds, r.mainCpu, d.seconds, d.rawScanSeconds, d.waitSeconds, d.mainCpu, d.workerCpu,
                    static_cast<long long>(r.addresses), static_cast<long long>(d.addresses));
        raw.push_back(r.seconds);
        deep.push_back(d.seconds);
        wait.push_back(d.waitSeconds);
        rawCpu.push_back(r.mainCpu);
        deepCpu.push_back(d.mainCpu);
        workerCpu.push_back(d.workerCpu);
    }
    std::printf("raw_s=%.3f deep_s=%.3f deep_over_raw=%.3f wait_s=%.3f raw_cpu_s=%.2f deep_cpu_s=%.2f "
                "worker_cpu_s=%.2f\n",
                median(raw), median(deep), median(deep) / median(raw), median(wait), median(rawCpu), median(deepCpu),
                median(workerCpu));
    return 0;
}
