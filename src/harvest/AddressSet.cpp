#include "harvest/AddressSet.h"

#include "harvest/AddressArena.h"
#include "harvest/PodArray.h"
#include "harvest/Recognizer.h"

#include <algorithm>
#include <cstring>

namespace sorvane {

namespace {

// One entry: a prefix key of the first ten ranks (6 bits each, 0 past the end) and a packed
// reference: length (16 bits, 0xFFFF when an 8-byte length precedes the bytes), offset in its
// chunk (26 bits), chunk (20 bits), ranked flag, removed flag.
struct Entry {
    std::uint64_t key;
    std::uint64_t ref;
};

constexpr int kKeyCharacters = 10;
constexpr std::uint64_t kLongLength = 0xFFFF;
constexpr int kOffsetShift = 16;
constexpr int kChunkShift = 42;
constexpr std::uint64_t kRankedBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kRemovedBit = std::uint64_t{1} << 63;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Lower-cases the ASCII capitals of eight bytes that are all below 0x80.
std::uint64_t foldAsciiWord(std::uint64_t w)
{
    const std::uint64_t atLeastA = w + 0x3F3F3F3F3F3F3F3FULL;
    const std::uint64_t aboveZ = w + 0x2525252525252525ULL;
    return w | (((atLeastA ^ aboveZ) & kHighBits) >> 2);
}

std::uint64_t foldWord(const char* p, std::size_t n)
{
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    if ((w & kHighBits) == 0)
        return foldAsciiWord(w);
    unsigned char bytes[8] = {};
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = AddressOrder::fold(static_cast<unsigned char>(p[i]));
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

// Hash of the case-folded bytes, so that entries equal without regard to case meet.
std::uint64_t foldedHash(const char* p, std::size_t n)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = n * kMultiplier;
    for (; n >= 8; p += 8, n -= 8) {
        h = (h ^ foldWord(p, 8)) * kMultiplier;
        h ^= h >> 29;
    }
    if (n > 0) {
        h = (h ^ foldWord(p, n)) * kMultiplier;
        h ^= h >> 29;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

bool foldedEqual(const char* a, const char* b, std::size_t n)
{
    // An empty view may have no data at all, which memcmp must not be given.
    if (n == 0 || std::memcmp(a, b, n) == 0)
        return true;
    const auto& fold = AddressOrder::foldTable();
    for (std::size_t i = 0; i < n; ++i) {
        if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

} // namespace

struct AddressSet::Impl {
    explicit Impl(const AddressOrder& o) : order(&o) {}

    const AddressOrder* order;
    AddressArena arena;
    PodArray<Entry> entries;
    std::size_t gap = 0;         // entries before this index were taken from the front
    std::size_t sortedCount = 0; // entries from gap up to this index are in order
    std::size_t removedCount = 0;
    PodArray<std::uint32_t> table; // entry index + 1, 0 for a free slot; empty when not built
    std::size_t filledSlots = 0;

    // --- entries ---

    static AddressArena::Place placeOf(const Entry& e)
    {
        return {static_cast<std::uint32_t>((e.ref >> kChunkShift) & 0xFFFFF),
                static_cast<std::uint32_t>((e.ref >> kOffsetShift) & 0x3FFFFFF)};
    }

    static std::uint64_t withPlace(std::uint64_t ref, AddressArena::Place place)
    {
        constexpr std::uint64_t kPlaceBits = ((std::uint64_t{1} << 46) - 1) << kOffsetShift;
        return (ref & ~kPlaceBits) | (std::uint64_t{place.offset} << kOffsetShift) |
               (std::uint64_t{place.chunk} << kChunkShift);
    }

    // The bytes before a long string that hold its length.
    static std::size_t lengthPrefix(const Entry& e)
    {
        return (e.ref & 0xFFFF) == kLongLength ? sizeof(std::uint64_t) : 0;
    }

    QByteArrayView view(const Entry& e) const
    {
        const std::uint64_t length = e.ref & 0xFFFF;
        const char* p = arena.at(placeOf(e));
        if (length != kLongLength)
            return QByteArrayView(p, static_cast<qsizetype>(length));
        std::uint64_t longLength = 0;
        std::memcpy(&longLength, p, sizeof longLength);
        return QByteArrayView(p + sizeof longLength, static_cast<qsizetype>(longLength));
    }

    // The bytes an entry takes in the arena, its length prefix included.
    std::size_t storedBytes(const Entry& e) const
    {
        const std::uint64_t length = e.ref & 0xFFFF;
        return length != kLongLength ? length : lengthPrefix(e) + static_cast<std::size_t>(view(e).size());
    }

    // The entry's string is no longer used.
    void release(const Entry& e) { arena.release(storedBytes(e)); }

    static bool removed(const Entry& e) { return (e.ref & kRemovedBit) != 0; }
    static bool ranked(const Entry& e) { return (e.ref & kRankedBit) != 0; }

    // The prefix key and the ranked flag of a string.
    void describe(QByteArrayView s, std::uint64_t* key, bool* isRanked) const
    {
        *isRanked = order->usesRankTable() && order->isRanked(s);
        std::uint64_t k = 0;
        if (*isRanked) {
            for (int i = 0; i < kKeyCharacters; ++i)
                k = (k << 6) | (i < s.size() ? order->rank(static_cast<unsigned char>(s[i])) : 0u);
        }
        *key = k;
    }

    Entry store(QByteArrayView s, std::uint64_t key, bool isRanked)
    {
        const auto size = static_cast<std::uint64_t>(s.size());
        AddressArena::Place place{};
        std::uint64_t lengthField = size;
        if (size < kLongLength) {
            place = arena.store(s.data(), s.size());
        } else {
            QByteArray bytes(sizeof size, Qt::Uninitialized);
            std::memcpy(bytes.data(), &size, sizeof size);
            bytes.append(s);
            place = arena.store(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            lengthField = kLongLength;
        }
        return Entry{key, withPlace(lengthField | (isRanked ? kRankedBit : 0), place)};
    }

    bool less(const Entry& a, const Entry& b) const
    {
        if (ranked(a) && ranked(b)) {
            if (a.key != b.key)
                return a.key < b.key;
            return tailLess(a, b);
        }
        return order->compare(view(a), view(b)) < 0;
    }

    // Two ranked entries with equal keys: the rest compared by rank, a prefix first.
    bool tailLess(const Entry& a, const Entry& b) const
    {
        const QByteArrayView va = view(a);
        const QByteArrayView vb = view(b);
        const qsizetype n = std::min(va.size(), vb.size());
        for (qsizetype i = kKeyCharacters; i < n; ++i) {
            const auto ra = order->rank(static_cast<unsigned char>(va[i]));
            const auto rb = order->rank(static_cast<unsigned char>(vb[i]));
            if (ra != rb)
                return ra < rb;
        }
        return va.size() < vb.size();
    }

    // Ranked entries first sorted by their keys, one character (6 bits) at a time, in place; runs
    // that share a key, and small buckets, are finished by comparison.
    void radixSort(Entry* first, Entry* last, int character)
    {
        const auto lessEntry = [this](const Entry& a, const Entry& b) { return less(a, b); };
        if (last - first < 64 || character == kKeyCharacters) {
            std::sort(first, last, lessEntry);
            return;
        }
        const int shift = (kKeyCharacters - 1 - character) * 6;
        const auto digit = [shift](const Entry& e) { return static_cast<std::size_t>((e.key >> shift) & 63); };
        std::size_t count[64] = {};
        for (Entry* e = first; e != last; ++e)
            ++count[digit(*e)];
        std::size_t end[64];
        std::size_t next[64];
        std::size_t total = 0;
        for (std::size_t b = 0; b < 64; ++b) {
            next[b] = total;
            total += count[b];
            end[b] = total;
        }
        for (std::size_t b = 0; b < 64; ++b) {
            while (next[b] < end[b]) {
                const std::size_t d = digit(first[next[b]]);
                if (d == b)
                    ++next[b];
                else
                    std::swap(first[next[b]], first[next[d]++]);
            }
        }
        std::size_t start = 0;
        for (std::size_t b = 0; b < 64; ++b) {
            if (count[b] > 1)
                radixSort(first + start, first + end[b], character + 1);
            start = end[b];
        }
    }

    void sortRange(Entry* first, Entry* last)
    {
        Entry* unranked = std::partition(first, last, [](const Entry& e) { return ranked(e); });
        radixSort(first, unranked, 0);
        if (unranked == last)
            return;
        const auto lessEntry = [this](const Entry& a, const Entry& b) { return less(a, b); };
        std::sort(unranked, last, lessEntry);
        mergeBack(first, static_cast<std::size_t>(unranked - first), static_cast<std::size_t>(last - first));
    }

    // Merges the sorted runs [0, middle) and [middle, size) of data, copying only the second.
    void mergeBack(Entry* data, std::size_t middle, std::size_t size)
    {
        if (middle == 0 || middle == size)
            return;
        PodArray<Entry> later;
        later.reserve(size - middle);
        for (std::size_t i = middle; i < size; ++i)
            later.push_back(data[i]);
        std::size_t out = size;
        std::size_t front = middle;
        std::size_t back = later.size();
        while (back > 0) {
            if (front > 0 && less(later[back - 1], data[front - 1]))
                data[--out] = data[--front];
            else
                data[--out] = later[--back];
        }
    }

    std::size_t size() const { return entries.size() - gap - removedCount; }

    // --- hash index over the case-folded bytes ---

    void dropIndex()
    {
        table.release();
        filledSlots = 0;
    }

    void buildIndex(std::size_t atLeast)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * atLeast + 2)
            capacity *= 2;
        table.release();
        table.resizeZeroed(capacity);
        filledSlots = 0;
        // The slots are computed a few entries ahead and fetched early, so that the random
        // writes into the table overlap instead of waiting one after another.
        constexpr std::size_t kAhead = 16;
        std::size_t ahead[kAhead];
        const std::size_t count = entries.size();
        const auto slotOf = [&](std::size_t i) {
            const QByteArrayView s = view(entries[i]);
            const std::size_t slot = foldedHash(s.data(), static_cast<std::size_t>(s.size())) & (capacity - 1);
            __builtin_prefetch(table.data() + slot, 1);
            return slot;
        };
        for (std::size_t i = gap; i < count + kAhead; ++i) {
            if (i >= gap + kAhead && !removed(entries[i - kAhead])) {
                std::size_t slot = ahead[i % kAhead];
                while (table[slot] != 0)
                    slot = (slot + 1) & (capacity - 1);
                table[slot] = static_cast<std::uint32_t>(i - kAhead + 1);
                ++filledSlots;
            }
            if (i < count)
                ahead[i % kAhead] = slotOf(i);
        }
    }

    void ensureIndex()
    {
        if (table.empty())
            buildIndex(size());
    }

    // The slot that holds the entry equal to s without regard to case, or the free slot where it
    // would go.
    std::size_t probe(QByteArrayView s, std::uint64_t hash, std::uint64_t key, bool isRanked) const
    {
        const std::size_t mask = table.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = table[slot];
            if (held == 0)
                return slot;
            const Entry& e = entries[held - 1];
            if (ranked(e) != isRanked || e.key != key)
                continue;
            const QByteArrayView other = view(e);
            if (other.size() == s.size() && foldedEqual(other.data(), s.data(), static_cast<std::size_t>(s.size())))
                return slot;
        }
    }

    static std::uint64_t hashOf(QByteArrayView s) { return foldedHash(s.data(), static_cast<std::size_t>(s.size())); }

    // The live entry equal to s without regard to case, or nullptr.
    Entry* find(QByteArrayView s)
    {
        if (size() == 0)
            return nullptr;
        ensureIndex();
        std::uint64_t key = 0;
        bool isRanked = false;
        describe(s, &key, &isRanked);
        const std::uint32_t held = table[probe(s, hashOf(s), key, isRanked)];
        if (held == 0 || removed(entries[held - 1]))
            return nullptr;
        return &entries[held - 1];
    }

    // Marks the live entry that equals s byte for byte as removed.
    void removeExactly(QByteArrayView s, std::uint64_t hash)
    {
        std::uint64_t key = 0;
        bool isRanked = false;
        describe(s, &key, &isRanked);
        const std::uint32_t held = table[probe(s, hash, key, isRanked)];
        if (held == 0 || removed(entries[held - 1]) || view(entries[held - 1]) != s)
            return;
        entries[held - 1].ref |= kRemovedBit;
        ++removedCount;
        release(entries[held - 1]);
    }

    // With wins, an entry already present that equals s takes s's bytes (equal entries differ at
    // most in letter case, so they have the same length, key and order).
    bool insert(QByteArrayView s, bool wins = false)
    {
        flush();
        ensureIndex();
        std::uint64_t key = 0;
        bool isRanked = false;
        describe(s, &key, &isRanked);
        return place(s, hashOf(s), key, isRanked, wins);
    }

    bool place(QByteArrayView s, std::uint64_t hash, std::uint64_t key, bool isRanked, bool wins)
    {
        const std::size_t slot = probe(s, hash, key, isRanked);
        const std::uint32_t held = table[slot];
        if (held != 0 && !removed(entries[held - 1])) {
            const Entry& e = entries[held - 1];
            if (wins && !s.isEmpty())
                std::memcpy(arena.at(placeOf(e)) + lengthPrefix(e), s.data(), static_cast<std::size_t>(s.size()));
            return false;
        }
        if (entries.size() >= 0xFFFFFFFEu)
            throw std::bad_alloc();
        entries.push_back(store(s, key, isRanked));
        table[slot] = static_cast<std::uint32_t>(entries.size());
        if (held == 0 && ++filledSlots * 2 > table.size())
            buildIndex(size());
        return true;
    }

    // --- insertions without a result, queued so that their table slots are fetched early ---

    struct Pending {
        std::uint64_t hash;
        std::uint64_t key;
        bool isRanked;
        bool wins;
        std::uint8_t length;
        char bytes[Recognizer::kMaxLength];
    };
    static constexpr std::size_t kQueueDepth = 16;
    Pending queue[kQueueDepth];
    std::size_t queueStart = 0;
    std::size_t queueSize = 0;

    void add(QByteArrayView s, bool wins = false)
    {
        if (s.size() > Recognizer::kMaxLength) {
            insert(s, wins);
            return;
        }
        ensureIndex();
        if (queueSize == kQueueDepth)
            placeOldest();
        Pending& p = queue[(queueStart + queueSize++) % kQueueDepth];
        describe(s, &p.key, &p.isRanked);
        p.hash = hashOf(s);
        p.wins = wins;
        p.length = static_cast<std::uint8_t>(s.size());
        if (!s.isEmpty())
            std::memcpy(p.bytes, s.data(), static_cast<std::size_t>(s.size()));
        __builtin_prefetch(table.data() + (p.hash & (table.size() - 1)));
    }

    void placeOldest()
    {
        const Pending& p = queue[queueStart];
        queueStart = (queueStart + 1) % kQueueDepth;
        --queueSize;
        place(QByteArrayView(p.bytes, p.length), p.hash, p.key, p.isRanked, p.wins);
    }

    void flush()
    {
        while (queueSize > 0)
            placeOldest();
    }

    // Adds every live entry of other, queued like add(); with wins they take the place of their
    // equals here.
    void addAll(const Impl& other, bool wins)
    {
        for (std::size_t i = other.gap; i < other.entries.size(); ++i) {
            const Entry& e = other.entries[i];
            if (!removed(e))
                add(other.view(e), wins);
        }
        flush();
    }

    // --- order ---

    void dropRemovedEntries()
    {
        std::size_t keptSorted = 0;
        std::size_t kept = 0;
        for (std::size_t i = gap; i < entries.size(); ++i) {
            if (removed(entries[i]))
                continue;
            if (i < sortedCount)
                ++keptSorted;
            entries[kept++] = entries[i];
        }
        entries.truncate(kept);
        gap = 0;
        sortedCount = keptSorted;
        removedCount = 0;
        dropIndex();
    }

    // Sorts the entries added since the last time and merges them into the sorted part.
    void settle()
    {
        if (removedCount > 0)
            dropRemovedEntries();
        if (sortedCount == entries.size())
            return;
        sortRange(entries.begin() + sortedCount, entries.end());
        mergeBack(entries.data() + gap, sortedCount - gap, entries.size() - gap);
        sortedCount = entries.size();
        dropIndex();
    }

    // --- storage ---

    // The strings of the entries, as compaction moves them.
    struct LiveStrings {
        Impl& set;
        AddressArena::Place place(std::size_t i) const { return placeOf(set.entries[i]); }
        std::size_t size(std::size_t i) const { return set.storedBytes(set.entries[i]); }
        void moved(std::size_t i, AddressArena::Place place)
        {
            set.entries[i].ref = withPlace(set.entries[i].ref, place);
        }
    };

    // Once removed entries hold more than half of the string storage, the live strings move into
    // fresh chunks and the entry array gives back the room it no longer needs.
    void reclaim()
    {
        if (arena.wantsCompaction()) {
            dropRemovedEntries();
            LiveStrings live{*this};
            arena.compact(entries.size(), live);
        }
        if (entries.capacity() > 4 * entries.size() + 64)
            entries.shrinkToFit();
    }

    std::size_t bytesHeld() const
    {
        return sizeof(Impl) + arena.heldBytes() + entries.capacity() * sizeof(Entry) +
               table.capacity() * sizeof(std::uint32_t);
    }

    void clear()
    {
        queueSize = 0;
        arena.clear();
        entries.release();
        dropIndex();
        gap = 0;
        sortedCount = 0;
        removedCount = 0;
    }
};

AddressSet::AddressSet(const AddressOrder& order) : d(std::make_unique<Impl>(order)) {}
AddressSet::~AddressSet() = default;
// A moved-from set stays usable: empty, with the same order.
AddressSet::AddressSet(AddressSet&& other) noexcept : d(std::move(other.d))
{
    other.d = std::make_unique<Impl>(*d->order);
    other.d->arena.setFirstChunk(d->arena.firstChunk());
}

AddressSet& AddressSet::operator=(AddressSet&& other) noexcept
{
    std::swap(d, other.d);
    other.clear();
    return *this;
}

bool AddressSet::insert(QByteArrayView address)
{
    return d->insert(address);
}

void AddressSet::add(QByteArrayView address)
{
    d->add(address);
}

qsizetype AddressSet::size() const
{
    d->flush();
    return static_cast<qsizetype>(d->size());
}

QByteArrayView AddressSet::at(qsizetype i) const
{
    d->flush();
    d->settle();
    return d->view(d->entries[d->gap + static_cast<std::size_t>(i)]);
}

bool AddressSet::contains(QByteArrayView address) const
{
    d->flush();
    return d->find(address) != nullptr;
}

void AddressSet::clear()
{
    d->clear();
}

void AddressSet::merge(const AddressSet& other)
{
    d->flush();
    other.d->flush();
    d->addAll(*other.d, false);
}

void AddressSet::merge(AddressSet&& other)
{
    d->flush();
    other.d->flush();
    // A small set merged into a large one (a short list taking a file's addresses) takes over the
    // large one's storage and adds its own entries there, where they win over their equals: no
    // second copy of the large one is ever made.
    if (d->order == other.d->order && d->size() <= other.d->size()) {
        std::swap(d, other.d);
        d->arena.setFirstChunk(other.d->arena.firstChunk());
        d->addAll(*other.d, true);
    } else {
        d->addAll(*other.d, false);
    }
    other.clear();
}

void AddressSet::removeExact(const AddressSet& removals)
{
    d->flush();
    removals.d->flush();
    if (d->size() == 0)
        return;
    d->ensureIndex();
    // Each lookup touches three places that are rarely in the cache: its index slot, the entry
    // the slot names and that entry's bytes. They are fetched in a pipeline, one stage a few
    // removals ahead of the next, so that the lookup itself finds them all loaded.
    constexpr std::size_t kStage = 8;
    constexpr std::size_t kRing = 4 * kStage;
    std::uint64_t hashes[kRing];
    const Entry* list = removals.d->entries.data() + removals.d->gap;
    const std::size_t count = removals.d->entries.size() - removals.d->gap;
    const std::size_t mask = d->table.size() - 1;
    const auto heldEntry = [&](std::size_t j) -> const Entry* {
        const std::uint32_t held = d->table[hashes[j % kRing] & mask];
        return held == 0 ? nullptr : &d->entries[held - 1];
    };
    for (std::size_t i = 0; i < count + 3 * kStage; ++i) {
        if (i >= 3 * kStage) {
            const std::size_t j = i - 3 * kStage;
            if (!Impl::removed(list[j]))
                d->removeExactly(removals.d->view(list[j]), hashes[j % kRing]);
        }
        if (i >= 2 * kStage && i - 2 * kStage < count) {
            if (const Entry* e = heldEntry(i - 2 * kStage))
                __builtin_prefetch(d->view(*e).data());
        }
        if (i >= kStage && i - kStage < count) {
            if (const Entry* e = heldEntry(i - kStage))
                __builtin_prefetch(e);
        }
        if (i < count) {
            hashes[i % kRing] = Impl::hashOf(removals.d->view(list[i]));
            __builtin_prefetch(d->table.data() + (hashes[i % kRing] & mask));
        }
    }
    d->reclaim();
}

QByteArrayList AddressSet::front(qsizetype n) const
{
    d->flush();
    d->settle();
    const auto count = static_cast<std::size_t>(std::clamp<qsizetype>(n, 0, size()));
    QByteArrayList list;
    list.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        list.append(d->view(d->entries[d->gap + i]).toByteArray());
    return list;
}

void AddressSet::removeFront(qsizetype n)
{
    d->flush();
    d->settle();
    const auto count = static_cast<std::size_t>(std::clamp<qsizetype>(n, 0, size()));
    for (std::size_t i = d->gap; i < d->gap + count; ++i)
        d->release(d->entries[i]);
    // The entries stay in place until they are half the array, so that moving many blocks out of
    // a long list one after another does not shift the rest each time.
    d->gap += count;
    if (d->gap * 2 > d->entries.size()) {
        d->entries.eraseFront(d->gap);
        d->sortedCount -= d->gap;
        d->gap = 0;
    }
    d->dropIndex();
    d->reclaim();
}

QByteArrayList AddressSet::toList() const
{
    return front(size());
}

const AddressOrder& AddressSet::order() const
{
    return *d->order;
}

std::size_t AddressSet::bytesHeld() const
{
    return d->bytesHeld();
}

void AddressSet::tuneStorage(std::size_t firstChunkBytes)
{
    d->arena.setFirstChunk(firstChunkBytes);
}

} // namespace sorvane
