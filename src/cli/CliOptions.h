#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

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

// A file to scan, named by the argument's own bytes.
struct FileArgument {
    QByteArray name;
    bool remove = false; // --remove FILE: its addresses are taken out of the list
};

// What the command line asks for. File names stay the bytes they were given as.
struct Options {
    enum class Action { Scan, Help, Version };
    Action action = Action::Scan;
    bool numbers = false;
    QByteArray listFile;              // empty: start from an empty list
    std::optional<qsizetype> listmax; // absent: no capacity check
    QByteArray overflowDir;           // empty: the current directory
    QList<FileArgument> files;        // in argument order
    bool recursive = false;           // -r: a folder stands for every file below it
    QByteArrayList include;           // --include patterns of the folder walk
    QByteArrayList exclude;           // --exclude patterns of the folder walk
    bool stats = false;               // a summary line on standard error at the end
    bool deep = false;                // decode documents, archives, mail, UTF-16 text and escapes
};

struct ParseResult {
    Options options;
    QByteArray error; // empty when the arguments are valid; quotes arguments byte for byte
    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments (without the program name) in order, so that plain FILE and --remove FILE
// arguments keep their relative order in the file scan list. Options take their value from the
// next argument or after "=" (--listmax=5). "--" makes every later argument a FILE.
ParseResult parseArguments(const QByteArrayList& arguments);

// Why a file whose name holds a status suffix is not scanned: the scan run would drop its entry
// as a finished one, without a word. Quotes the name byte for byte.
QByteArray statusTextInNameMessage(QByteArrayView name);

// Accepts only a plain decimal whole number (digits, no sign) within the range of list maximums
// a scan run holds to.
std::optional<qsizetype> parseListmax(QByteArrayView text);

QString helpText();
QString versionText();

} // namespace sorvane::cli
