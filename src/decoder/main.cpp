/*
 * Runs the decoding worker on standard input and output.
 */
#include "decoder/WorkerLoop.h"

#include <unistd.h>

int main()
{
    return sorvane::runDecodeWorker(STDIN_FILENO, STDOUT_FILENO);
}
