// Peak memory of sorvane-scan over many files of distinct addresses with a list maximum: the list
// never holds more than the maximum, so the peak should follow one file, not every address seen.
//
//   bench_memory DIR [--files N] [--per-file M] [--listmax L] [--quick]
//
// DIR/memory-M/fNN.txt are N files of M distinct addresses each (default 20 x 1,000,000; --quick
// 20 x 100,000), no address in two files, generated deterministically when missing (file f is the
// same whatever N). sorvane-scan
// (next to this program) runs as the user would, `sorvane-scan --listmax L --overflow-dir TMP
// FILES`, over the first file, the first two and all N; the peak resident size of each process
// comes from wait4(). Each run is checked to lose nothing: the lines of its overflow files and of
// its output add up to every address it read.
//
// The last line holds key=value pairs for scripts; ratio is the peak after N files over the peak
// after one (target at most 1.5).
#include "BenchAddresses.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using sorvane::bench::makeAddress;
using sorvane::bench::Random;

struct Options {
    fs::path dir;
    int files = 20;
    std::uint32_t perFile = 1'000'000;
    int listmax = 30000;
};

// File f holds the addresses f * perFile ... (f + 1) * perFile - 1, six index letters each.
bool writeAddressFile(const fs::path& path, int f, std::uint32_t perFile)
{
    const std::string temporary = path.string() + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    Random random(0x5EED0100 + static_cast<std::uint64_t>(f));
    std::string buffer;
    bool ok = true;
    for (std::uint32_t i = 0; i < perFile && ok; ++i) {
        buffer += makeAddress(static_cast<std::uint32_t>(f) * perFile + i, random, 6);
        buffer += '\n';
        if (buffer.size() >= (1u << 20) || i + 1 == perFile) {
            ok = std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
            buffer.clear();
        }
    }
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        fs::rename(temporary, path);
    return ok;
}

std::vector<std::string> ensureFiles(const Options& options)
{
    const fs::path folder = options.dir / ("memory-" + std::to_string(options.perFile));
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int f = 0; f < options.files; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "f%02d.txt", f);
        const fs::path path = folder / name;
        if (!fs::exists(path)) {
            std::fprintf(stderr, "bench_memory: writing %s\n", path.string().c_str());
            if (!writeAddressFile(path, f, options.perFile)) {
                std::fprintf(stderr, "bench_memory: cannot write %s\n", path.string().c_str());
                return {};
            }
        }
        paths.push_back(path.string());
    }
    return paths;
}

qint64 countLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    while (!file.atEnd())
        lines += file.read(1 << 20).count('\n');
    return lines;
}

struct Run {
    bool ok = false;
    long peakKiB = 0;
    double seconds = 0;
    int overflowFiles = 0;
    qint64 addresses = 0; // lines in the overflow files and the output together
};

// Runs program with arguments, standard output to outPath, and returns its peak resident size.
bool runProcess(const std::vector<std::string>& argv, const std::string& outPath, long* peakKiB)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0 || dup2(out, 1) < 0 || dup2(null, 2) < 0)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Run runScan(const std::string& scan, const Options& options, const std::vector<std::string>& files)
{
    Run run;
    QTemporaryDir work;
    if (!work.isValid())
        return run;
    const QString overflowDir = work.filePath(QStringLiteral("overflow"));
    QDir().mkpath(overflowDir);
    std::vector<std::string> argv{scan, "--listmax", std::to_string(options.listmax), "--overflow-dir",
                                  QFile::encodeName(overflowDir).toStdString()};
    argv.insert(argv.end(), files.begin(), files.end());
    const QString outPath = work.filePath(QStringLiteral("list.txt"));
    QElapsedTimer timer;
    timer.start();
    const bool exited = runProcess(argv, QFile::encodeName(outPath).toStdString(), &run.peakKiB);
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!exited)
        return run;
    run.addresses = countLines(outPath);
    for (const QString& name : QDir(overflowDir).entryList(QDir::Files)) {
        ++run.overflowFiles;
        run.addresses += countLines(overflowDir + QLatin1Char('/') + name);
    }
    run.ok = run.addresses == qint64{options.perFile} * static_cast<qint64>(files.size());
    return run;
}

bool parse(int argc, char* argv[], Options* options)
{
    if (argc < 2)
        return false;
    options->dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick") {
            options->perFile = 100'000;
        } else if (arg == "--files" && hasValue) {
            options->files = std::atoi(argv[++i]);
        } else if (arg == "--per-file" && hasValue) {
            options->perFile = static_cast<std::uint32_t>(std::atol(argv[++i]));
        } else if (arg == "--listmax" && hasValue) {
            options->listmax = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return options->files >= 1 && options->files <= 99 && options->perFile >= 1 && options->listmax >= 1 &&
           std::uint64_t{options->perFile} * static_cast<std::uint64_t>(options->files) < 308'915'776; // 26^6
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: bench_memory DIR [--files N] [--per-file M] [--listmax L] [--quick]\n");
        return 2;
    }
    const std::string scan = (fs::read_symlink("/proc/self/exe").parent_path() / "sorvane-scan").string();
    if (access(scan.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_memory: %s is missing; build it first\n", scan.c_str());
        return 1;
    }
    const std::vector<std::string> files = ensureFiles(options);
    if (files.empty())
        return 1;

    std::vector<int> counts{1};
    if (options.files > 2)
        counts.push_back(2);
    if (options.files > 1)
        counts.push_back(options.files);
    std::string figures;
    double first = 0;
    double last = 0;
    for (const int count : counts) {
        const Run run = runScan(scan, options, std::vector<std::string>(files.begin(), files.begin() + count));
        if (!run.ok) {
            std::fprintf(stderr, "bench_memory: the run over %d files failed or lost addresses (%lld found)\n", count,
                         static_cast<long long>(run.addresses));
            return 1;
        }
        const double megabytes = static_cast<double>(run.peakKiB) / 1024;
        if (count == 1)
            first = megabytes;
        last = megabytes;
        std::printf("sorvane-scan --listmax %d --overflow-dir TMP, %2d file(s) of %u addresses: peak %7.1f MB, "
                    "%6.2f s, %d overflow files, nothing lost\n",
                    options.listmax, count, options.perFile, megabytes, run.seconds, run.overflowFiles);
        std::fflush(stdout);
        figures += "peak_mb_" + std::to_string(count) + "=" + std::to_string(megabytes) + " ";
    }
    const double ratio = last / first;
    std::printf("peak after %d files / after 1: %.2f (target <= 1.5) %s\n", options.files, ratio,
                ratio <= 1.5 ? "ok" : "MISSED");
    std::printf("%sratio=%.2f\n", figures.c_str(), ratio);
    return 0;
}
