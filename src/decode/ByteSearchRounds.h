#pragma once

// The loop of ByteSearch, shared by the variants for each instruction set. Everything here has
// internal linkage, so that a variant compiled for a newer processor never stands in for
// another's copy.

namespace sorvane {
namespace {

// One place, judged byte by byte.
template <bool kEscapes, bool kWideAt> inline bool isPlace(const char* begin, const char* p, const char* end)
{
    const char c = *p;
    const char next = end - p > 1 ? p[1] : 0;
    if (kEscapes) {
        if (c == '%' || (c == '\\' && (next == 'u' || next == 'x')))
            return true;
        if (c == '&' && (next == '#' || next == 'c' || next == 'p' || next == 'l'))
            return true;
    }
    return kWideAt && c == '@' && ((p > begin && p[-1] == 0) || (end - p > 1 && next == 0));
}

template <bool kEscapes, bool kWideAt>
inline const char* findScalar(const char* begin, const char* p, const char* stop, const char* end)
{
    while (p < stop && !isPlace<kEscapes, kWideAt>(begin, p, end))
        ++p;
    return p;
}

// A bit for each place among the Vector::kWidth bytes of a round, from the vector operations of
// one instruction set: load, same (a comparison with one byte value), any, both, none and bits.
// Reads a byte before and a byte after the round.
template <typename Vector, bool kEscapes, bool kWideAt> inline unsigned long long roundMask(const char* round)
{
    using V = Vector;
    const auto bytes = V::load(round);
    const auto next = V::load(round + 1);
    auto hits = V::none();
    if (kEscapes) {
        const auto backslash = V::both(V::same(bytes, '\\'), V::any(V::same(next, 'u'), V::same(next, 'x')));
        const auto reference =
            V::any(V::any(V::same(next, '#'), V::same(next, 'c')), V::any(V::same(next, 'p'), V::same(next, 'l')));
        hits = V::any(V::same(bytes, '%'), V::any(backslash, V::both(V::same(bytes, '&'), reference)));
    }
    if (kWideAt) {
        const auto zeroBeside = V::any(V::same(V::load(round - 1), 0), V::same(next, 0));
        hits = V::any(hits, V::both(V::same(bytes, '@'), zeroBeside));
    }
    return V::bits(hits);
}

// Rounds of Vector::kWidth bytes. As roundMask reads a byte before and a byte after a round, the
// first place and the places next to stop or end are judged byte by byte.
template <typename Vector, bool kEscapes, bool kWideAt>
inline const char* findRounds(const char* begin, const char* p, const char* stop, const char* end)
{
    if (p == begin && p < stop) {
        if (isPlace<kEscapes, kWideAt>(begin, p, end))
            return p;
        ++p;
    }
    while (stop - p >= Vector::kWidth && end - p > Vector::kWidth) {
        const unsigned long long mask = roundMask<Vector, kEscapes, kWideAt>(p);
        if (mask != 0)
            return p + __builtin_ctzll(mask);
        p += Vector::kWidth;
    }
    return findScalar<kEscapes, kWideAt>(begin, p, stop, end);
}

} // namespace
} // namespace sorvane
