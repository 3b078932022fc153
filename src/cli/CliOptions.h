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

// Accepts only a plain decimal whole number (digits, no sign) within the range of list maximums
// a scan run holds to.
std::optional<qsizetype> parseListmax(const QString& text);

QString helpText();
QString versionText();

} // namespace sorvane::cli
