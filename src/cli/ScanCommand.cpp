#include "cli/ScanCommand.h"

#include "cli/CliHooks.h"
#include "cli/FolderArguments.h"
#include "cli/OutputBuffer.h"
#include "cli/RunSummary.h"
#include "cli/StartList.h"
#include "harvest/AddressOrder.h"
#include "harvest/ScanRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

namespace sorvane::cli {

namespace {

void usageError(std::FILE* err, const QString& message, const RawFileNames* names)
{
    printLine(err, QStringLiteral("sorvane-scan: %1 (see sorvane-scan --help)").arg(message), names);
}

ScanSettings settingsFor(const Options& options)
{
    ScanSettings settings;
    settings.numbers = options.numbers;
    settings.deep = options.deep;
    settings.autosave = true;
    settings.capacityCheck = options.listmax.has_value();
    if (options.listmax)
        settings.listmax = QString::number(*options.listmax);
    settings.saveto = QDir(options.overflowDir.isEmpty() ? QDir::currentPath() : options.overflowDir).absolutePath();
    return settings;
}

bool loadStartList(const QString& fileName, AddressSet& master, std::FILE* err, const RawFileNames* names)
{
    QByteArray text;
    QString error;
    if (!StartList::readFile(fileName, &text, &error)) {
        printLine(err, QStringLiteral("sorvane-scan: ") + error, names);
        return false;
    }
    const QByteArray prefix = "sorvane-scan: " + (names ? names->encode(fileName) : QFile::encodeName(fileName)) + ':';
    StartList::addLines(text, master, [&](qsizetype lineNumber, QByteArrayView line) {
        const QByteArray message =
            prefix + QByteArray::number(lineNumber) + ": not an address, skipped: " + line.toByteArray() + '\n';
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), err);
    });
    std::fflush(err);
    return true;
}

bool printList(const AddressSet& set, std::FILE* out)
{
    OutputBuffer buffer(out);
    const qsizetype count = set.size();
    for (qsizetype i = 0; i < count; ++i)
        buffer.writeLine(set.at(i));
    return buffer.finish();
}

// After a run that an error ended, the entries it did not reach.
void reportUnscanned(const QStringList& fileList, std::FILE* err, const RawFileNames* names)
{
    for (const QString& entry : fileList) {
        if (!isFinishedEntry(entry))
            printLine(err, QStringLiteral("sorvane-scan: not scanned: ") + entry, names);
    }
}

int exitStatusFor(const ScanOutcome& outcome, bool printed, bool allTaken)
{
    if (!printed)
        return ExitOutputFailed;
    if (!outcome.completed)
        return ExitOverflowFailed;
    return outcome.anyAccessDenied || !allTaken ? ExitAccessDenied : ExitOk;
}

} // namespace

int runScan(const Options& options, std::FILE* out, std::FILE* err, const RawFileNames* names)
{
    QElapsedTimer clock;
    clock.start();
    const AddressOrder order{QLocale()};
    CliHooks hooks(err, names);
    ScanRun run(order, settingsFor(options), hooks);
    if (!options.listFile.isEmpty() && !loadStartList(options.listFile, run.master(), err, names))
        return ExitUsage;
    QStringList fileList = options.fileList;
    const bool allTaken = !options.recursive || expandFolders(fileList, {options.include, options.exclude}, err, names);
    const ScanOutcome outcome = run.run(fileList);
    if (!outcome.completed)
        reportUnscanned(fileList, err, names);
    const bool printed = printList(run.master(), out);
    if (!printed)
        printLine(err, QStringLiteral("sorvane-scan: cannot write the address list to standard output"));
    if (options.stats)
        printLine(err, summaryLine(run.totals(), run.master().size(), clock.nsecsElapsed()));
    return exitStatusFor(outcome, printed, allTaken);
}

int runScanCommand(const QStringList& arguments, std::FILE* out, std::FILE* err, const RawFileNames* names)
{
    const ParseResult parsed = parseArguments(arguments);
    if (!parsed.ok()) {
        usageError(err, parsed.error, names);
        return ExitUsage;
    }
    const Options& options = parsed.options;
    if (options.action == Options::Action::Help || options.action == Options::Action::Version) {
        const QString text = options.action == Options::Action::Help ? helpText() : versionText();
        const QByteArray bytes = text.toUtf8();
        const bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) ==
                                 static_cast<size_t>(bytes.size()) &&
                             std::fflush(out) == 0;
        return written ? ExitOk : ExitOutputFailed;
    }
    return runScan(options, out, err, names);
}

} // namespace sorvane::cli
