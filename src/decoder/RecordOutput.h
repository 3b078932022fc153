#pragma once

#include "harvest/DecodeProtocol.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace sorvane {

// The worker's side of its output: addresses gathered into records of about
// decodeprotocol::kAddressBatch bytes, problems and ends written at once. When the scan run no
// longer reads, the worker has nobody to work for and exits.
class RecordOutput {
public:
    explicit RecordOutput(int fd);

    void ready();
    void address(QByteArrayView address);
    void problem(const QString& member, const QString& what);
    void end(bool replaceRawScan);
    // Bytes as they are, outside any record (only the fault seam of the tests writes such).
    void raw(QByteArrayView bytes);

    // Sends the addresses gathered so far. Allocates nothing, so that it can run when memory has
    // run out.
    void flush();

private:
    void write(decodeprotocol::RecordType type, QByteArrayView payload);
    void writeAll(const char* data, qsizetype size);

    int m_fd;
    std::unique_ptr<char[]> m_batch; // a record header, then the addresses
    qsizetype m_batchSize;
};

} // namespace sorvane
