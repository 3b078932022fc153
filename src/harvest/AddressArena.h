#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sorvane {

// Storage for the bytes of a set's strings: chunks of up to 4 MiB that never move, so a string is
// found again by its chunk and offset. A string that is no longer used is released (its bytes count
// as dead); once dead bytes outweigh the live ones, compact() copies the live strings into fresh
// chunks and frees the old, so the storage follows the strings in use.
class AddressArena {
public:
    static constexpr std::uint64_t kMaxChunkCount = std::uint64_t{1} << 20;
    static constexpr std::size_t kFirstChunk = 64 * 1024;

    struct Place {
        std::uint32_t chunk;
        std::uint32_t offset;
    };

    // firstChunk is also the least amount of dead bytes worth a compaction.
    explicit AddressArena(std::size_t firstChunk = kFirstChunk) { setFirstChunk(firstChunk); }

    Place store(const char* data, std::size_t size)
    {
        if (m_chunks.empty() || m_used + size > m_capacity)
            startChunk(size);
        const Place place{static_cast<std::uint32_t>(m_chunks.size() - 1), static_cast<std::uint32_t>(m_used)};
        if (size > 0)
            std::memcpy(m_chunks.back().get() + m_used, data, size);
        m_used += size;
        m_storedBytes += size;
        return place;
    }

    const char* at(Place place) const { return m_chunks[place.chunk].get() + place.offset; }
    char* at(Place place) { return m_chunks[place.chunk].get() + place.offset; }

    // The size bytes of a stored string are no longer used.
    void release(std::size_t size) { m_deadBytes += size; }

    std::size_t liveBytes() const { return m_storedBytes - m_deadBytes; }
    std::size_t deadBytes() const { return m_deadBytes; }
    // Bytes allocated for chunks, used or not.
    std::size_t heldBytes() const { return m_heldBytes; }
    std::size_t firstChunk() const { return m_firstChunk; }
    // Between one byte and the largest chunk size, so that offsets stay small.
    void setFirstChunk(std::size_t size)
    {
        m_firstChunk = std::clamp<std::size_t>(size, 1, kLastChunk);
        if (m_chunks.empty())
            m_nextSize = m_firstChunk;
    }

    bool wantsCompaction() const { return m_deadBytes > liveBytes() && m_deadBytes >= m_firstChunk; }

    // Copies the strings still in use into fresh chunks and frees the old ones. The strings move
    // one old chunk at a time and each old chunk is freed as soon as its strings have moved, so that
    // compacting takes little more memory than the old chunks held. live names the count strings in
    // use: live.place(i), live.size(i) (read while the string is still in its old place) and
    // live.moved(i, newPlace).
    template <typename Live> void compact(std::size_t count, Live& live)
    {
        // The strings grouped by old chunk: group c is byChunk[end[c - 1] .. end[c]).
        std::vector<std::size_t> end(m_chunks.size() + 1, 0);
        for (std::size_t i = 0; i < count; ++i)
            ++end[live.place(i).chunk + 1];
        for (std::size_t c = 1; c < end.size(); ++c)
            end[c] += end[c - 1];
        std::vector<std::uint32_t> byChunk(count);
        for (std::size_t i = 0; i < count; ++i)
            byChunk[end[live.place(i).chunk]++] = static_cast<std::uint32_t>(i);

        AddressArena fresh(m_firstChunk);
        fresh.m_nextSize = std::clamp(liveBytes(), m_firstChunk, kLastChunk);
        std::size_t k = 0;
        for (std::size_t c = 0; c < m_chunks.size(); ++c) {
            for (; k < end[c]; ++k) {
                const std::uint32_t i = byChunk[k];
                live.moved(i, fresh.store(at(live.place(i)), live.size(i)));
            }
            m_chunks[c].reset();
        }
        *this = std::move(fresh);
    }

    void clear()
    {
        m_chunks.clear();
        m_used = 0;
        m_capacity = 0;
        m_nextSize = m_firstChunk;
        m_storedBytes = 0;
        m_deadBytes = 0;
        m_heldBytes = 0;
    }

private:
    static constexpr std::size_t kLastChunk = 4 * 1024 * 1024;

    void startChunk(std::size_t needed)
    {
        const std::size_t size = std::max(needed, m_nextSize);
        // Left uninitialised: pages that are never written cost no memory.
        m_chunks.emplace_back(new char[size]);
        m_used = 0;
        m_capacity = size;
        m_heldBytes += size;
        if (m_nextSize < kLastChunk)
            m_nextSize = std::min(m_nextSize * 2, kLastChunk);
    }

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_firstChunk = kFirstChunk;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
    std::size_t m_nextSize = kFirstChunk;
    std::size_t m_storedBytes = 0; // every string stored since the last clear() or compaction
    std::size_t m_deadBytes = 0;   // of those, the ones released
    std::size_t m_heldBytes = 0;
};

} // namespace sorvane
