#include "decoder/WorkerLoop.h"

#include "decode/ByteStream.h"
#include "decode/DecodeContext.h"
#include "decoder/FaultSeam.h"
#include "decoder/RecordOutput.h"
#include "decoder/WorkerRegistry.h"
#include "harvest/DecodeProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

using namespace decodeprotocol;

namespace {

constexpr int kExitBadRequest = 2;
constexpr qsizetype kReadChunk = 64 * 1024;

RecordOutput* g_output = nullptr;

// Memory ran out (the scan run limits the worker's address space): the addresses gathered so far
// are sent, and the process ends; the scan run starts a new one for the next file.
[[noreturn]] void outOfMemory()
{
    if (g_output)
        g_output->flush();
    ::_exit(kExitOutOfMemory);
}

enum class Input { Request, Ended, Broken };

// The next request; Ended when the input ended between requests.
Input readRequest(int in, RecordReader& reader, DecodeRequest* request)
{
    Record record;
    for (;;) {
        const RecordReader::Status status = reader.next(&record);
        if (status == RecordReader::Status::Broken)
            return Input::Broken;
        if (status == RecordReader::Status::Record) {
            const bool valid = record.type == RecordType::Decode && decodeRequest(record.payload, request);
            return valid ? Input::Request : Input::Broken;
        }
        char buffer[kReadChunk];
        const ssize_t count = ::read(in, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count == 0 && reader.pending() == 0 ? Input::Ended : Input::Broken;
        reader.feed(QByteArrayView(buffer, count));
    }
}

// The file named by the request, opened for reading if it is a regular file; -1 after reporting
// why not.
int openFile(const DecodeRequest& request, RecordOutput& output, qint64* size)
{
    const int fd = ::open(request.path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const QString why =
            fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("not a regular file");
        output.problem(QString(), QStringLiteral("cannot open for decoding: ") + why);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = static_cast<qint64>(info.st_size);
    return fd;
}

DecodeLimits limitsFor(const DecodeRequest& request, qint64 size)
{
    DecodeLimits limits = DecodeLimits::forFileSize(size);
    if (request.maxDecodedBytes > 0)
        limits.maxDecodedBytes = request.maxDecodedBytes;
    if (request.maxDepth > 0)
        limits.maxDepth = request.maxDepth;
    if (request.maxMembers > 0)
        limits.maxMembers = request.maxMembers;
    return limits;
}

// Decodes one file: its addresses and problems go out as they are found.
bool decodeFile(int fd, const DecodeRequest& request, qint64 size, RecordOutput& output)
{
    const CharSet& charset = request.numbers ? Recognizer::lettersAndDigits() : Recognizer::lettersOnly();
    const AddressSink addresses = [&output](QByteArrayView address) { output.address(address); };
    const DecodeContext::ProblemSink problems = [&output](const QString& member, const QString& what) {
        output.problem(member, what);
    };
    DecodeContext context(workerRegistry(), limitsFor(request, size), charset, addresses, problems);
    FdStream stream(fd);
    try {
        context.decodeFile(stream);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    return context.rawScanReplaced();
}

void serve(const DecodeRequest& request, RecordOutput& output, const FaultSeam& faults)
{
    qint64 size = 0;
    const int fd = openFile(request, output, &size);
    bool replaced = false;
    if (fd >= 0) {
        replaced = decodeFile(fd, request, size, output);
        ::close(fd);
    }
    faults.afterDecoding(request.path, output);
    output.end(replaced);
}

} // namespace

int runDecodeWorker(int in, int out)
{
    // A scan run that has gone away makes writes fail, and the worker ends there.
    std::signal(SIGPIPE, SIG_IGN);
    RecordOutput output(out);
    g_output = &output;
    std::set_new_handler(outOfMemory);
    const FaultSeam faults;
    output.ready();
    RecordReader reader;
    DecodeRequest request;
    Input input;
    while ((input = readRequest(in, reader, &request)) == Input::Request)
        serve(request, output, faults);
    g_output = nullptr;
    return input == Input::Ended ? 0 : kExitBadRequest;
}

} // namespace sorvane
