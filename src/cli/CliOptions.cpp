/*
 * Turns the raw byte arguments into Options for sorvane-scan in one pass from left to right. Each
 * argument is a file, the "--" switch, help or version, an exact flag, or a value option whose
 * value comes after "=" or from the next argument. The first error ends the pass and is returned
 * as a message, and rules that span arguments are checked only after the pass. The help and
 * version texts are built here too, with the scan run's list maximum bounds filled in.
 */
#include "cli/CliOptions.h"

#include "harvest/FileScanner.h"
#include "harvest/IntegerText.h"
#include "harvest/ScanRun.h"
#include "output/FileNames.h"

#include <algorithm>

namespace sorvane::cli {

namespace {

struct OptionName {
    QByteArray name;
    QByteArray inlineValue; // the bytes after "=", if any
    // Kept apart from an empty inlineValue, so "--list=" gets the empty-value message instead of
    // taking the next argument as its value.
    bool hasInlineValue = false;
};

// Splits at the first "=", so "--list=a=b" gives the name "--list" and the value "a=b"; without
// "=" the whole argument is the name.
OptionName splitOption(const QByteArray& argument)
{
    const qsizetype equals = argument.indexOf('=');
    if (equals < 0)
        return {argument, {}, false};
    return {argument.left(equals), argument.mid(equals + 1), true};
}

// The six options that need a value; any other dash argument that applyFlag does not know is
// reported as unknown.
bool takesValue(const QByteArray& name)
{
    return name == "--list" || name == "--listmax" || name == "--overflow-dir" || name == "--remove" ||
           name == "--include" || name == "--exclude";
}

// Sets the switch the argument names; false when it names none.
bool applyFlag(Options& options, const QByteArray& argument)
{
    // Only exact matches count, so "--numbers=yes" is no flag here and later fails as an unknown
    // option; a repeated flag just sets it again.
    if (argument == "--numbers")
        options.numbers = true;
    else if (argument == "-r" || argument == "--recursive")
        options.recursive = true;
    else if (argument == "--stats")
        options.stats = true;
    else if (argument == "--deep")
        options.deep = true;
    else
        return false;
    return true;
}

// What the arguments ask for together; an error message or nothing.
QByteArray checkCombination(const Options& options)
{
    // Run after every argument is read, so "--include '*.txt' -r" is accepted as well as "-r
    // --include '*.txt'".
    if ((!options.include.isEmpty() || !options.exclude.isEmpty()) && !options.recursive)
        return "--include and --exclude need -r (--recursive)";
    return {};
}

QByteArray quoted(QByteArrayView text)
{
    // The bytes go between the quotes unchanged, so messages show the argument byte for byte.
    return '"' + text.toByteArray() + '"';
}

QByteArray addFile(Options& options, const QByteArray& name, bool remove)
{
    // An empty argument, given plainly or after --remove, is an error, not a file.
    if (name.isEmpty())
        return "an empty file name was given";
    // The scan run drops entries that already carry a status suffix, which would skip this file
    // without a word; refuse it instead.
    if (isFinishedEntry(decodeFileName(name)))
        return statusTextInNameMessage(name);
    // Kept in argument order with its add or remove role; nothing here checks that the file
    // exists.
    options.files.append({name, remove});
    return {};
}

// Applies one option with its value; returns an error message or nothing.
QByteArray applyValue(Options& options, const QByteArray& name, const QByteArray& value)
{
    // Only names accepted by takesValue arrive here, so the final fall-through is --overflow-dir;
    // --remove goes through the same checks as a plain FILE.
    if (name == "--remove")
        return addFile(options, value, true);
    if (name == "--include" || name == "--exclude") {
        // An empty pattern is refused; each further --include or --exclude adds a pattern instead
        // of replacing one.
        if (value.isEmpty())
            return name + " needs a pattern";
        (name == "--include" ? options.include : options.exclude).append(value);
        return {};
    }
    if (name == "--list") {
        // Like --listmax and --overflow-dir, a second --list is an error even with the same value.
        if (!options.listFile.isEmpty())
            return "--list given more than once";
        if (value.isEmpty())
            return "--list needs a file name";
        options.listFile = value;
        return {};
    }
    if (name == "--listmax") {
        // The optional's presence marks an earlier --listmax; a rejected value leaves it empty,
        // but the error then ends the pass anyway.
        if (options.listmax)
            return "--listmax given more than once";
        options.listmax = parseListmax(value);
        // The message quotes the rejected bytes, so "--listmax=5x" ends with: not "5x".
        if (!options.listmax)
            return "--listmax needs a whole number from " + QByteArray::number(ScanRun::kLeastListmax) + " to " +
                   QByteArray::number(ScanRun::kGreatestListmax) + ", not " + quoted(value);
        return {};
    }
    // --overflow-dir
    if (!options.overflowDir.isEmpty())
        return "--overflow-dir given more than once";
    if (value.isEmpty())
        return "--overflow-dir needs a directory name";
    options.overflowDir = value;
    return {};
}

} // namespace

QByteArray statusTextInNameMessage(QByteArrayView name)
{
    // The suffixes are ASCII.
    return "cannot scan " + quoted(name) + ": its name holds " +
           quoted(QByteArrayView(kScanCompleted.data(), kScanCompleted.size())) + " or " +
           quoted(QByteArrayView(kAccessDenied.data(), kAccessDenied.size()));
}

// The text must be one or more ASCII digits before conversion, so "+5", "-5", " 5" and an empty
// value all give no value.
std::optional<qsizetype> parseListmax(QByteArrayView text)
{
    // Plain digits only: toInteger alone would also take a sign.
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    int value = 0;
    // After the digit check the text is pure ASCII, so Latin-1 decoding keeps it as is; a failed
    // conversion or a value under kLeastListmax gives no value.
    if (!digits || !toInteger(QString::fromLatin1(text), &value) || value < ScanRun::kLeastListmax)
        return std::nullopt;
    return value;
}

ParseResult parseArguments(const QByteArrayList& arguments)
{
    ParseResult result;
    Options& options = result.options;
    // Once "--" sets this, every later argument, even "--help" or another "--", is taken as a
    // file, as are a lone "-" and anything not starting with "-".
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments.at(i);
        QByteArray error;
        if (onlyFiles || argument == "-" || !argument.startsWith('-')) {
            error = addFile(options, argument, false);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "--help" || argument == "-h") {
            // Help and version end the pass at once, so later arguments go unchecked: "--help
            // --bogus" shows help, while "--bogus --help" is an error.
            options.action = Options::Action::Help;
            return result;
        } else if (argument == "--version") {
            options.action = Options::Action::Version;
            return result;
        } else if (!applyFlag(options, argument)) {
            // Not an exact flag: the name before any "=" decides whether the option takes a value.
            const OptionName option = splitOption(argument);
            if (!takesValue(option.name)) {
                error = "unknown option " + quoted(argument);
            } else if (option.hasInlineValue) {
                error = applyValue(options, option.name, option.inlineValue);
            } else if (i + 1 >= arguments.size()) {
                error = option.name + " needs an argument";
            } else {
                // The next argument is consumed as the value whatever it looks like: "--list -r"
                // names a list file "-r" and does not turn on recursion.
                error = applyValue(options, option.name, arguments.at(++i));
            }
        }
        // The first error stops the pass; options set so far stay in the result, but ok() is
        // false.
        if (!error.isEmpty()) {
            result.error = error;
            return result;
        }
    }
    // Rules across arguments apply only when every argument was accepted; an empty message here
    // means the options are valid.
    result.error = checkCombination(options);
    return result;
}

