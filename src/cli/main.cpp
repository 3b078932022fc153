#include "cli/RawFileNames.h"
#include "cli/ScanCommand.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    sorvane::cli::RawFileNames names;
    const QStringList arguments = names.decodeArguments(argc, argv);
    return sorvane::cli::runScanCommand(arguments, stdout, stderr, &names);
}
