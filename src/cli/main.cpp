/*
 * Passes the arguments after the program name, as raw bytes, to runScanCommand.
 */
#include "cli/ScanCommand.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(argv[i]);
    return sorvane::cli::runScanCommand(arguments, stdout, stderr);
}
