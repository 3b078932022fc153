#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sorvane {

// Append-only storage for the bytes of a set's strings: chunks of up to 4 MiB that never move,
// so a string is found again by its chunk and offset. Nothing is freed before clear().
class AddressArena {
public:
    static constexpr std::uint64_t kMaxChunkCount = std::uint64_t{1} << 20;

    struct Place {
        std::uint32_t chunk;
        std::uint32_t offset;
    };

    Place store(const char* data, std::size_t size)
    {
        if (m_chunks.empty() || m_used + size > m_capacity)
            startChunk(size);
        const Place place{static_cast<std::uint32_t>(m_chunks.size() - 1), static_cast<std::uint32_t>(m_used)};
        std::memcpy(m_chunks.back().get() + m_used, data, size);
        m_used += size;
        return place;
    }

    const char* at(Place place) const { return m_chunks[place.chunk].get() + place.offset; }

    void clear()
    {
        m_chunks.clear();
        m_used = 0;
        m_capacity = 0;
        m_nextSize = kFirstChunk;
    }

private:
    static constexpr std::size_t kFirstChunk = 64 * 1024;
    static constexpr std::size_t kLastChunk = 4 * 1024 * 1024;

    void startChunk(std::size_t needed)
    {
        const std::size_t size = needed > m_nextSize ? needed : m_nextSize;
        // Left uninitialised: pages that are never written cost no memory.
        m_chunks.emplace_back(new char[size]);
        m_used = 0;
        m_capacity = size;
        if (m_nextSize < kLastChunk)
            m_nextSize *= 2;
    }

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
    std::size_t m_nextSize = kFirstChunk;
};

} // namespace sorvane
