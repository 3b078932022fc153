#pragma once

// The token rules written out plainly, one byte at a time and apart from the program's own code,
// so that the fast scanner can be held against them (the scanner tests and its fuzz target).
#include <QByteArray>
#include <QByteArrayList>

namespace sorvane::test {

// Letters, "@", ".", "-", "_", and the digits when numbers are on.
inline bool referenceMember(char byte, bool numbers)
{
    const auto c = static_cast<unsigned char>(byte);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@' || c == '.' || c == '-' || c == '_' ||
           (numbers && c >= '0' && c <= '9');
}

// The acceptance steps: a token over 254 characters is discarded; A-Z become lower case, trailing
// full stops go, 7 characters or fewer are discarded; an "@" and a "." must both occur from the
// second character to the last but two.
inline bool referenceAccept(QByteArray& token)
{
    if (token.size() > 254)
        return false;
    for (char& c : token) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (token.endsWith('.'))
        token.chop(1);
    if (token.size() <= 7)
        return false;
    const QByteArray inner = token.mid(1, token.size() - 3);
    return inner.contains('@') && inner.contains('.');
}

// Every accepted token in order: a token is a run of member bytes ended by any other byte or by
// the end of the bytes.
inline QByteArrayList referenceScan(const QByteArray& bytes, bool numbers)
{
    QByteArrayList found;
    QByteArray token;
    const auto separator = [&] {
        if (referenceAccept(token))
            found.append(token);
        token.clear();
    };
    for (char c : bytes) {
        if (referenceMember(c, numbers))
            token.append(c);
        else
            separator();
    }
    separator();
    return found;
}

} // namespace sorvane::test
