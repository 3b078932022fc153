// The address set against a plain model. The input is a program of operations on two sets, a and b
// (insertions, bulk insertions, merges both ways by copy and by move, exact removals, blocks from
// the front, reads by position, clearing, moving), each also applied to a model of that set: a
// vector kept sorted in AddressOrder with no two entries equal regardless of letter case. After
// every operation both sets are compared with their models completely: size, and every entry
// byte for byte (read through a copy, so the set keeps the state the operation left). Reads by
// position (at, front, toList) compare the set's own order. The input's last two bytes pick the
// order's locale (C, en_US, da_DK) and the size of the first storage chunk; small chunks make
// compaction of removed strings happen every few operations.
#include "harvest/AddressOrder.h"
#include "harvest/AddressSet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace sorvane;

namespace {

constexpr std::size_t kMaxEntries = 256;

[[noreturn]] void fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "fuzz_addressset: %s %s\n", what, detail.toHex(' ').constData());
    std::abort();
}

// The set as plainly as it can be written: a sorted vector, and beside it the entries' case-folded
// bytes for the question whether an equal entry is present.
class Model {
public:
    explicit Model(const AddressOrder& order) : m_order(&order) {}

    bool insert(const QByteArray& s)
    {
        if (contains(s))
            return false;
        const auto at =
            std::lower_bound(m_items.begin(), m_items.end(), s,
                             [this](const QByteArray& a, const QByteArray& b) { return m_order->less(a, b); });
        m_items.insert(at, s);
        m_folded.insert(folded(s));
        return true;
    }
    bool contains(const QByteArray& s) const { return m_folded.contains(folded(s)); }
    void merge(const Model& other)
    {
        for (const QByteArray& s : other.m_items)
            insert(s);
    }
    void removeExact(const Model& removals)
    {
        const QSet<QByteArray> exact(removals.m_items.begin(), removals.m_items.end());
        keepOnly([&](const QByteArray& x) { return !exact.contains(x); });
    }
    void removeFront(std::size_t n)
    {
        std::size_t i = 0;
        keepOnly([&](const QByteArray&) { return i++ >= n; });
    }
    QByteArrayList front(std::size_t n) const
    {
        return QByteArrayList(m_items.begin(), m_items.begin() + std::min(n, m_items.size()));
    }
    void clear()
    {
        keepOnly([](const QByteArray&) { return false; });
    }
    std::size_t size() const { return m_items.size(); }
    const QByteArray& at(std::size_t i) const { return m_items[i]; }

private:
    static QByteArray folded(QByteArray s)
    {
        for (char& c : s)
            c = static_cast<char>(AddressOrder::fold(static_cast<unsigned char>(c)));
        return s;
    }
    template <typename Keep> void keepOnly(Keep keep)
    {
        std::erase_if(m_items, [&](const QByteArray& x) { return !keep(x); });
        m_folded.clear();
        for (const QByteArray& x : m_items)
            m_folded.insert(folded(x));
    }

    const AddressOrder* m_order;
    std::vector<QByteArray> m_items;
    QSet<QByteArray> m_folded;
};

struct Subject {
    AddressSet set;
    Model model;
};

const AddressOrder& orderFor(std::uint8_t choice)
{
    // Built once each: building one checks its rank table against the collator.
    static const std::array<const char*, 3> kLocales{"C", "en_US", "da_DK"};
    static std::array<std::unique_ptr<AddressOrder>, 3> orders;
    const std::size_t i = choice % kLocales.size();
    if (!orders[i])
        orders[i] = std::make_unique<AddressOrder>(QLocale(QString::fromLatin1(kLocales[i])));
    return *orders[i];
}

