/*
 * Implements the address acceptance rules as byte checks: shared character tables for tokenizing,
 * trailing-dot trimming, a length window, lower-casing and a search for "@" and "." away from the
 * ends. accept() wraps acceptInto() in a QByteArray.
 */
#include "harvest/Recognizer.h"

#include <cstring>

namespace sorvane {

namespace {

CharSet makeCharSet(bool digits)
{
    CharSet set{};
    set['-'] = true;
    set['.'] = true;
    set['_'] = true;
    // '@' is the byte just before 'A', so this range takes '@' in along with the capital letters.
    for (int c = '@'; c <= 'Z'; ++c)
        set[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        set[c] = true;
    if (digits) {
        for (int c = '0'; c <= '9'; ++c)
            set[c] = true;
    }
    return set;
}

// "@" and "." anywhere from the second character to the last but two.
bool holdsAtAndDot(const char* s, qsizetype n)
{
    if (n < 4)
        return false;
    // For n = 8 the search covers indices 1 to 5, so in "abcdef@x" the "@" at index 6 is not found
    // and the token is refused.
    const qsizetype inner = n - 3;
    return std::memchr(s + 1, '@', inner) != nullptr && std::memchr(s + 1, '.', inner) != nullptr;
}

} // namespace

const CharSet& Recognizer::lettersOnly()
{
    static const CharSet set = makeCharSet(false);
    return set;
}

const CharSet& Recognizer::lettersAndDigits()
{
    static const CharSet set = makeCharSet(true);
    return set;
}

QByteArray Recognizer::removedots(QByteArrayView candidate)
{
    if (candidate.size() > kMaxLength)
        candidate = kFiller;
    while (!candidate.isEmpty() && candidate.back() == '.')
        candidate.chop(1);
    return candidate.toByteArray();
}

bool Recognizer::checkstring(QByteArrayView candidate)
{
    // The filler holds no "@", so a candidate outside 7 to 254 bytes is always refused.
    if (candidate.size() < 7 || candidate.size() > kMaxLength)
        candidate = kFiller;
    return holdsAtAndDot(candidate.data(), candidate.size());
}

qsizetype Recognizer::acceptInto(const char* token, qsizetype length, char* out)
{
    // A token over the limit becomes the filler, which never passes.
    if (length > kMaxLength)
        return 0;
    while (length > 0 && token[length - 1] == '.')
        --length;
    if (length <= 7)
        return 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = token[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return holdsAtAndDot(out, length) ? length : 0;
}

bool Recognizer::accept(QByteArrayView token, QByteArray* address)
{
    char buffer[kMaxLength];
    const qsizetype length = acceptInto(token.data(), token.size(), buffer);
    if (length == 0)
        return false;
    if (address)
        *address = QByteArray(buffer, length);
    return true;
}

} // namespace sorvane
