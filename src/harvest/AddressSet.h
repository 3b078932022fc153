#pragma once

#include "harvest/AddressOrder.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <cstddef>
#include <memory>

namespace sorvane {

// A sorted set of 8-bit addresses in AddressOrder. An insertion equal to an entry already
// present (AddressOrder::equal) is ignored and the entry already present stays.
//
// Built for millions of entries: strings live in an arena of large chunks, entries are 16 bytes,
// duplicates are caught by a hash index over the case-folded bytes, and the order is settled
// lazily: new entries are appended unsorted and sorted once when the set is read by position (at,
// front, removeFront, toList). Settling frees the hash index; the next insertion or lookup builds
// it again. size() never forces the order.
//
// Memory follows the entries present, not every entry ever inserted: once removed entries
// (removeExact, removeFront) hold more than half of the string storage, the live strings are
// copied into fresh chunks and the old ones freed.
class AddressSet {
public:
    explicit AddressSet(const AddressOrder& order);
    ~AddressSet();
    AddressSet(const AddressSet&) = delete;
    AddressSet& operator=(const AddressSet&) = delete;
    AddressSet(AddressSet&&) noexcept;
    AddressSet& operator=(AddressSet&&) noexcept;

    // False when an equal entry was already present.
    bool insert(QByteArrayView address);
    // The same without telling whether the address was new: insertions are queued briefly so
    // that long runs of them (a file's addresses) overlap their memory accesses.
    void add(QByteArrayView address);
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The i-th entry in sorted order; valid until the set is next changed.
    QByteArrayView at(qsizetype i) const;
    bool contains(QByteArrayView address) const;
    void clear();

    // Inserts every entry of other (entries already present, regardless of letter case, are
    // skipped). Cost grows with other's size, not with this set's.
    void merge(const AddressSet& other);
    // The same, leaving other empty; when this set is not larger than other it takes over other's
    // storage and adds its own entries to it, so that other is never copied.
    void merge(AddressSet&& other);
    // processremoves: deletes every entry that is byte for byte equal (letter case included)
    // to an entry of removals.
    void removeExact(const AddressSet& removals);
    // The first n entries in order (n clamped to size()).
    QByteArrayList front(qsizetype n) const;
    // Removes the first n entries in one batch.
    void removeFront(qsizetype n);

    QByteArrayList toList() const;
    const AddressOrder& order() const;

    // The memory the set holds: string storage, entry array and hash index.
    std::size_t bytesHeld() const;
    // The size of the first storage chunk, which is also the least amount of removed strings worth
    // reclaiming (64 KiB unless set). Tests set a few bytes, so that chunk boundaries and
    // reclaiming come with a handful of entries. The setting stays with the set through merges.
    void tuneStorage(std::size_t firstChunkBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace sorvane
