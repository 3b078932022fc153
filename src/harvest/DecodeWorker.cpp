#include "harvest/DecodeWorker.h"

#include "output/FileNames.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane {

using namespace decodeprotocol;

namespace {

constexpr auto kWorkerName = "sorvane-decode";
constexpr int kExitCannotRun = 127;
constexpr int kGraceMs = 1000;

QString executableIn(const QString& dir)
{
    const QFileInfo candidate(dir + QLatin1Char('/') + QLatin1String(kWorkerName));
    return candidate.isFile() && candidate.isExecutable() ? candidate.absoluteFilePath() : QString();
}

// A line of a report must stay one line, whatever a member of an archive is called.
QString printable(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// An address the worker sent: what the acceptance steps make of it must be itself.
bool isAcceptedAddress(QByteArrayView address, const CharSet& charset)
{
    for (const char c : address) {
        if (!charset[static_cast<unsigned char>(c)])
            return false;
    }
    char accepted[Recognizer::kMaxLength];
    const qsizetype length = Recognizer::acceptInto(address.data(), address.size(), accepted);
    return length == address.size() && std::memcmp(accepted, address.data(), static_cast<size_t>(length)) == 0;
}

qint64 timeLimitFor(const DecodeWorkerOptions& options, qint64 size)
{
    const qint64 mebibytes = qMax<qint64>(0, size) >> 20;
    if (options.timePerMiBMs > 0 && mebibytes > (LLONG_MAX - options.timeLimitMs) / options.timePerMiBMs)
        return LLONG_MAX / 2;
    return options.timeLimitMs + mebibytes * options.timePerMiBMs;
}

QString seconds(qint64 ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'g', 4);
}

} // namespace

QStringList decodeWorkerFolders()
{
    return {QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path(),
            QStringLiteral(SORVANE_LIBEXEC_DIR)};
}

