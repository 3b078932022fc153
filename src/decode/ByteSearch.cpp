/*
 * ByteSearch::find passes the search to a routine specialised on its two flags, escapes and
 * wideAt. On x86 the vector width is chosen once from the CPU's features: AVX-512BW, else AVX2,
 * else SSE2. Elsewhere the scalar search runs. When neither flag is set, nothing is searched.
 */
#include "decode/ByteSearch.h"

#include "decode/ByteSearchRounds.h"
#include "decode/ByteSearchVariants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define SORVANE_X86 1
#endif

namespace sorvane {

#if defined(SORVANE_X86)

namespace {

// These are the vector operations findRounds is built on: 16-byte unaligned loads, bytewise
// equality against one character, or, and, and a hit mask.
struct Sse2 {
    static constexpr int kWidth = 16;
    static __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static __m128i same(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
    static __m128i any(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
    static __m128i both(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
    static __m128i none() { return _mm_setzero_si128(); }
    // Bit i of the mask is set when byte i matched; the 16 bits sit in the low end of the wide
    // return type.
    static unsigned long long bits(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }
};

enum class Level { Sse2, Avx2, Avx512 };

// Runs once at static initialisation, so every later search takes the same branch.
const Level kLevel = __builtin_cpu_supports("avx512bw") ? Level::Avx512
                     : __builtin_cpu_supports("avx2")   ? Level::Avx2
                                                        : Level::Sse2;

template <bool kEscapes, bool kWideAt>
const char* findPlaces(const char* begin, const char* p, const char* stop, const char* end)
{
    switch (kLevel) {
    case Level::Avx512:
        return findPlacesAvx512<kEscapes, kWideAt>(begin, p, stop, end);
    case Level::Avx2:
        return findPlacesAvx2<kEscapes, kWideAt>(begin, p, stop, end);
    default:
        return findPlacesSse2<kEscapes, kWideAt>(begin, p, stop, end);
    }
}

} // namespace

template <bool kEscapes, bool kWideAt>
const char* findPlacesSse2(const char* begin, const char* p, const char* stop, const char* end)
{
    return findRounds<Sse2, kEscapes, kWideAt>(begin, p, stop, end);
}

// Only the three flag pairs that find can reach are instantiated; find never asks for <false,
// false>.
template const char* findPlacesSse2<true, true>(const char*, const char*, const char*, const char*);
template const char* findPlacesSse2<true, false>(const char*, const char*, const char*, const char*);
template const char* findPlacesSse2<false, true>(const char*, const char*, const char*, const char*);

#else

namespace {

template <bool kEscapes, bool kWideAt>
const char* findPlaces(const char* begin, const char* p, const char* stop, const char* end)
{
    // Without x86 vectors, every flag pair goes to the scalar search.
    return findScalar<kEscapes, kWideAt>(begin, p, stop, end);
}

} // namespace

#endif

const char* ByteSearch::find(const char* begin, const char* p, const char* stop, const char* end) const
{
    if (escapes && wideAt)
        return findPlaces<true, true>(begin, p, stop, end);
    if (escapes)
        return findPlaces<true, false>(begin, p, stop, end);
    if (wideAt)
        return findPlaces<false, true>(begin, p, stop, end);
    // With neither kind of place sought, nothing is scanned and stop is returned.
    return stop;
}

} // namespace sorvane
