#include "decode/EscapeFilter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace sorvane {

namespace {

// The longest escape: "&#x", 16 digits and ";". One byte more is needed to judge it.
constexpr int kMaxDigits = 16;
static_assert(EscapeRegions::kAhead >= 3 + kMaxDigits + 2);
// The left part of a region reaches back at most one byte further than an address can be long,
// enough for the tokenizer to see that a longer run is too long.
constexpr qsizetype kMaxLeft = EscapeRegions::kBehind;
constexpr qsizetype kMailto = 7; // "mailto:"
constexpr int kBeyondUnicode = 0x110000;
constexpr int kReplacement = 0xFFFD;

bool isAddressCharacter(int c)
{
    return c >= 0 && c < 0x100 && Recognizer::lettersAndDigits()[c];
}

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Exactly `count` hex digits at p (which has them in range): their value, or -1.
int hexValue(const char* p, const char* end, int count)
{
    if (end - p < count)
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = digitValue(p[i], 16);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The character of the HTML character reference at p ("&"), or -1; *length gets its length.
int decodeReference(const char* p, const char* end, qsizetype* length)
{
    static constexpr struct {
        QByteArrayView name;
        char character;
    } kNamed[] = {{"commat;", '@'}, {"period;", '.'}, {"lowbar;", '_'}};
    if (end - p < 3)
        return -1;
    if (p[1] != '#') {
        const QByteArrayView rest(p + 1, end - p - 1);
        for (const auto& named : kNamed) {
            if (named.name.front() == rest.front() && rest.startsWith(named.name)) {
                *length = 1 + named.name.size();
                return named.character;
            }
        }
        return -1;
    }
    const char* q = p + 2;
    int base = 10;
    if (q < end && (*q == 'x' || *q == 'X')) {
        base = 16;
        ++q;
    }
    const char* digits = q;
    int value = 0;
    while (q < end && q - digits <= kMaxDigits) {
        const int digit = digitValue(*q, base);
        if (digit < 0)
            break;
        value = value >= kBeyondUnicode ? kBeyondUnicode : value * base + digit;
        ++q;
    }
    if (q == digits || q - digits > kMaxDigits)
        return -1;
    if (q < end && *q == ';')
        ++q;
    *length = q - p;
    return value >= kBeyondUnicode ? kReplacement : value;
}

// The character of \uXXXX or \xXX at p ("\"), or -1.
int decodeBackslash(const char* p, const char* end, qsizetype* length)
{
    if (end - p < 2)
        return -1;
    const int digits = p[1] == 'u' ? 4 : p[1] == 'x' ? 2 : 0;
    const int value = digits ? hexValue(p + 2, end, digits) : -1;
    *length = 2 + digits;
    return value;
}

// Bytes that end a URL where it stands in text or markup.
bool endsUrl(unsigned char c)
{
    return c <= ' ' || c >= 0x7F || std::strchr("\"'<>()[]{}|\\^`", c) != nullptr;
}

// Where the mailto: URL that holds the percent sign at p starts after its colon, or nullptr when
// p is not in one. Looks back at most kMaxLeft bytes, as far as an address can matter.
const char* mailtoStart(const char* begin, const char* p)
{
    const char* url = p;
    while (url > begin && p - url < kMaxLeft && !endsUrl(static_cast<unsigned char>(url[-1])))
        --url;
    for (qsizetype at = (p - url) - kMailto; at >= 0; --at) {
        if (QByteArrayView(url + at, kMailto).compare("mailto:", Qt::CaseInsensitive) == 0)
            return url + at + kMailto;
    }
    return nullptr;
}

} // namespace

void EscapeRegions::close(bool cut)
{
    if (m_region != Region::None && cut)
        m_out.cutShort();
    else if (m_region != Region::None)
        m_out.boundary();
    m_region = Region::None;
}

const char* EscapeRegions::start(const char* begin, const char* p, const char* end)
{
    if (*p == '%') {
        const char* url = hexValue(p + 1, end, 2) >= 0 ? mailtoStart(begin, p) : nullptr;
        if (!url)
            return p + 1;
        if (url < p)
            m_out.text(QByteArrayView(url, p - url));
        m_region = Region::Url;
        return p;
    }
    qsizetype length = 0;
    const int character = *p == '&' ? decodeReference(p, end, &length) : decodeBackslash(p, end, &length);
    if (!isAddressCharacter(character))
        return p + 1;
    const char* left = p;
    while (left > begin && p - left < kMaxLeft && isAddressCharacter(static_cast<unsigned char>(left[-1])))
        --left;
    if (left < p)
        m_out.text(QByteArrayView(left, p - left));
    put(character);
    m_region = Region::Text;
    return p + length;
}

const char* EscapeRegions::extend(const char* p, const char* stop, const char* end)
{
    const bool url = m_region == Region::Url;
    while (p < stop) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isAddressCharacter(c)) {
            const char* run = p;
            while (p < stop && isAddressCharacter(static_cast<unsigned char>(*p)))
                ++p;
            m_out.text(QByteArrayView(run, p - run));
            continue;
        }
        qsizetype length = 0;
        int character = -1;
        if (c == '&')
            character = decodeReference(p, end, &length);
        else if (c == '\\')
            character = decodeBackslash(p, end, &length);
        else if (c == '%' && url) {
            character = hexValue(p + 1, end, 2);
            length = 3;
        }
        if (character >= 0 && (url || isAddressCharacter(character))) {
            put(character);
            p += length;
        } else if (url && !endsUrl(c)) {
            m_out.text(QByteArrayView(p, 1));
            ++p;
        } else {
            close();
            return p;
        }
    }
    return p;
}

void EscapeRegions::put(int character)
{
    const char byte = character < 0x100 ? static_cast<char>(character) : ' ';
    m_out.text(QByteArrayView(&byte, 1));
}

EscapeFilter::EscapeFilter(TextSink& out)
    : m_regions(out), m_scanner(m_regions), m_lookaround(m_scanner, EscapeRegions::kBehind, EscapeRegions::kAhead)
{
}

void EscapeFilter::boundary()
{
    m_lookaround.finish();
    m_regions.close();
}

void EscapeFilter::cutShort()
{
    m_lookaround.finish();
    m_regions.close(true);
}

EscapeFilter::Scanner::Scanner(EscapeRegions& regions) : m_regions(regions)
{
    m_search.escapes = true;
}

qint64 EscapeFilter::Scanner::scan(const Window& window)
{
    const char* p = window.from;
    while (p < window.stop) {
        if (m_regions.inRegion()) {
            p = m_regions.extend(p, window.stop, window.end);
            continue;
        }
        p = m_search.find(window.begin, p, window.stop, window.end);
        if (p < window.stop)
            p = m_regions.start(window.begin, p, window.end);
    }
    return window.offsetOf(p);
}

} // namespace sorvane