// Size and every entry, read through a copy so that the set's own state (order settled or not,
// index built or not, removed entries still in place) stays as the operation left it.
void checkContents(const Subject& s, const AddressOrder& order)
{
    if (static_cast<std::size_t>(s.set.size()) != s.model.size())
        fail("size differs");
    AddressSet copy(order);
    copy.tuneStorage(256); // small, as many copies are made
    copy.merge(s.set);
    if (static_cast<std::size_t>(copy.size()) != s.model.size())
        fail("copy size differs");
    for (std::size_t i = 0; i < s.model.size(); ++i) {
        if (copy.at(static_cast<qsizetype>(i)) != s.model.at(i))
            fail("entry differs", s.model.at(i));
    }
}

// The set's own order, read by position.
void checkOrder(const Subject& s)
{
    const QByteArrayList list = s.set.toList();
    if (static_cast<std::size_t>(list.size()) != s.model.size())
        fail("list size differs");
    for (std::size_t i = 0; i < s.model.size(); ++i) {
        if (list[static_cast<qsizetype>(i)] != s.model.at(i) || s.set.at(static_cast<qsizetype>(i)) != s.model.at(i))
            fail("order differs", s.model.at(i));
    }
}

unsigned char toggleCase(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

// Strings: new ones over a small alphabet (address characters, both cases, Latin-1 letters and a
// few others), earlier ones again, and earlier ones with some letters in the other case.
class Strings {
public:
    QByteArray next(FuzzedDataProvider& in)
    {
        const auto kind = in.ConsumeIntegralInRange<int>(0, 9);
        QByteArray s;
        if (kind < 4 && !m_seen.empty()) {
            s = m_seen[in.ConsumeIntegralInRange<std::size_t>(0, m_seen.size() - 1)];
            if (kind < 2) {
                const auto mask = in.ConsumeIntegral<std::uint32_t>();
                for (qsizetype i = 0; i < s.size() && i < 32; ++i) {
                    if (mask & (1u << i))
                        s[i] = static_cast<char>(toggleCase(static_cast<unsigned char>(s[i])));
                }
            }
            return s;
        }
        if (kind == 9 && in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            // Longer than any token, once per input longer than the short length field holds (they
            // are slow to compare).
            const bool huge = m_hugeLeft > 0 && in.ConsumeBool();
            m_hugeLeft -= huge ? 1 : 0;
            const int length =
                huge ? 0xFFFF + in.ConsumeIntegralInRange<int>(-2, 40) : 255 + in.ConsumeIntegralInRange<int>(0, 40);
            s = QByteArray(length, 'q');
            s[in.ConsumeIntegralInRange<int>(0, length - 1)] = 'Q';
            s.append(in.ConsumeBytesAsString(4).c_str());
        } else {
            static constexpr char kAlphabet[] = "aAbBzZ09.-_@\xc0\xe0\xc9\xe9\xd7\xf7\xff\xde\xfe x";
            const auto length = in.ConsumeIntegralInRange<int>(0, 24);
            for (int i = 0; i < length; ++i)
                s += kAlphabet[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kAlphabet - 2)];
        }
        remember(s);
        return s;
    }

    // count distinct new strings from one seed.
    QByteArrayList bulk(std::size_t count)
    {
        QByteArrayList list;
        for (std::size_t i = 0; i < count; ++i) {
            QByteArray s = "bulk" + QByteArray::number(m_counter++, 36) + "@example.org";
            if (i % 7 == 3)
                s[0] = 'B';
            list.append(s);
        }
        remember(list.value(0));
        return list;
    }

private:
    void remember(const QByteArray& s)
    {
        if (m_seen.size() < 64)
            m_seen.push_back(s);
        else
            m_seen[m_counter++ % 64] = s;
    }

    std::vector<QByteArray> m_seen;
    std::size_t m_counter = 0;
    int m_hugeLeft = 1;
};

enum class Op {
    Insert,
    Add,
    Bulk,
    Contains,
    At,
    Front,
    RemoveFront,
    RemoveExact,
    MergeCopy,
    MergeMove,
    MergeSelf,
    Clear,
    MoveAssign,
    MoveConstruct,
    CheckOrder,
    kMaxValue = CheckOrder
};

