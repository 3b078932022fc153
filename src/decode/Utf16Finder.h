#pragma once

#include "decode/ByteSearch.h"
#include "decode/Lookaround.h"
#include "decode/TextSink.h"
#include "harvest/Recognizer.h"

namespace sorvane {

// UTF-16 text inside any bytes, as old office files and many Windows programs store it, in either
// byte order and without a byte-order mark. Around an "@" byte next to a zero byte it widens over
// the UTF-16 code units of address characters on both sides and passes on the run (in Latin-1,
// followed by a boundary) when it is long enough to hold an address. Runs that hold none, as in
// ordinary binary data, come to nothing in the token sink.
//
// Where a run reads in both byte orders (the "@" has a zero byte on either side), one reading is
// the other shifted by a byte. The longer one is kept. Two readings of the same length that
// differ (text that borders directly on binary bytes can read either way) are decided by the
// byte order of the last run that was decided by length, little-endian until there is one, as
// that is how Windows and office files store UTF-16.
//
// Whoever finds the "@" bytes next to a zero byte drives it: Utf16Finder below, or a scanner that
// looks for other things in the same pass.
class Utf16Runs {
public:
    // Bytes a run may need on either side of its "@": one unit more than an address is long.
    static constexpr qsizetype kReach = 2 * (Recognizer::kMaxLength + 1) + 2;

    explicit Utf16Runs(TextSink& out) : m_out(out) {}

    // at, in [begin, end), holds an "@" next to a zero byte. Passes on the run through it, if any;
    // returns where to go on (after the run, or after the "@").
    const char* take(const char* begin, const char* at, const char* end);

    // While set, a run that reaches the end of the bytes given is dropped: the text broke off there.
    bool cut = false;

private:
    TextSink& m_out;
    bool m_bigEndianSeen = false;
};

// A text sink that passes on the UTF-16 runs found in the bytes fed to it, and nothing else.
class Utf16Finder final : public TextSink {
public:
    explicit Utf16Finder(TextSink& out);
    void text(QByteArrayView bytes) override { m_lookaround.feed(bytes); }
    void boundary() override { m_lookaround.finish(); }
    // Runs that reach the point where the text broke off are dropped.
    void cutShort() override;

private:
    class Scanner final : public WindowScanner {
    public:
        explicit Scanner(Utf16Runs& runs);
        qint64 scan(const Window& window) override;

    private:
        Utf16Runs& m_runs;
        ByteSearch m_search;
    };

    Utf16Runs m_runs;
    Scanner m_scanner;
    Lookaround m_lookaround;
};

} // namespace sorvane
