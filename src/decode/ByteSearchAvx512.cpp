// ByteSearch for processors with AVX-512BW: this file is compiled with -mavx512bw and only called
// after the processor was asked.
#include "decode/ByteSearchRounds.h"
#include "decode/ByteSearchVariants.h"

#if defined(__AVX512BW__)
#include <immintrin.h>

namespace sorvane {

namespace {

// Comparisons give bit masks directly.
struct Avx512 {
    static constexpr int kWidth = 64;
    static __m512i load(const char* p) { return _mm512_loadu_si512(p); }
    static __mmask64 same(__m512i bytes, char c) { return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c)); }
    static __mmask64 any(__mmask64 a, __mmask64 b) { return a | b; }
    static __mmask64 both(__mmask64 a, __mmask64 b) { return a & b; }
    static __mmask64 none() { return 0; }
    static unsigned long long bits(__mmask64 hits) { return hits; }
};

} // namespace

template <bool kEscapes, bool kWideAt>
const char* findPlacesAvx512(const char* begin, const char* p, const char* stop, const char* end)
{
    return findRounds<Avx512, kEscapes, kWideAt>(begin, p, stop, end);
}

template const char* findPlacesAvx512<true, true>(const char*, const char*, const char*, const char*);
template const char* findPlacesAvx512<true, false>(const char*, const char*, const char*, const char*);
template const char* findPlacesAvx512<false, true>(const char*, const char*, const char*, const char*);

} // namespace sorvane

#endif
