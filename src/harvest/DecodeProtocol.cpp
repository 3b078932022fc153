/*
 * Turns decode requests, problem reports and the ready handshake into little-endian byte payloads
 * and back, wraps payloads in type-and-length records, and cuts a byte stream back into those
 * records. Each kind of payload has its own encoder and decoder. A decoder returns false when the
 * bytes do not fit the layout. RecordReader keeps the fed bytes in one buffer with a read
 * position. next moves the position past each whole record, and feed drops the bytes already taken
 * before it appends, so a record's payload view lasts only until the next feed.
 */
#include "harvest/DecodeProtocol.h"

#include <QtEndian>

namespace sorvane::decodeprotocol {

namespace {

// The request's fixed head is one flag byte, the 8-byte decoded-bytes limit and the two 4-byte
// limits, so the path starts at offset 17.
constexpr qsizetype kRequestFixedSize = 1 + 8 + 4 + 4;
// Keeps the reader's buffer from growing without end: taken records are dropped once they make
// up this much of it.
constexpr qsizetype kCompactAt = 64 * 1024;

template <typename T> void appendNumber(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T> T numberAt(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.data() + at);
}

// A type byte from either direction counts, so a reader on either side accepts all five types.
bool isKnownType(char type)
{
    switch (static_cast<RecordType>(type)) {
    case RecordType::Ready:
    case RecordType::Addresses:
    case RecordType::Problem:
    case RecordType::End:
    case RecordType::Decode:
        return true;
    }
    return false;
}

} // namespace

QByteArray encodeRequest(const DecodeRequest& request)
{
    QByteArray payload;
    payload.reserve(kRequestFixedSize + request.path.size());
    payload.append(request.numbers ? '\1' : '\0');
    appendNumber<qint64>(payload, request.maxDecodedBytes);
    appendNumber<qint32>(payload, request.maxDepth);
    appendNumber<qint32>(payload, request.maxMembers);
    payload.append(request.path);
    return payload;
}

bool decodeRequest(QByteArrayView payload, DecodeRequest* request)
{
    // A payload of exactly 17 bytes is rejected because the path may not be empty. A flag byte
    // other than 0 or 1 is rejected too.
    if (payload.size() <= kRequestFixedSize || static_cast<unsigned char>(payload[0]) > 1)
        return false;
    request->numbers = payload[0] == 1;
    request->maxDecodedBytes = numberAt<qint64>(payload, 1);
    request->maxDepth = numberAt<qint32>(payload, 9);
    request->maxMembers = numberAt<qint32>(payload, 13);
    request->path = payload.sliced(kRequestFixedSize).toByteArray();
    // The fields are already written to request when a negative limit or a NUL byte in the path
    // makes this return false.
    return request->maxDecodedBytes >= 0 && request->maxDepth >= 0 && request->maxMembers >= 0 &&
           !request->path.contains('\0');
}

QByteArray encodeProblem(const QString& member, const QString& what)
{
    const QByteArray memberBytes = member.toUtf8();
    QByteArray payload;
    appendNumber<quint32>(payload, static_cast<quint32>(memberBytes.size()));
    payload.append(memberBytes);
    payload.append(what.toUtf8());
    return payload;
}

bool decodeProblem(QByteArrayView payload, QString* member, QString* what)
{
    if (payload.size() < 4)
        return false;
    const quint32 memberLength = numberAt<quint32>(payload, 0);
    // The check is made in 64 bits so the addition below cannot run past the payload. For example,
    // a 10-byte payload allows a member path of at most 6 bytes, and what happened may be empty.
    if (memberLength > static_cast<quint64>(payload.size() - 4))
        return false;
    *member = QString::fromUtf8(payload.sliced(4, memberLength));
    *what = QString::fromUtf8(payload.sliced(4 + memberLength));
    return true;
}

QByteArray encodeReady()
{
    QByteArray payload;
    appendNumber<quint32>(payload, kVersion);
    return payload;
}

bool isReady(QByteArrayView payload)
{
    return payload.size() == 4 && numberAt<quint32>(payload, 0) == kVersion;
}

void appendHeader(QByteArray& out, RecordType type, qsizetype payloadSize)
{
    out.append(static_cast<char>(type));
    appendNumber<quint32>(out, static_cast<quint32>(payloadSize));
}

QByteArray record(RecordType type, QByteArrayView payload)
{
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    appendHeader(out, type, payload.size());
    out.append(payload);
    return out;
}

void RecordReader::feed(QByteArrayView bytes)
{
    // Compacting happens only here, when the taken part reaches 64 KiB or nothing is pending. That
    // is why views handed out by next stay valid until the next feed.
    if (m_position >= kCompactAt || m_position == m_buffer.size()) {
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
    m_buffer.append(bytes);
}

RecordReader::Status RecordReader::next(Record* record)
{
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_position);
    if (rest.isEmpty())
        return Status::NeedMore;
    // The type byte is checked before the full header has arrived, so a stream that starts with an
    // unknown byte is reported broken after a single byte.
    if (!isKnownType(rest[0]))
        return Status::Broken;
    if (rest.size() < kHeaderSize)
        return Status::NeedMore;
    const quint32 length = numberAt<quint32>(rest, 1);
    if (length > kMaxPayload)
        return Status::Broken;
    // For example, a header announcing 10 bytes needs 15 bytes in rest. With only 12 bytes, next
    // returns NeedMore and m_position stays where it is.
    if (rest.size() < kHeaderSize + static_cast<qsizetype>(length))
        return Status::NeedMore;
    record->type = static_cast<RecordType>(rest[0]);
    record->payload = rest.sliced(kHeaderSize, length);
    m_position += kHeaderSize + length;
    return Status::Record;
}

} // namespace sorvane::decodeprotocol
