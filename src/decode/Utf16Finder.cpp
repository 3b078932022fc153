#include "decode/Utf16Finder.h"

#include <algorithm>

namespace sorvane {

namespace {

// Units of address characters taken on either side of the "@": one more than an address can be
// long, so that the tokenizer sees a longer run as too long.
constexpr qsizetype kMaxUnits = Recognizer::kMaxLength + 1;
static_assert(Utf16Runs::kReach >= 2 * kMaxUnits + 2);
// Fewer units than the shortest address that can be harvested.
constexpr qsizetype kMinUnits = 8;

// A run of UTF-16 code units of address characters: [begin, end) in the window, bytes in pairs,
// the character in the low byte of each (offset lowByte within the pair) and zero in the other.
struct Run {
    const char* begin = nullptr;
    const char* end = nullptr;
    int lowByte = 0;
    qsizetype units() const { return (end - begin) / 2; }
};

bool isUnit(const char* unit, int lowByte)
{
    const unsigned char low = static_cast<unsigned char>(unit[lowByte]);
    return unit[1 - lowByte] == 0 && Recognizer::lettersAndDigits()[low];
}

// The run through the unit at `unit` (which holds the "@"), within [begin, end).
Run widen(const char* begin, const char* end, const char* unit, int lowByte)
{
    Run run{unit, unit + 2, lowByte};
    while (run.begin - begin >= 2 && unit - run.begin < 2 * kMaxUnits && isUnit(run.begin - 2, lowByte))
        run.begin -= 2;
    while (end - run.end >= 2 && run.end - unit < 2 * (kMaxUnits + 1) && isUnit(run.end, lowByte))
        run.end += 2;
    return run;
}

} // namespace

const char* Utf16Runs::take(const char* begin, const char* at, const char* end)
{
    Run little, big;
    if (end - at >= 2 && at[1] == 0)
        little = widen(begin, end, at, 0);
    if (at > begin && at[-1] == 0)
        big = widen(begin, end, at - 1, 1);
    if (std::max(big.units(), little.units()) < kMinUnits)
        return at + 1;
    const bool bigIsLonger = big.units() > little.units();
    if (big.units() != little.units())
        m_bigEndianSeen = bigIsLonger;
    const Run& run = bigIsLonger || (big.units() == little.units() && m_bigEndianSeen) ? big : little;
    if (cut && run.end == end)
        return at + 1;
    char text[2 * kMaxUnits + 1];
    qsizetype length = 0;
    for (const char* unit = run.begin; unit < run.end; unit += 2)
        text[length++] = unit[run.lowByte];
    m_out.text(QByteArrayView(text, length));
    m_out.boundary();
    return std::max(at + 1, run.end);
}

Utf16Finder::Utf16Finder(TextSink& out)
    : m_runs(out), m_scanner(m_runs), m_lookaround(m_scanner, Utf16Runs::kReach, Utf16Runs::kReach)
{
}

void Utf16Finder::cutShort()
{
    m_runs.cut = true;
    m_lookaround.finish();
    m_runs.cut = false;
}

Utf16Finder::Scanner::Scanner(Utf16Runs& runs) : m_runs(runs)
{
    m_search.wideAt = true;
}

qint64 Utf16Finder::Scanner::scan(const Window& window)
{
    const char* p = window.from;
    while (p < window.stop) {
        const char* at = m_search.find(window.begin, p, window.stop, window.end);
        if (at == window.stop)
            break;
        p = m_runs.take(window.begin, at, window.end);
    }
    return window.offsetOf(std::max(p, window.stop));
}

} // namespace sorvane
