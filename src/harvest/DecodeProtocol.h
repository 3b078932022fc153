#pragma once

#include "harvest/Recognizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace sorvane::decodeprotocol {

// The records a scan run and its decoding worker (sorvane-decode) exchange over the worker's
// standard input and output. Every record is a type byte, the payload's length as 4 bytes
// little-endian, and the payload. Numbers inside payloads are little-endian too.
//
// The worker first sends Ready. Then, for each Decode request it reads, it sends any number of
// Addresses and Problem records and one End record, and only then reads the next request. It
// exits when its input ends.

inline constexpr quint32 kVersion = 1;
inline constexpr qsizetype kHeaderSize = 5;
// No record is longer: the reader treats a longer announced length as a broken stream.
inline constexpr quint32 kMaxPayload = 1u << 20;
// The worker sends its addresses in records of about this size.
inline constexpr qsizetype kAddressBatch = 16 * 1024;

enum class RecordType : char {
    // worker to scan run
    Ready = 'V',     // u32 protocol version
    Addresses = 'A', // addresses found, each a length byte (1 to 254) followed by its bytes
    Problem = 'P',   // u32 length of the member path, the member path, what happened (UTF-8 both)
    End = 'E',       // u8 flags (kReplaceRawScan): the file is done
    // scan run to worker
    Decode = 'D', // a DecodeRequest
};

// The worker's exit status when it ran out of memory (its address space is limited).
inline constexpr int kExitOutOfMemory = 3;

// End flag: the worker's addresses are all the file holds; the raw scan's are to be dropped.
inline constexpr quint8 kReplaceRawScan = 1;

// One file to decode. A limit of 0 leaves the worker's default for the file.
struct DecodeRequest {
    QByteArray path; // the file's name as bytes, absolute
    bool numbers = false;
    qint64 maxDecodedBytes = 0;
    qint32 maxDepth = 0;
    qint32 maxMembers = 0;
};

QByteArray encodeRequest(const DecodeRequest& request);
bool decodeRequest(QByteArrayView payload, DecodeRequest* request);

QByteArray encodeProblem(const QString& member, const QString& what);
bool decodeProblem(QByteArrayView payload, QString* member, QString* what);

QByteArray encodeReady();
bool isReady(QByteArrayView payload);

// Appends a record header; the payload follows it.
void appendHeader(QByteArray& out, RecordType type, qsizetype payloadSize);
QByteArray record(RecordType type, QByteArrayView payload);

struct Record {
    RecordType type = RecordType::End;
    QByteArrayView payload; // valid until the reader is next fed
};

// Splits a byte stream into records, however it was cut into pieces.
class RecordReader {
public:
    enum class Status { Record, NeedMore, Broken };

    void feed(QByteArrayView bytes);
    // The next whole record, if there is one. Broken: a length above kMaxPayload or an unknown
    // type byte; the stream cannot be trusted after it.
    Status next(Record* record);
    // Bytes fed but not yet taken as records.
    qsizetype pending() const { return m_buffer.size() - m_position; }

private:
    QByteArray m_buffer;
    qsizetype m_position = 0;
};

// Calls take(address) for each address of an Addresses payload; false when the payload does not
// parse (a zero or too great length, a length running past the end).
template <typename Take> bool forEachAddress(QByteArrayView payload, Take take)
{
    qsizetype at = 0;
    while (at < payload.size()) {
        const qsizetype length = static_cast<unsigned char>(payload[at]);
        if (length == 0 || length > Recognizer::kMaxLength || at + 1 + length > payload.size())
            return false;
        take(payload.sliced(at + 1, length));
        at += 1 + length;
    }
    return true;
}

} // namespace sorvane::decodeprotocol