QString helpText()
{
    const QString text = QStringLiteral(
        "Usage: sorvane-scan [--numbers] [--deep] [-r [--include GLOB]... [--exclude GLOB]...] [--stats]\n"
        "                    [--list FILE] [--listmax N] [--overflow-dir DIR] [FILE | --remove FILE]...\n"
        "Harvests e-mail addresses from files, in the order given, and prints the sorted,\n"
        "duplicate-free address list on standard output, one address per line.\n"
        "\n"
        "  FILE                scan FILE and add the addresses found in it to the list\n"
        "  --remove FILE       scan FILE and take the addresses found in it out of the list\n"
        "  --numbers           digits may occur in addresses\n"
        "  -r, --recursive     a FILE that is a folder (also after --remove) stands for every\n"
        "                      regular file below it, names taken in byte order within each\n"
        "                      folder; links to folders are not followed, and a folder that\n"
        "                      cannot be read gets \" - Access Denied\" (without -r every\n"
        "                      folder does)\n"
        "  --include GLOB      with -r: take only the files whose name matches GLOB (\"*.txt\";\n"
        "                      repeatable: any of them; letter case counts)\n"
        "  --exclude GLOB      with -r: pass over the files and folders whose name matches GLOB\n"
        "                      (repeatable; wins over --include). A FILE named on the command\n"
        "                      line is always scanned\n"
        "  --stats             at the end, one line on standard error:\n"
        "                      sorvane-scan: stats: scanned=N denied=N bytes=N found=N removed=N\n"
        "                      list=N seconds=S mb_per_s=R\n"
        "                      (files scanned to their end and files denied, bytes read, addresses\n"
        "                      found in the add-files, each file's distinct ones counted, list\n"
        "                      entries the remove-files took out, the final list's length, the\n"
        "                      whole run's time and bytes read per second in millions)\n"
        "  --deep              also read what raw bytes hide: escapes of \"@\" and \".\", UTF-16 text,\n"
        "                      and the documents, archives, compressed files and mail the\n"
        "                      decoders know, in a separate process (sorvane-decode); a file\n"
        "                      that cannot be decoded keeps what its raw bytes give, and each\n"
        "                      problem is one line on standard error: FILE: MEMBER: what happened\n"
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
        "Problems of --deep do not change the exit status.\n"
        "The order of the list is that of the user's locale (LANG), ignoring letter case.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was scanned to its end\n"
        "  1  some file could not be opened or read (\" - Access Denied\"), or -r found a file\n"
        "     whose name holds a status text (reported, not scanned)\n"
        "  2  usage error, or the --list file could not be read (nothing scanned or printed)\n"
        "  3  an overflow file could not be written; the scan stopped there, and the list\n"
        "     printed still holds every address harvested so far\n"
        "  4  standard output could not be written\n");
    // QString::arg fills the lowest-numbered marker first, so the least list maximum lands in %1
    // and the greatest in %2.
    return text.arg(ScanRun::kLeastListmax).arg(ScanRun::kGreatestListmax);
}

QString versionText()
{
    return QStringLiteral("sorvane-scan (Email Sorvane Pro) %1\n").arg(QLatin1String(SORVANE_VERSION));
}

} // namespace sorvane::cli
