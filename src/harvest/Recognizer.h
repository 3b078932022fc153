#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace sorvane {

// 256-entry membership table of the bytes that may make up an address token.
using CharSet = std::array<bool, 256>;

// Decides which runs of bytes are e-mail addresses.
class Recognizer {
public:
    static constexpr int kMaxLength = 254;
    static constexpr QByteArrayView kFiller = "aaaaaaaaaaaaaaaaaa";

    // The numbers switch: digits belong to the address character set.
    bool numbers = false;

    // Copies the letters-and-digits set into the address character set when the numbers switch
    // is on, else the letters-only set. Called at the start of every file.
    void getnumbers() { m_charset = numbers ? lettersAndDigits() : lettersOnly(); }
    const CharSet& charset() const { return m_charset; }

    static const CharSet& lettersOnly();
    static const CharSet& lettersAndDigits();

    // The candidate without its trailing full stops; one longer than 254 comes back as the filler.
    static QByteArray removedots(QByteArrayView candidate);
    // True when the candidate (7 to 254 characters) holds an "@" and a "." at positions 2 to n-2.
    static bool checkstring(QByteArrayView candidate);
    // The token acceptance steps: lower-case A-Z, removedots, discard 7 characters or fewer,
    // checkstring. On acceptance writes the address to *address and returns true.
    static bool accept(QByteArrayView token, QByteArray* address);
    // The same steps without allocating: writes the accepted address (at most 254 bytes) to out and
    // returns its length, or 0 when the token is discarded. out must hold kMaxLength bytes.
    static qsizetype acceptInto(const char* token, qsizetype length, char* out);

private:
    CharSet m_charset = lettersOnly();
};

} // namespace sorvane
