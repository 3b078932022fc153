/*
 * Carries one sorvane-scan run from raw arguments to an exit status. runScanCommand parses the
 * arguments, then either prints the help or version text or hands valid options to runScan.
 * runScan builds a ScanRun from the options, checks for the decoding worker when --deep is set,
 * and loads the starting list into the run's master set. It then expands folders when --recursive
 * is set and scans. Last, it prints the master list to out, and reports unscanned entries and the
 * stats to err.
 */
#include "cli/ScanCommand.h"

#include "cli/CliHooks.h"
#include "cli/FolderArguments.h"
#include "cli/OutputBuffer.h"
#include "cli/OverflowFolder.h"
#include "cli/RunSummary.h"
#include "cli/StartList.h"
#include "harvest/AddressOrder.h"
#include "harvest/ScanRun.h"
#include "output/FileNames.h"

#include <QElapsedTimer>
#include <QLocale>

namespace sorvane::cli {

namespace {

void usageError(std::FILE* err, const QByteArray& message)
{
    // Every usage error is one line: the program prefix, the parser's message, then a pointer to
    // --help.
    printLine(err, "sorvane-scan: " + message + " (see sorvane-scan --help)");
}

ScanSettings settingsFor(const Options& options)
{
    ScanSettings settings;
    settings.numbers = options.numbers;
    settings.deep = options.deep;
    // Overflow saving is always on; the capacity check and its limit, as text, are set only when
    // --listmax was given.
    settings.autosave = true;
    settings.capacityCheck = options.listmax.has_value();
    if (options.listmax)
        settings.listmax = QString::number(*options.listmax);
    settings.saveto = overflowFolder(options.overflowDir);
    return settings;
}

QByteArray rejectedLine(const QByteArray& prefix, qsizetype lineNumber, QByteArrayView line, qint64 length)
{
    QByteArray message = prefix + QByteArray::number(lineNumber) + ": not an address, skipped: " + line.toByteArray();
    // The shown bytes stop at kLongestShownLine, so a longer line also gets its full length; a
    // 5000-byte line ends with "... (5000 bytes)".
    if (length > line.size())
        message += "... (" + QByteArray::number(length) + " bytes)";
    return message + '\n';
}

bool loadStartList(const QByteArray& fileName, AddressSet& master, std::FILE* err)
{
    const QByteArray prefix = "sorvane-scan: " + fileName + ':';
    StartList list(master, [&](qsizetype lineNumber, QByteArrayView line, qint64 length) {
        const QByteArray message = rejectedLine(prefix, lineNumber, line, length);
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), err);
    });
    QString reason;
    const bool read = list.readFile(fileName, &reason);
    // Flushes the reject messages so they all come out before the failure line or anything printed
    // later.
    std::fflush(err);
    if (!read)
        printLine(err, "sorvane-scan: cannot read the address list \"" + fileName + "\": " + reason.toUtf8());
    return read;
}

bool printList(const AddressSet& set, std::FILE* out)
{
    // The buffer batches the lines; finish reports whether any write, including the last flush,
    // failed.
    OutputBuffer buffer(out);
    const qsizetype count = set.size();
    for (qsizetype i = 0; i < count; ++i)
        buffer.writeLine(set.at(i));
    return buffer.finish();
}

// The scan list: each file by its name as the run spells it, with its marker.
QStringList entryList(const Options& options)
{
    QStringList entries;
    entries.reserve(options.files.size());
    for (const FileArgument& file : options.files)
        entries.append(decodeFileName(file.name) + (file.remove ? kRemoveMarker : kAddMarker));
    return entries;
}

WalkFilter walkFilter(const Options& options)
{
    WalkFilter filter;
    for (const QByteArray& pattern : options.include)
        filter.include.append(decodeFileName(pattern));
    for (const QByteArray& pattern : options.exclude)
        filter.exclude.append(decodeFileName(pattern));
    return filter;
}

// After a run that an error ended, the entries it did not reach.
void reportUnscanned(const QStringList& fileList, std::FILE* err)
{
    for (const QString& entry : fileList) {
        if (!isFinishedEntry(entry))
            printLine(err, "sorvane-scan: not scanned: " + encodeFileName(entry));
    }
}

int exitStatusFor(const ScanOutcome& outcome, bool printed, bool allTaken)
{
    // The failures are ranked. Unwritten output wins over an unfinished scan, which wins over
    // denied access or folders not fully taken. A completed scan with one denied file gives
    // ExitAccessDenied.
    if (!printed)
        return ExitOutputFailed;
    if (!outcome.completed)
        return ExitOverflowFailed;
    return outcome.anyAccessDenied || !allTaken ? ExitAccessDenied : ExitOk;
}

} // namespace

int runScan(const Options& options, std::FILE* out, std::FILE* err)
{
    QElapsedTimer clock;
    clock.start();
    const AddressOrder order{QLocale()};
    CliHooks hooks(err);
    ScanRun run(order, settingsFor(options), hooks);
    // Checked before the start list is read, so a missing worker ends the run with nothing loaded
    // or printed.
    if (options.deep && findDecodeWorker().isEmpty()) {
        printLine(err,
                  (QStringLiteral("sorvane-scan: --deep needs the decoding worker sorvane-decode, found in none of: ") +
                   decodeWorkerFolders().join(QStringLiteral(", ")))
                      .toUtf8());
        return ExitUsage;
    }
    if (!options.listFile.isEmpty() && !loadStartList(options.listFile, run.master(), err))
        return ExitUsage;
    QStringList fileList = entryList(options);
    // Without --recursive every entry counts as taken. Otherwise false from expandFolders gives
    // ExitAccessDenied even when the scan completes.
    const bool allTaken = !options.recursive || expandFolders(fileList, walkFilter(options), err);
    const ScanOutcome outcome = run.run(fileList);
    if (!outcome.completed)
        reportUnscanned(fileList, err);
    // The list is printed even after an unfinished scan, so what was gathered so far still reaches
    // out.
    const bool printed = printList(run.master(), out);
    if (!printed)
        printLine(err, "sorvane-scan: cannot write the address list to standard output");
    if (options.stats)
        printLine(err, summaryLine(run.totals(), run.master().size(), clock.nsecsElapsed()).toUtf8());
    return exitStatusFor(outcome, printed, allTaken);
}

int runScanCommand(const QByteArrayList& arguments, std::FILE* out, std::FILE* err)
{
    const ParseResult parsed = parseArguments(arguments);
    if (!parsed.ok()) {
        usageError(err, parsed.error);
        return ExitUsage;
    }
    const Options& options = parsed.options;
    if (options.action == Options::Action::Help || options.action == Options::Action::Version) {
        const QString text = options.action == Options::Action::Help ? helpText() : versionText();
        const QByteArray bytes = text.toUtf8();
        // Help and version go straight to out; a short write or a failed flush gives
        // ExitOutputFailed.
        const bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) ==
                                 static_cast<size_t>(bytes.size()) &&
                             std::fflush(out) == 0;
        return written ? ExitOk : ExitOutputFailed;
    }
    return runScan(options, out, err);
}

} // namespace sorvane::cli
