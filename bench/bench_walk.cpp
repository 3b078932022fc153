// The folder walk on a generated tree of small files.
//
//   bench_walk [DIR] [FILES] [REPEAT]
//
// Makes FILES small files (default 100,000, each one line holding an address) in folders of 100
// under DIR/walk-FILES (default DIR: a temporary folder, removed afterwards; a tree already there
// is used again), then times, REPEAT times each (default 5), FolderWalk over the tree and
// `find -type f` for comparison, and once a scan run over every walked file. The file cache is
// warm after the generation; the figures are those of a walk of cached folders.
//
// The last line holds key=value pairs for scripts.
#include "BenchRandom.h"
#include "BenchTiming.h"

#include "harvest/AddressOrder.h"
#include "harvest/FolderWalk.h"
#include "harvest/ScanRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace sorvane;
using sorvane::bench::median;
using sorvane::bench::seconds;

namespace {

constexpr int kFilesPerFolder = 100;
constexpr int kFoldersPerParent = 10;

// Processor time of this process, user and system: steadier than the clock on a busy machine.
double cpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Folder i of the tree: groups of ten under top folders, so the tree is three levels deep.
QString folderOf(const QString& root, int folder)
{
    return QStringLiteral("%1/t%2/d%3").arg(root).arg(folder / kFoldersPerParent, 4, 10, QLatin1Char('0')).arg(folder);
}

// A distinct run of small letters for every number (addresses hold no digits by default).
QByteArray letters(int number)
{
    QByteArray text;
    do {
        text.append(static_cast<char>('a' + number % 26));
        number /= 26;
    } while (number > 0);
    return text;
}

bool generate(const QString& root, int files)
{
    bench::Random random(20240611);
    for (int i = 0; i < files; ++i) {
        const QString folder = folderOf(root, i / kFilesPerFolder);
        if (i % kFilesPerFolder == 0 && !QDir().mkpath(folder))
            return false;
        // Names in a shuffled order, so that the folder's own order is not already sorted.
        const QByteArray name =
            QFile::encodeName(folder) + "/f" + QByteArray::number(random.below(1000000)) + '-' + QByteArray::number(i);
        const QByteArray line = "user" + letters(i) + "@example.com\n";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
        if (fd >= 0)
            ::close(fd);
        if (!written)
            return false;
    }
    QFile done(root + QStringLiteral("/.complete"));
    return done.open(QIODevice::WriteOnly);
}

qsizetype findCount(const QString& root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    if (!find.waitForFinished(600000))
        return -1;
    return find.readAllStandardOutput().count('\n');
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 4) {
        std::fprintf(stderr, "usage: bench_walk [DIR] [FILES] [REPEAT]\n");
        return 2;
    }
    QTemporaryDir scratch;
    const QString base = argc > 1 ? QFile::decodeName(argv[1]) : scratch.path();
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const QString root = QStringLiteral("%1/walk-%2").arg(base).arg(files);

    if (!QFileInfo::exists(root + QStringLiteral("/.complete"))) {
        QElapsedTimer timer;
        timer.start();
        if (!generate(root, files)) {
            std::fprintf(stderr, "bench_walk: cannot write the tree under %s\n", qPrintable(root));
            return 1;
        }
        std::printf("generated %d files in %.1f s\n", files, seconds(timer));
    }

    std::vector<double> walkTimes, walkCpuTimes, findTimes;
    QStringList paths;
    for (int pass = 0; pass < repeat; ++pass) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        paths = FolderWalk({{}, {QStringLiteral(".complete")}}).paths(root);
        walkCpuTimes.push_back(cpuSeconds() - cpuStart);
        walkTimes.push_back(seconds(timer));
        timer.restart();
        const qsizetype found = findCount(root);
        findTimes.push_back(seconds(timer));
        if (paths.size() != files || found != files + 1) {
            std::fprintf(stderr, "bench_walk: walked %lld files, find %lld, made %d\n",
                         static_cast<long long>(paths.size()), static_cast<long long>(found), files);
            return 1;
        }
        std::printf("pass %d: walk %.3f s (processor %.3f s), find -type f %.3f s\n", pass + 1, walkTimes.back(),
                    walkCpuTimes.back(), findTimes.back());
    }

    QStringList fileList;
    fileList.reserve(paths.size());
    for (const QString& path : std::as_const(paths))
        fileList.append(path + kAddMarker);
    const AddressOrder order{QLocale()};
    ScanSettings settings;
    settings.capacityCheck = false;
    ScanRunHooks hooks;
    ScanRun run(order, settings, hooks);
    QElapsedTimer timer;
    timer.start();
    const ScanOutcome outcome = run.run(fileList);
    const double scanSeconds = seconds(timer);
    if (!outcome.completed || outcome.anyAccessDenied || run.master().size() != files) {
        std::fprintf(stderr, "bench_walk: the scan run did not read every file\n");
        return 1;
    }
    std::printf("scan run over the walked files: %.3f s, %lld addresses\n", scanSeconds,
                static_cast<long long>(run.master().size()));

    const double walkSeconds = median(walkTimes);
    std::printf("files=%d walk_seconds=%.4f walk_cpu_seconds=%.4f walk_files_per_s=%.0f find_seconds=%.4f "
                "scan_run_seconds=%.3f\n",
                files, walkSeconds, median(walkCpuTimes), files / walkSeconds, median(findTimes), scanSeconds);
    return 0;
}
