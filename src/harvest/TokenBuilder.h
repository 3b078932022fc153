#pragma once

#include "harvest/Recognizer.h"

#include <QByteArrayView>

#include <cstring>
#include <functional>

namespace sorvane {

// Receives each accepted address, in small letters. The view is valid only during the call.
using AddressSink = std::function<void(QByteArrayView address)>;

// Cuts bytes pushed in pieces of any size into tokens at every byte outside the address character
// set and passes each token through the acceptance steps. A token that spans pieces stays whole;
// only finish() (the end of a stream, or any other place where a token must end) cuts it.
//
// Only a token holding an "@" can pass the acceptance steps, so the builder jumps from "@" to "@"
// and widens each one over the address characters around it. The run of address characters at
// the end of a piece is carried into the next one; a carry longer than an address can be is only
// remembered as too long.
class TokenBuilder {
public:
    // The character set and the sink are held by reference: both must outlive the builder.
    TokenBuilder(const CharSet& charset, const AddressSink& sink) : m_member(charset), m_sink(sink) {}

    void feed(const char* data, qsizetype size);
    // A separator: the token being built goes through the acceptance steps and is emptied.
    void finish();
    // Drops the token being built without judging it (a read error cut it short).
    void dropCarry()
    {
        m_carryLength = 0;
        m_carryTooLong = false;
    }

private:
    bool member(char c) const { return m_member[static_cast<unsigned char>(c)]; }
    const char* skipMembers(const char* p, const char* end) const;
    void scanComplete(const char* begin, const char* end);
    void appendCarry(const char* data, qsizetype size);
    void take(const char* token, qsizetype size);

    const CharSet& m_member;
    const AddressSink& m_sink;
    char m_carry[Recognizer::kMaxLength];
    qsizetype m_carryLength = 0;
    bool m_carryTooLong = false;
};

// Defined here so that a scanner feeding a local builder gets it inlined into its read loop.
inline void TokenBuilder::feed(const char* data, qsizetype size)
{
    const char* begin = data;
    const char* end = data + size;
    if (m_carryLength > 0 || m_carryTooLong) {
        const char* stop = skipMembers(begin, end);
        appendCarry(begin, stop - begin);
        if (stop == end)
            return;
        finish();
        begin = stop + 1;
    }
    const char* tail = end;
    while (tail > begin && member(tail[-1]))
        --tail;
    scanComplete(begin, tail);
    appendCarry(tail, end - tail);
}

inline void TokenBuilder::finish()
{
    if (!m_carryTooLong)
        take(m_carry, m_carryLength);
    dropCarry();
}

inline const char* TokenBuilder::skipMembers(const char* p, const char* end) const
{
    while (p < end && member(*p))
        ++p;
    return p;
}

// [begin, end) starts after a separator (or at the start of the stream) and ends with one.
inline void TokenBuilder::scanComplete(const char* begin, const char* end)
{
    const char* p = begin;
    while (p < end) {
        const void* hit = std::memchr(p, '@', static_cast<size_t>(end - p));
        if (!hit)
            return;
        const char* at = static_cast<const char*>(hit);
        const char* left = at;
        while (left > p && member(left[-1]))
            --left;
        const char* right = skipMembers(at + 1, end);
        take(left, right - left);
        p = right;
    }
}

inline void TokenBuilder::appendCarry(const char* data, qsizetype size)
{
    // An empty piece may come without any storage: there is nothing to copy from it.
    if (size == 0)
        return;
    if (m_carryTooLong || m_carryLength + size > Recognizer::kMaxLength) {
        m_carryTooLong = true;
        m_carryLength = 0;
        return;
    }
    std::memcpy(m_carry + m_carryLength, data, static_cast<size_t>(size));
    m_carryLength += size;
}

inline void TokenBuilder::take(const char* token, qsizetype size)
{
    char address[Recognizer::kMaxLength];
    const qsizetype length = Recognizer::acceptInto(token, size, address);
    if (length > 0)
        m_sink(QByteArrayView(address, length));
}

} // namespace sorvane
