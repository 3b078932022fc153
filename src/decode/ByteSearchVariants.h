#pragma once

// The variants of ByteSearch::find for each instruction set, each in a source file compiled for it.

namespace sorvane {

template <bool kEscapes, bool kWideAt>
const char* findPlacesSse2(const char* begin, const char* p, const char* stop, const char* end);
template <bool kEscapes, bool kWideAt>
const char* findPlacesAvx2(const char* begin, const char* p, const char* stop, const char* end);
template <bool kEscapes, bool kWideAt>
const char* findPlacesAvx512(const char* begin, const char* p, const char* stop, const char* end);

} // namespace sorvane
