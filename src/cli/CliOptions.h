#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane::cli {

// Exit statuses of sorvane-scan.
enum ExitStatus : int {
    ExitOk = 0,             // every file was scanned to its end
    ExitAccessDenied = 1,   // some file got " - Access Denied"
    ExitUsage = 2,          // bad arguments, or the --list file could not be read: nothing was done
    ExitOverflowFailed = 3, // an overflow file could not be written
    ExitOutputFailed = 4,   // standard output could not be written
};

// What the command line asks for.
struct Options {
    enum class Action { Scan, Help, Version };
    Action action = Action::Scan;
    bool numbers = false;
    QString listFile;                 // empty: start from an empty list
    std::optional<qsizetype> listmax; // absent: no capacity check
    QString overflowDir;              // empty: the current directory
    QStringList fileList;             // scan list entries (path + marker), in argument order
    bool recursive = false;           // -r: a folder entry stands for every file below it
    QStringList include;              // --include patterns of the folder walk
    QStringList exclude;              // --exclude patterns of the folder walk
    bool stats = false;               // a summary line on standard error at the end
    bool deep = false;                // refused while kDeepScanAvailable is false
};

struct ParseResult {
    Options options;
    QString error; // empty when the arguments are valid
    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments (without the program name) in order, so that plain FILE and --remove FILE
// arguments keep their relative order in the file scan list. Options take their value from the
// next argument or after "=" (--listmax=5). "--" makes every later argument a FILE.
ParseResult parseArguments(const QStringList& arguments);

// Why a file whose name holds a status suffix is not scanned: the scan run would drop its entry
// as a finished one, without a word.
QString statusTextInNameMessage(const QString& path);

// Accepts only a plain decimal whole number of at least 1.
std::optional<qsizetype> parseListmax(const QString& text);

QString helpText();
QString versionText();

} // namespace sorvane::cli
