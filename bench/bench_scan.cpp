// In-process figures of the harvesting core.
//
//   bench_scan scan FILE [REPEAT]   scanning alone: FileScanner over FILE (tokenize and accept,
//                                   addresses only counted), MB/s per pass and the median
//   bench_scan sets DIR [REPEAT]    growth of a scan run with the work, on the files of bench_gen:
//                                   many/ (1000 files) against many-all.txt (one file holding the
//                                   same addresses), and a remove-file of every address against
//                                   the add-file that built the master set
//
// The last line of each mode holds key=value pairs for scripts (bench/run-core.sh).
#include "BenchTiming.h"

#include "harvest/AddressOrder.h"
#include "harvest/FileScanner.h"
#include "harvest/Recognizer.h"
#include "harvest/ScanRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace sorvane;
using sorvane::bench::median;
using sorvane::bench::seconds;

namespace {

int benchScan(const QString& path, int repeat)
{
    Recognizer recognizer;
    recognizer.getnumbers();
    FileScanner scanner(recognizer.charset());
    const double megabytes = static_cast<double>(QFileInfo(path).size()) / 1e6;
    std::vector<double> times;
    for (int pass = 0; pass < repeat; ++pass) {
        std::unique_ptr<FileSource> source = defaultFileOpener().open(path);
        if (!source) {
            std::fprintf(stderr, "bench_scan: cannot open %s\n", qPrintable(path));
            return 1;
        }
        qint64 count = 0;
        qint64 bytes = 0;
        QElapsedTimer timer;
        timer.start();
        const bool ok = source->size() >= 0 && scanner.scan(*source, [&](QByteArrayView address) {
            ++count;
            bytes += address.size();
        });
        times.push_back(seconds(timer));
        if (!ok) {
            std::fprintf(stderr, "bench_scan: read error in %s\n", qPrintable(path));
            return 1;
        }
        std::printf("scan pass %d: %.3f s, %.0f MB/s, %lld addresses (%lld bytes)\n", pass + 1, times.back(),
                    megabytes / times.back(), static_cast<long long>(count), static_cast<long long>(bytes));
    }
    const double t = median(times);
    std::printf("scan_seconds=%.4f scan_mbps=%.0f\n", t, megabytes / t);
    return 0;
}

QStringList entries(const QStringList& paths, QLatin1StringView marker)
{
    QStringList list;
    for (const QString& path : paths)
        list.append(path + marker);
    return list;
}

struct Timed {
    double seconds = 0;
    qsizetype size = 0;
    bool clean = false;
};

// Brings the set into its sorted order, as reading the list at the end of a run does (the set
// sorts lazily), so that every timed run pays for the order it leaves. Returns the size.
qsizetype settle(const AddressSet& set)
{
    const qsizetype size = set.size();
    if (size > 0)
        set.at(0);
    return size;
}

// One scan run over the entries, starting from a master set filled with start (may be null).
Timed timeRun(const AddressOrder& order, QStringList fileList, const AddressSet* start)
{
    ScanSettings settings;
    settings.capacityCheck = false;
    ScanRunHooks hooks;
    ScanRun run(order, settings, hooks);
    if (start)
        run.master().merge(*start);
    run.master().size(); // the merge is done before the clock starts; the set stays as a run leaves it
    QElapsedTimer timer;
    timer.start();
    const ScanOutcome outcome = run.run(fileList);
    const qsizetype size = settle(run.master());
    return {seconds(timer), size, outcome.completed && !outcome.anyAccessDenied};
}

int benchSets(const QString& dir, int repeat)
{
    const AddressOrder order{QLocale()};
    QStringList many;
    for (const QString& name :
         QDir(dir + QStringLiteral("/many")).entryList({QStringLiteral("f*.txt")}, QDir::Files, QDir::Name))
        many.append(dir + QStringLiteral("/many/") + name);
    const QString all = dir + QStringLiteral("/many-all.txt");
    const QString removeAll = dir + QStringLiteral("/remove-all.txt");
    if (many.isEmpty() || !QFileInfo::exists(all) || !QFileInfo::exists(removeAll)) {
        std::fprintf(stderr, "bench_scan: %s lacks the files of bench_gen\n", qPrintable(dir));
        return 1;
    }

    std::vector<double> manyTimes, oneTimes, addTimes, removeTimes;
    for (int pass = 0; pass < repeat; ++pass) {
        const Timed manyRun = timeRun(order, entries(many, kAddMarker), nullptr);
        const Timed oneRun = timeRun(order, entries({all}, kAddMarker), nullptr);

        ScanSettings settings;
        settings.capacityCheck = false;
        ScanRunHooks hooks;
        ScanRun builder(order, settings, hooks);
        QStringList addList = entries({all}, kAddMarker);
        QElapsedTimer timer;
        timer.start();
        const ScanOutcome added = builder.run(addList);
        const qsizetype builtSize = settle(builder.master());
        const double addSeconds = seconds(timer);
        const Timed removeRun = timeRun(order, entries({removeAll}, kRemoveMarker), &builder.master());

        if (!manyRun.clean || !oneRun.clean || !added.completed || !removeRun.clean || manyRun.size != oneRun.size ||
            builtSize != oneRun.size || removeRun.size != 0) {
            std::fprintf(stderr, "bench_scan: unexpected result (sizes %lld, %lld, %lld, after removal %lld)\n",
                         static_cast<long long>(manyRun.size), static_cast<long long>(oneRun.size),
                         static_cast<long long>(builtSize), static_cast<long long>(removeRun.size));
            return 1;
        }
        manyTimes.push_back(manyRun.seconds);
        oneTimes.push_back(oneRun.seconds);
        addTimes.push_back(addSeconds);
        removeTimes.push_back(removeRun.seconds);
        std::printf("sets pass %d: %lld files %.3f s, one file %.3f s; add %lld %.3f s, remove %.3f s\n", pass + 1,
                    static_cast<long long>(many.size()), manyRun.seconds, oneRun.seconds,
                    static_cast<long long>(builtSize), addSeconds, removeRun.seconds);
    }
    const double manySeconds = median(manyTimes), oneSeconds = median(oneTimes);
    const double addSeconds = median(addTimes), removeSeconds = median(removeTimes);
    std::printf("many_seconds=%.4f one_seconds=%.4f many_ratio=%.2f add_seconds=%.4f remove_seconds=%.4f "
                "remove_ratio=%.2f\n",
                manySeconds, oneSeconds, manySeconds / oneSeconds, addSeconds, removeSeconds,
                removeSeconds / addSeconds);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 3 || argc > 4 || (mode != QLatin1String("scan") && mode != QLatin1String("sets"))) {
        std::fprintf(stderr, "usage: bench_scan scan FILE [REPEAT] | bench_scan sets DIR [REPEAT]\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[2]);
    const int repeat = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
    return mode == QLatin1String("scan") ? benchScan(path, repeat) : benchSets(path, repeat);
}
