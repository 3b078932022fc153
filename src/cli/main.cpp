#include "cli/ScanCommand.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    // File names are bytes; decodeName gives the paths that QFile opens.
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return sorvane::cli::runScanCommand(arguments, stdout, stderr);
}
