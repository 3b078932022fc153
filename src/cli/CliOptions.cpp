#include "cli/CliOptions.h"

#include "harvest/FileScanner.h"
#include "harvest/IntegerText.h"
#include "harvest/ScanRun.h"

#include <algorithm>

namespace sorvane::cli {

namespace {

struct OptionName {
    QString name;
    QString inlineValue; // the text after "=", if any
    bool hasInlineValue = false;
};

OptionName splitOption(const QString& argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {argument, {}, false};
    return {argument.left(equals), argument.mid(equals + 1), true};
}

bool takesValue(const QString& name)
{
    return name == QLatin1String("--list") || name == QLatin1String("--listmax") ||
           name == QLatin1String("--overflow-dir") || name == QLatin1String("--remove");
}

QString addEntry(Options& options, const QString& path, QLatin1StringView marker)
{
    if (path.isEmpty())
        return QStringLiteral("an empty file name was given");
    // The scan run drops entries that already carry a status suffix, which would skip this file
    // without a word; refuse it instead.
    if (isFinishedEntry(path))
        return QStringLiteral("cannot scan \"%1\": its name holds \"%2\" or \"%3\"")
            .arg(path, kScanCompleted, kAccessDenied);
    options.fileList.append(path + marker);
    return {};
}

// Applies one option with its value; returns an error message or an empty string.
QString applyValue(Options& options, const QString& name, const QString& value)
{
    if (name == QLatin1String("--remove"))
        return addEntry(options, value, kRemoveMarker);
    if (name == QLatin1String("--list")) {
        if (!options.listFile.isEmpty())
            return QStringLiteral("--list given more than once");
        if (value.isEmpty())
            return QStringLiteral("--list needs a file name");
        options.listFile = value;
        return {};
    }
    if (name == QLatin1String("--listmax")) {
        if (options.listmax)
            return QStringLiteral("--listmax given more than once");
        options.listmax = parseListmax(value);
        if (!options.listmax)
            return QStringLiteral("--listmax needs a whole number from %1 to %2, not \"%3\"")
                .arg(ScanRun::kLeastListmax)
                .arg(ScanRun::kGreatestListmax)
                .arg(value);
        return {};
    }
    // --overflow-dir
    if (!options.overflowDir.isEmpty())
        return QStringLiteral("--overflow-dir given more than once");
    if (value.isEmpty())
        return QStringLiteral("--overflow-dir needs a directory name");
    options.overflowDir = value;
    return {};
}

} // namespace

std::optional<qsizetype> parseListmax(const QString& text)
{
    // Plain digits only: toInteger alone would also take a sign.
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    int value = 0;
    if (!digits || !toInteger(text, &value) || value < ScanRun::kLeastListmax)
        return std::nullopt;
    return value;
}

ParseResult parseArguments(const QStringList& arguments)
{
    ParseResult result;
    Options& options = result.options;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString error;
        if (onlyFiles || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            error = addEntry(options, argument, kAddMarker);
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.action = Options::Action::Help;
            return result;
        } else if (argument == QLatin1String("--version")) {
            options.action = Options::Action::Version;
            return result;
        } else if (argument == QLatin1String("--numbers")) {
            options.numbers = true;
        } else {
            const OptionName option = splitOption(argument);
            if (!takesValue(option.name)) {
                error = QStringLiteral("unknown option \"%1\"").arg(argument);
            } else if (option.hasInlineValue) {
                error = applyValue(options, option.name, option.inlineValue);
            } else if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs an argument").arg(option.name);
            } else {
                error = applyValue(options, option.name, arguments.at(++i));
            }
        }
        if (!error.isEmpty()) {
            result.error = error;
            return result;
        }
    }
    return result;
}

QString helpText()
{
    const QString text = QStringLiteral(
        "Usage: sorvane-scan [--numbers] [--list FILE] [--listmax N] [--overflow-dir DIR] [FILE | --remove FILE]...\n"
        "Harvests e-mail addresses from files, in the order given, and prints the sorted,\n"
        "duplicate-free address list on standard output, one address per line.\n"
        "\n"
        "  FILE                scan FILE and add the addresses found in it to the list\n"
        "  --remove FILE       scan FILE and take the addresses found in it out of the list\n"
        "  --numbers           digits may occur in addresses\n"
        "  --list FILE         start from the addresses in FILE, one per line (LF or CR LF);\n"
        "                      a line that is not an address is reported and skipped, and a\n"
        "                      line equal to an earlier one when letter case is ignored is passed over;\n"
        "                      FILE must be a regular file (not a pipe, a device or a folder)\n"
        "  --listmax N         after every file, while the list holds more than N addresses,\n"
        "                      move the first N to the overflow file File1.txt, File2.txt, ...\n"
        "                      (N is a whole number from %1 to %2; default: no maximum)\n"
        "  --overflow-dir DIR  folder of the overflow files (default: the current folder)\n"
        "  --                  every later argument is a FILE, even one starting with \"-\"\n"
        "  --help              show this help and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "Standard error shows each file's scan list entry with its outcome, then any error.\n"
        "The order of the list is that of the user's locale (LANG), ignoring letter case.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was scanned to its end\n"
        "  1  some file could not be opened or read (\" - Access Denied\")\n"
        "  2  usage error, or the --list file could not be read (nothing scanned or printed)\n"
        "  3  an overflow file could not be written; the scan stopped there, and the list\n"
        "     printed still holds every address harvested so far\n"
        "  4  standard output could not be written\n");
    return text.arg(ScanRun::kLeastListmax).arg(ScanRun::kGreatestListmax);
}

QString versionText()
{
    return QStringLiteral("sorvane-scan (Email Sorvane Pro) %1\n").arg(QLatin1String(SORVANE_VERSION));
}

} // namespace sorvane::cli
