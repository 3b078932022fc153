/*
 * Starts a helper program in a child process and talks to it over a Unix stream socket pair.
 * start() forks and execs the program with both of its standard streams on the child's end;
 * send(), waitForData() and receive() then move bytes through the parent's end. m_pid and m_socket
 * are set together by start() and reset together by collect(), so running() also tells whether the
 * socket is open. kill(), stop() and the destructor all end the child through collect(), which
 * waits for it with waitpid and closes the socket.
 */
#include "harvest/WorkerProcess.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVANE_ASAN 1
#endif
#endif

namespace sorvane {

namespace {

// Asked for, not guaranteed: 1 << 20 is 1 MiB, for the receive buffer of our end and the send
// buffer of the child's end.
constexpr int kSocketBuffer = 1 << 20;
constexpr qsizetype kReceiveChunk = 64 * 1024;
// What one receive() takes at most, so that a worker writing without pause cannot make it grow
// without end.
constexpr qsizetype kReceiveMost = 16 * kReceiveChunk;
// Highest descriptor closed one by one when close_range() fails.
constexpr int kChildFdLimit = 4096;

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void execChild(int socket, int devNull, const char* program, qint64 memoryLimit)
{
    // The dup2 copies do not carry the socket's close-on-exec flag, so the child's standard input
    // and output stay open across execv while the originals close. 127 is the status start()
    // documents for a child that cannot run.
    if (::dup2(socket, STDIN_FILENO) < 0 || ::dup2(socket, STDOUT_FILENO) < 0 || ::dup2(devNull, STDERR_FILENO) < 0)
        ::_exit(127);
    if (::close_range(3, ~0u, 0) != 0) {
        for (int fd = 3; fd < kChildFdLimit; ++fd)
            ::close(fd);
    }
    // exec keeps the signal mask and ignored dispositions, so both are reset to what a fresh
    // program expects.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (memoryLimit > 0) {
        // A memoryLimit of 0 or less sets no address-space limit; start() forces 0 when
        // memoryLimitSupported() is false.
        const rlimit space{static_cast<rlim_t>(memoryLimit), static_cast<rlim_t>(memoryLimit)};
        ::setrlimit(RLIMIT_AS, &space);
    }
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    ::_exit(127);
}

} // namespace

WorkerProcess::~WorkerProcess()
{
    if (running())
        kill();
}

bool WorkerProcess::memoryLimitSupported()
{
#ifdef SORVANE_ASAN
    return false;
#else
    return true;
#endif
}

bool WorkerProcess::start(const QByteArray& program, qint64 memoryLimit)
{
    if (running())
        kill();
    if (!memoryLimitSupported())
        memoryLimit = 0;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::setsockopt(sockets[0], SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
    ::setsockopt(sockets[1], SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
    // Without /dev/null no child is made; pid -1 then takes the failure path below.
    const pid_t pid = devNull < 0 ? -1 : ::fork();
    if (pid == 0)
        execChild(sockets[1], devNull, program.constData(), memoryLimit);
    ::close(sockets[1]);
    if (devNull >= 0)
        ::close(devNull);
    if (pid < 0) {
        ::close(sockets[0]);
        return false;
    }
    m_pid = pid;
    m_socket = sockets[0];
    return true;
}

bool WorkerProcess::send(QByteArrayView data)
{
    qsizetype sent = 0;
    // Loops over partial writes; a count of 0 or EINTR just retries. MSG_NOSIGNAL turns a write to
    // a dead worker into an error. The socket blocks, so this waits while the worker's buffer is
    // full.
    while (running() && sent < data.size()) {
        const ssize_t count =
            ::send(m_socket, data.data() + sent, static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno != EINTR)
            return false;
        if (count > 0)
            sent += count;
    }
    return sent == data.size();
}

WorkerProcess::Received WorkerProcess::receive(QByteArray& out)
{
    char buffer[kReceiveChunk];
    Received result = Received::Nothing;
    // Takes at most 16 full 64 KiB reads per call.
    for (qsizetype taken = 0; running() && taken < kReceiveMost;) {
        const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            out.append(buffer, count);
            taken += count;
            result = Received::Data;
            // A short read means the socket is drained for now, so no further recv is tried.
            if (count < kReceiveChunk)
                break;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A count of 0 is end of file; any other error also counts as Closed.
        return Received::Closed;
    }
    return running() ? result : Received::Closed;
}

bool WorkerProcess::waitForData(qint64 timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (running()) {
        pollfd entry{m_socket, POLLIN, 0};
        // A negative timeoutMs gives a deadline that never expires and a remainingTime() of -1, so
        // poll waits without limit; other waits are capped at 2^30 ms to fit an int.
        const int ready = ::poll(&entry, 1, static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1 << 30)));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true; // receive() tells data from an end or an error
        // EINTR with time left loops and polls again.
        if (ready == 0 || deadline.hasExpired())
            return false;
    }
    return true;
}

int WorkerProcess::kill()
{
    if (!running())
        return 0;
    ::kill(m_pid, SIGKILL);
    // SIGKILL cannot be caught, so the blocking wait in collect() returns.
    return collect();
}

int WorkerProcess::stop(int graceMs)
{
    if (!running())
        return 0;
    ::shutdown(m_socket, SHUT_WR);
    const QDeadlineTimer deadline(graceMs);
    QByteArray discarded;
    while (!deadline.hasExpired()) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            ::close(m_socket);
            m_pid = -1;
            m_socket = -1;
            return status;
        }
        // Output that is still coming is dropped; once it is closed the process is on its way out.
        if (receive(discarded) == Received::Closed)
            ::usleep(1000);
        else
            waitForData(qMin<qint64>(deadline.remainingTime(), 10));
        discarded.clear();
    }
    return kill();
}

int WorkerProcess::collect()
{
    int status = 0;
    // Blocks until the child is reaped, retrying when a signal interrupts the wait.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(m_socket);
    m_pid = -1;
    m_socket = -1;
    return status;
}

} // namespace sorvane
