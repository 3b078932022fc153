#pragma once

#include "BenchRandom.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane::bench {

inline void appendWord(std::string& out, Random& random, std::uint32_t minLength, std::uint32_t maxLength)
{
    const std::uint32_t length = minLength + random.below(maxLength - minLength + 1);
    for (std::uint32_t i = 0; i < length; ++i)
        out += static_cast<char>('a' + random.below(26));
}

// A distinct address for every index below 26^indexLetters: a random word, the index in that many
// letters, "@", a random domain and a top-level domain. About 22 characters on average.
inline std::string makeAddress(std::uint32_t index, Random& random, int indexLetters = 5)
{
    static constexpr std::array<std::string_view, 8> kTopLevel{"com", "org", "net", "de", "uk", "io", "info", "fr"};
    std::string address;
    address.reserve(32);
    appendWord(address, random, 3, 8);
    for (int i = 0; i < indexLetters; ++i) {
        address += static_cast<char>('a' + index % 26);
        index /= 26;
    }
    address += '@';
    appendWord(address, random, 4, 10);
    address += '.';
    address += kTopLevel[random.below(kTopLevel.size())];
    return address;
}

} // namespace sorvane::bench