void run(FuzzedDataProvider& in, const AddressOrder& order, std::size_t firstChunk)
{
    std::array<Subject, 2> s{Subject{AddressSet(order), Model(order)}, Subject{AddressSet(order), Model(order)}};
    for (Subject& subject : s)
        subject.set.tuneStorage(firstChunk);
    Strings strings;
    while (in.remaining_bytes() > 0) {
        const auto op = in.ConsumeEnum<Op>();
        const bool second = in.ConsumeBool();
        Subject& x = s[second ? 1 : 0];
        Subject& y = s[second ? 0 : 1];
        switch (op) {
        case Op::Insert: {
            const QByteArray a = strings.next(in);
            if (x.set.insert(a) != x.model.insert(a))
                fail("insert result differs", a);
            break;
        }
        case Op::Add: {
            const QByteArray a = strings.next(in);
            x.set.add(a);
            x.model.insert(a);
            break;
        }
        case Op::Bulk: {
            const auto count = in.ConsumeIntegralInRange<std::size_t>(1, 64);
            if (x.model.size() + count > kMaxEntries)
                break;
            for (const QByteArray& a : strings.bulk(count)) {
                x.set.add(a);
                x.model.insert(a);
            }
            break;
        }
        case Op::Contains: {
            const QByteArray a = strings.next(in);
            if (x.set.contains(a) != x.model.contains(a))
                fail("contains differs", a);
            break;
        }
        case Op::At:
            if (x.model.size() > 0) {
                const auto i = in.ConsumeIntegralInRange<std::size_t>(0, x.model.size() - 1);
                if (x.set.at(static_cast<qsizetype>(i)) != x.model.at(i))
                    fail("at differs", x.model.at(i));
            }
            break;
        case Op::Front: {
            const auto n = in.ConsumeIntegralInRange<std::size_t>(0, x.model.size() + 2);
            if (x.set.front(static_cast<qsizetype>(n)) != x.model.front(n))
                fail("front differs");
            break;
        }
        case Op::RemoveFront: {
            const auto n = in.ConsumeIntegralInRange<std::size_t>(0, x.model.size() + 2);
            x.set.removeFront(static_cast<qsizetype>(n));
            x.model.removeFront(n);
            break;
        }
        case Op::RemoveExact:
            x.set.removeExact(y.set);
            x.model.removeExact(y.model);
            break;
        case Op::MergeCopy:
            if (x.model.size() + y.model.size() > kMaxEntries)
                break;
            x.set.merge(y.set);
            x.model.merge(y.model);
            break;
        case Op::MergeMove:
            if (x.model.size() + y.model.size() > kMaxEntries)
                break;
            x.set.merge(std::move(y.set));
            x.model.merge(y.model);
            y.model.clear();
            break;
        case Op::MergeSelf:
            x.set.merge(x.set);
            break;
        case Op::Clear:
            x.set.clear();
            x.model.clear();
            break;
        case Op::MoveAssign:
            x.set = std::move(y.set);
            x.model = y.model;
            y.model.clear();
            break;
        case Op::MoveConstruct: {
            AddressSet moved(std::move(x.set));
            if (!x.set.isEmpty() || x.set.contains("a"))
                fail("moved-from set not empty");
            x.set = std::move(moved);
            break;
        }
        case Op::CheckOrder:
            checkOrder(x);
            break;
        }
        for (const Subject& subject : s)
            checkContents(subject, order);
    }
    for (const Subject& subject : s)
        checkOrder(subject);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array<std::size_t, 5> kFirstChunks{1, 7, 64, 1024, 64 * 1024};
    FuzzedDataProvider in(data, size);
    const AddressOrder& order = orderFor(in.ConsumeIntegral<std::uint8_t>());
    const std::size_t firstChunk = kFirstChunks[in.ConsumeIntegralInRange<std::size_t>(0, kFirstChunks.size() - 1)];
    run(in, order, firstChunk);
    return 0;
}
