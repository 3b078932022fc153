// ByteSearch for processors with AVX2: this file is compiled with -mavx2 and only called after
// the processor was asked.
#include "decode/ByteSearchRounds.h"
#include "decode/ByteSearchVariants.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace sorvane {

namespace {

// The vector operations findRounds needs, over 32-byte registers. A comparison sets every bit of
// each matching byte, and bits() gathers each byte's top bit into one bit per byte.
struct Avx2 {
    static constexpr int kWidth = 32;
    static __m256i load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static __m256i same(__m256i bytes, char c) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)); }
    static __m256i any(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
    static __m256i both(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    static __m256i none() { return _mm256_setzero_si256(); }
    // The cast to unsigned stops bit 31 from being sign-extended, so the mask keeps only the 32
    // bits of the round.
    static unsigned long long bits(__m256i hits) { return static_cast<unsigned>(_mm256_movemask_epi8(hits)); }
};

} // namespace

// Defined in this file only, so only the instantiations below exist for callers elsewhere.
template <bool kEscapes, bool kWideAt>
const char* findPlacesAvx2(const char* begin, const char* p, const char* stop, const char* end)
{
    return findRounds<Avx2, kEscapes, kWideAt>(begin, p, stop, end);
}

// Explicit instantiations, because the variants header only declares the template.
template const char* findPlacesAvx2<true, true>(const char*, const char*, const char*, const char*);
template const char* findPlacesAvx2<true, false>(const char*, const char*, const char*, const char*);
template const char* findPlacesAvx2<false, true>(const char*, const char*, const char*, const char*);

} // namespace sorvane

#endif
