#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

namespace sorvane {

// A helper process of ours whose standard input and output are one end of a socket pair, the
// other end ours. Its standard error goes to /dev/null, it gets no core dumps and, when asked,
// a limit on its address space. Writing to a worker that has died gives an error, never SIGPIPE.
class WorkerProcess {
public:
    WorkerProcess() = default;
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Starts program without arguments. False when no process could be made; a program that
    // cannot be run shows as a worker that exits at once with status 127.
    bool start(const QByteArray& program, qint64 memoryLimit);
    bool running() const { return m_pid > 0; }

    // Sends all of data; false when the worker no longer reads.
    bool send(QByteArrayView data);

    enum class Received { Data, Nothing, Closed };
    // Appends what has arrived to out, without waiting: Nothing when nothing has, Closed when the
    // worker closed its output (it ended) or reading failed.
    Received receive(QByteArray& out);
    // Waits until something arrives or the worker closes its output: false after timeoutMs.
    bool waitForData(qint64 timeoutMs);

    // Kills the worker if it still runs and collects it: its wait status.
    int kill();
    // Ends its input, gives it graceMs to exit by itself, then kills it: its wait status.
    int stop(int graceMs);

    // False in builds whose sanitizer runtime cannot run under an address-space limit: the limit
    // asked for is then not set.
    static bool memoryLimitSupported();

private:
    int collect();

    pid_t m_pid = -1;
    int m_socket = -1;
};

} // namespace sorvane
