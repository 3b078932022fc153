#include "cli/ScanCommand.h"

#include "cli/CliHooks.h"
#include "cli/OutputBuffer.h"
#include "cli/StartList.h"
#include "harvest/AddressOrder.h"
#include "harvest/ScanRun.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace sorvane::cli {

namespace {

void usageError(std::FILE* err, const QByteArray& message)
{
    printLine(err, "sorvane-scan: " + message + " (see sorvane-scan --help)");
}

// The overflow folder as the run names it (absolute and clean) and as messages print it (the
// bytes given, made absolute, without closing slashes).
FileName overflowFolder(const QByteArray& given, RawFileNames& names)
{
    QByteArray bytes = absoluteName(given);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const FileName folder = names.name(bytes);
    return {QDir(folder.text).absolutePath(), folder.bytes};
}

ScanSettings settingsFor(const Options& options, const FileName& overflowDir)
{
    ScanSettings settings;
    settings.numbers = options.numbers;
    settings.autosave = true;
    settings.capacityCheck = options.listmax.has_value();
    if (options.listmax)
        settings.listmax = QString::number(*options.listmax);
    settings.saveto = overflowDir.text;
    return settings;
}

QByteArray rejectedLine(const QByteArray& prefix, qsizetype lineNumber, QByteArrayView line, qint64 length)
{
    QByteArray message = prefix + QByteArray::number(lineNumber) + ": not an address, skipped: " + line.toByteArray();
    if (length > line.size())
        message += "... (" + QByteArray::number(length) + " bytes)";
    return message + '\n';
}

bool loadStartList(const FileName& file, AddressSet& master, std::FILE* err)
{
    const QByteArray prefix = "sorvane-scan: " + file.bytes + ':';
    StartList list(master, [&](qsizetype lineNumber, QByteArrayView line, qint64 length) {
        const QByteArray message = rejectedLine(prefix, lineNumber, line, length);
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), err);
    });
    QString reason;
    const bool read = list.readFile(file.text, &reason);
    std::fflush(err);
    if (!read)
        printLine(err, "sorvane-scan: cannot read the address list \"" + file.bytes + "\": " + reason.toUtf8());
    return read;
}

bool printList(const AddressSet& set, std::FILE* out)
{
    OutputBuffer buffer(out);
    const qsizetype count = set.size();
    for (qsizetype i = 0; i < count; ++i)
        buffer.writeLine(set.at(i));
    return buffer.finish();
}

// The scan list: each file by the name the run opens it by, with its marker.
QStringList entryList(const Options& options, const QList<FileName>& files)
{
    QStringList entries;
    entries.reserve(files.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        entries.append(files.at(i).text + (options.files.at(i).remove ? kRemoveMarker : kAddMarker));
    return entries;
}

// After a run that an error ended, the entries it did not reach.
void reportUnscanned(const QStringList& fileList, const CliHooks& hooks, std::FILE* err)
{
    for (qsizetype i = 0; i < fileList.size(); ++i) {
        if (!isFinishedEntry(fileList.at(i)))
            printLine(err, "sorvane-scan: not scanned: " + hooks.entryBytes(i, fileList.at(i)));
    }
}

int exitStatusFor(const ScanOutcome& outcome, bool printed)
{
    if (!printed)
        return ExitOutputFailed;
    if (!outcome.completed)
        return ExitOverflowFailed;
    return outcome.anyAccessDenied ? ExitAccessDenied : ExitOk;
}

} // namespace

int runScan(const Options& options, std::FILE* out, std::FILE* err)
{
    RawFileNames names;
    QList<FileName> files;
    for (const FileArgument& file : options.files)
        files.append(names.name(file.name));
    const FileName overflowDir = overflowFolder(options.overflowDir, names);
    const AddressOrder order{QLocale()};
    CliHooks hooks(err, files, overflowDir);
    ScanRun run(order, settingsFor(options, overflowDir), hooks);
    if (!options.listFile.isEmpty() && !loadStartList(names.name(options.listFile), run.master(), err))
        return ExitUsage;
    // The parser refused names that look finished, so the run drops no entry and its indexes
    // are those of files.
    QStringList fileList = entryList(options, files);
    const ScanOutcome outcome = run.run(fileList);
    if (!outcome.completed)
        reportUnscanned(fileList, hooks, err);
    const bool printed = printList(run.master(), out);
    if (!printed)
        printLine(err, "sorvane-scan: cannot write the address list to standard output");
    return exitStatusFor(outcome, printed);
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
        const bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out) ==
                                 static_cast<size_t>(bytes.size()) &&
                             std::fflush(out) == 0;
        return written ? ExitOk : ExitOutputFailed;
    }
    return runScan(options, out, err);
}

} // namespace sorvane::cli
