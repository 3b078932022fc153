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

void usageError(std::FILE* err, const QString& message, const RawFileNames* names)
{
    printLine(err, QStringLiteral("sorvane-scan: %1 (see sorvane-scan --help)").arg(message), names);
}

ScanSettings settingsFor(const Options& options)
{
    ScanSettings settings;
    settings.numbers = options.numbers;
    settings.autosave = true;
    settings.capacityCheck = options.listmax.has_value();
    if (options.listmax)
        settings.listmax = QString::number(*options.listmax);
    settings.saveto = QDir(options.overflowDir.isEmpty() ? QDir::currentPath() : options.overflowDir).absolutePath();
    return settings;
}

QByteArray rejectedLine(const QByteArray& prefix, qsizetype lineNumber, QByteArrayView line, qint64 length)
{
    QByteArray message = prefix + QByteArray::number(lineNumber) + ": not an address, skipped: " + line.toByteArray();
    if (length > line.size())
        message += "... (" + QByteArray::number(length) + " bytes)";
    return message + '\n';
}

bool loadStartList(const QString& fileName, AddressSet& master, std::FILE* err, const RawFileNames* names)
{
    const QByteArray prefix = "sorvane-scan: " + (names ? names->encode(fileName) : QFile::encodeName(fileName)) + ':';
    StartList list(master, [&](qsizetype lineNumber, QByteArrayView line, qint64 length) {
        const QByteArray message = rejectedLine(prefix, lineNumber, line, length);
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), err);
    });
    QString reason;
    const bool read = list.readFile(fileName, &reason);
    std::fflush(err);
    if (!read)
        printLine(err, QStringLiteral("sorvane-scan: cannot read the address list \"%1\": %2").arg(fileName, reason),
                  names);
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

// After a run that an error ended, the entries it did not reach.
void reportUnscanned(const QStringList& fileList, std::FILE* err, const RawFileNames* names)
{
    for (const QString& entry : fileList) {
        if (!isFinishedEntry(entry))
            printLine(err, QStringLiteral("sorvane-scan: not scanned: ") + entry, names);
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

int runScan(const Options& options, std::FILE* out, std::FILE* err, const RawFileNames* names)
{
    const AddressOrder order{QLocale()};
    CliHooks hooks(err, names);
    ScanRun run(order, settingsFor(options), hooks);
    if (!options.listFile.isEmpty() && !loadStartList(options.listFile, run.master(), err, names))
        return ExitUsage;
    QStringList fileList = options.fileList;
    const ScanOutcome outcome = run.run(fileList);
    if (!outcome.completed)
        reportUnscanned(fileList, err, names);
    const bool printed = printList(run.master(), out);
    if (!printed)
        printLine(err, QStringLiteral("sorvane-scan: cannot write the address list to standard output"));
    return exitStatusFor(outcome, printed);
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