QString findDecodeWorker()
{
    for (const QString& folder : decodeWorkerFolders()) {
        const QString program = executableIn(folder);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

QByteArray workerFileName(const QString& path)
{
    QByteArray name = encodeFileName(path);
    static constexpr QByteArrayView kSelf = "/proc/self/";
    if (name.startsWith(kSelf))
        return "/proc/" + QByteArray::number(::getpid()) + name.mid(kSelf.size() - 1);
    if (name.startsWith('/'))
        return name;
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? QByteArray(cwd) + '/' + name : name;
}

DecodeWorker::DecodeWorker(const DecodeWorkerOptions& options)
    : m_options(options), m_program(QFile::encodeName(options.program))
{
}

DecodeWorker::~DecodeWorker()
{
    m_process.stop(kGraceMs);
}

void DecodeWorker::begin(const QByteArray& path, qint64 size, bool numbers)
{
    m_charset = numbers ? &Recognizer::lettersAndDigits() : &Recognizer::lettersOnly();
    m_outcome = Outcome::Added;
    m_busy = true;
    m_limitMs = timeLimitFor(m_options, size);
    m_deadline.setRemainingTime(m_limitMs);
    // A worker that spoke or went away while it had nothing to do is not given the file.
    QByteArray stray;
    if (m_process.running() && (m_reader.pending() > 0 || m_process.receive(stray) != WorkerProcess::Received::Nothing))
        m_process.kill();
    if (!m_process.running()) {
        reset();
        if (m_program.isEmpty()) {
            m_startFailure = QStringLiteral("no decoding worker (%1) was found").arg(QLatin1String(kWorkerName));
            return;
        }
        if (!m_process.start(m_program, m_options.memoryLimit)) {
            m_startFailure = QStringLiteral("cannot start the worker %1").arg(m_options.program);
            return;
        }
    }
    DecodeRequest request;
    request.path = path;
    request.numbers = numbers;
    request.maxDecodedBytes = m_options.maxDecodedBytes;
    request.maxDepth = m_options.maxDepth;
    request.maxMembers = m_options.maxMembers;
    if (!m_process.send(record(RecordType::Decode, encodeRequest(request))))
        m_closed = true;
}

void DecodeWorker::poll(DecodeReceiver& receiver)
{
    if (m_busy && m_startFailure.isEmpty())
        pump(receiver);
}

DecodeWorker::Outcome DecodeWorker::finish(DecodeReceiver& receiver)
{
    if (!m_startFailure.isEmpty()) {
        fail(receiver, m_startFailure);
        return m_outcome;
    }
    while (m_busy) {
        pump(receiver);
        if (!m_busy)
            break;
        if (m_closed) {
            fail(receiver, endedWhy());
            break;
        }
        if (m_deadline.hasExpired()) {
            fail(receiver, QStringLiteral("no result within %1 s, the worker was stopped").arg(seconds(m_limitMs)));
            break;
        }
        m_process.waitForData(m_deadline.remainingTime());
    }
    return m_outcome;
}

void DecodeWorker::pump(DecodeReceiver& receiver)
{
    if (m_process.receive(m_incoming) == WorkerProcess::Received::Closed)
        m_closed = true;
    m_reader.feed(m_incoming);
    m_incoming.resize(0);
    Record next;
    for (;;) {
        const RecordReader::Status status = m_reader.next(&next);
        if (status == RecordReader::Status::NeedMore)
            return;
        if (status == RecordReader::Status::Broken || !take(next, receiver)) {
            fail(receiver, QStringLiteral("the worker sent a broken record"));
            return;
        }
        if (!m_busy)
            return;
    }
}

bool DecodeWorker::take(const Record& record, DecodeReceiver& receiver)
{
    if (!m_ready) {
        m_ready = record.type == RecordType::Ready && isReady(record.payload);
        return m_ready;
    }
    if (!m_busy)
        return false;
    switch (record.type) {
    case RecordType::Addresses:
        return takeAddresses(record.payload, receiver);
    case RecordType::Problem: {
        QString member;
        QString what;
        if (!decodeProblem(record.payload, &member, &what))
            return false;
        receiver.decodeProblem(printable(member), printable(what));
        return true;
    }
    case RecordType::End: {
        if (record.payload.size() != 1 || (static_cast<quint8>(record.payload[0]) & ~kReplaceRawScan) != 0)
            return false;
        m_outcome = record.payload[0] ? Outcome::Replaces : Outcome::Added;
        m_busy = false;
        return true;
    }
    case RecordType::Ready:
    case RecordType::Decode:
        break;
    }
    return false;
}

bool DecodeWorker::takeAddresses(QByteArrayView payload, DecodeReceiver& receiver)
{
    bool valid = true;
    const bool parsed = forEachAddress(payload, [&](QByteArrayView address) {
        valid = valid && isAcceptedAddress(address, *m_charset);
        if (valid)
            receiver.decodedAddress(address);
    });
    return parsed && valid;
}

void DecodeWorker::fail(DecodeReceiver& receiver, QString why)
{
    m_process.kill();
    reset();
    m_busy = false;
    m_outcome = Outcome::Failed;
    receiver.decodeProblem(QString(), QStringLiteral("decoding failed: ") + why);
}

// The worker closed its output in the middle of a file: how it ended.
QString DecodeWorker::endedWhy()
{
    const int status = m_process.stop(kGraceMs);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return QStringLiteral("the worker crashed (signal %1: %2)")
            .arg(signal)
            .arg(QString::fromLocal8Bit(strsignal(signal)));
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kExitOutOfMemory)
        return QStringLiteral("the worker needed more than %1 MiB of memory").arg(m_options.memoryLimit >> 20);
    if (code == kExitCannotRun && !m_ready)
        return QStringLiteral("cannot run the worker %1").arg(m_options.program);
    return QStringLiteral("the worker ended (exit status %1)").arg(code);
}

void DecodeWorker::reset()
{
    m_reader = RecordReader();
    m_incoming.clear();
    m_startFailure.clear();
    m_ready = false;
    m_closed = false;
}

} // namespace sorvane
