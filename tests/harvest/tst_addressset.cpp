/*
 * Checks AddressSet, a set of byte strings ordered by AddressOrder in which strings differing only
 * in case count as one, and the spelling inserted first is kept. Single cases cover insert,
 * contains, merging from a copy or a moved set, exact removal, front and removeFront, and very
 * long and empty strings. A random run of 400 steps holds every operation against ReferenceSet, a
 * plain list sorted when read. A round-based load checks that bytesHeld stays within
 * memoryAllowance as entries come and go.
 */
#include "RunFixtures.h"

#include "harvest/AddressSet.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace sorvane;
using sorvane::test::contents;
using sorvane::test::memoryAllowance;
using sorvane::test::numberedAddress;

namespace {

// The set as plainly as it can be written: a list kept in insertion order, sorted when read.
class ReferenceSet {
public:
    // Holds only a reference to the order, which must outlive the model.
    explicit ReferenceSet(const AddressOrder& order) : m_order(order) {}

    bool insert(const QByteArray& s)
    {
        // A linear search with AddressOrder::equal, so a case-only twin is refused and the first
        // spelling stays. Returns true only when the string was added, the same answer
        // AddressSet::insert gives.
        const bool present =
            std::any_of(m_items.begin(), m_items.end(), [&](const QByteArray& x) { return AddressOrder::equal(x, s); });
        if (!present)
            m_items.append(s);
        return !present;
    }
    void removeExact(const QByteArrayList& removals)
    {
        // Matches byte for byte, so a removal spelled in another case leaves the entry in place.
        m_items.removeIf([&](const QByteArray& x) { return removals.contains(x); });
    }
    QByteArrayList sorted() const
    {
        QByteArrayList list = m_items;
        // Sorts a copy with less. Entries that are equal under the order are never both held, so
        // the result is fully determined.
        std::sort(list.begin(), list.end(),
                  [this](const QByteArray& a, const QByteArray& b) { return m_order.less(a, b); });
        return list;
    }
    void removeFront(qsizetype n)
    {
        // Removes the exact strings that are first in sorted order. An n past the size removes
        // everything.
        const QByteArrayList front = sorted().mid(0, n);
        m_items.removeIf([&](const QByteArray& x) { return front.contains(x); });
    }
    qsizetype size() const { return m_items.size(); }

private:
    const AddressOrder& m_order;
    QByteArrayList m_items;
};

// Short strings over few characters, so that case-only twins and exact repeats are common; a few
// hold characters outside the address set and take the collator's path.
QByteArray randomItem(QRandomGenerator& random)
{
    // Letters in both cases, ".", "-", "@", "_" and "9", in strings of 1 to 5 bytes.
    static const QByteArrayView alphabet = "aAbBcC.-@_9";
    QByteArray s;
    const int length = 1 + random.bounded(5);
    for (int i = 0; i < length; ++i)
        s += alphabet[random.bounded(int(alphabet.size()))];
    // One time in 20 a blank or a non-ASCII byte is added, and one time in 20 the first byte is
    // replaced by a non-ASCII upper-case letter.
    if (random.bounded(20) == 0)
        s += random.bounded(2) ? " x" : "\xe9";
    if (random.bounded(20) == 0)
        s[0] = '\xc9';
    return s;
}

} // namespace

class TestAddressSet : public QObject {
    Q_OBJECT

private slots:
    void firstInsertedStays_data();
    void firstInsertedStays();
    void differencesOtherThanCaseStayTwo();
    void orderFollowsLocale_data();
    void orderFollowsLocale();
    void removeExactKeepsOtherCase();
    void frontAndRemoveFront();
    void mergeIntoEmptyTakesOver();
    void matchesReferenceModel_data();
    void matchesReferenceModel();
    void longStrings();
    void emptyString();
    void memoryFollowsLiveEntries_data();
    void memoryFollowsLiveEntries();
};

void TestAddressSet::firstInsertedStays_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("merged from a copy") << false;
    // The smaller set takes over the larger one's storage: its own entries must still win.
    QTest::newRow("merged from a moved set") << true;
}

void TestAddressSet::firstInsertedStays()
{
    QFETCH(bool, moved);
    const AddressOrder order(QLocale::c());
    AddressSet set(order);
    QVERIFY(set.insert("Jane@Mail.org"));
    QVERIFY(!set.insert("jane@mail.org"));
    QVERIFY(!set.insert("JANE@MAIL.ORG"));
    QCOMPARE(set.size(), 1);
    QCOMPARE(set.at(0), QByteArrayView("Jane@Mail.org"));
    QVERIFY(set.contains("jAnE@mAiL.oRg"));

    AddressSet master(order);
    master.insert("Joe@Mail.org");
    AddressSet batch(order);
    batch.insert("joe@mail.org");
    batch.insert("ann@mail.org");
    if (moved)
        master.merge(std::move(batch));
    else
        master.merge(batch);
    QCOMPARE(contents(master), (QByteArrayList{"ann@mail.org", "Joe@Mail.org"}));
    QVERIFY(master.contains("JOE@MAIL.ORG"));
    AddressSet removals(order);
    removals.insert("joe@mail.org");
    // The removal differs in case from the held spelling, so nothing is removed and the size stays
    // 2.
    master.removeExact(removals);
    QCOMPARE(master.size(), 2);
}

void TestAddressSet::differencesOtherThanCaseStayTwo()
{
    const AddressOrder order(QLocale(QStringLiteral("en_US")));
    AddressSet set(order);
    // The collator may call these equal (hyphens and blanks weigh little); they are two entries.
    QVERIFY(set.insert("jane-doe@mail.org"));
    QVERIFY(set.insert("janedoe@mail.org"));
    QVERIFY(set.insert("jane doe@mail.org"));
    QVERIFY(set.insert("j\xe9r\xf4me@mail.org"));
    QVERIFY(set.insert("jerome@mail.org"));
    // The accented strings differing only in case are one entry, which makes 5 entries rather than
    // 6.
    QVERIFY(!set.insert("J\xc9R\xd4ME@MAIL.ORG"));
    QCOMPARE(set.size(), 5);
}

void TestAddressSet::orderFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US"));
}

void TestAddressSet::orderFollowsLocale()
{
    QFETCH(QLocale, locale);
    const AddressOrder order(locale);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QRandomGenerator random(17);
    AddressSet set(order);
    // 2000 inserts of two random items joined to "@mail.org". More than 1000 distinct entries are
    // expected, so the ordering checks cover many pairs.
    for (int i = 0; i < 2000; ++i)
        set.insert(randomItem(random) + randomItem(random) + "@mail.org");
    const QByteArrayList list = contents(set);
    QVERIFY(list.size() > 1000);
    for (int i = 1; i < list.size(); ++i) {
        QVERIFY(order.less(list[i - 1], list[i]));
        QVERIFY(collator.compare(QString::fromLatin1(list[i - 1]), QString::fromLatin1(list[i])) <= 0);
    }
}

void TestAddressSet::removeExactKeepsOtherCase()
{
    const AddressOrder order(QLocale::c());
    AddressSet master(order);
    master.insert("Jane@Mail.org");
    master.insert("joe@mail.org");
    master.insert("ann@mail.org");
    AddressSet removals(order);
    removals.insert("jane@mail.org");
    removals.insert("joe@mail.org");
    removals.insert("nobody@mail.org");
    master.removeExact(removals);
    QCOMPARE(contents(master), (QByteArrayList{"ann@mail.org", "Jane@Mail.org"}));
    // A removed address can come back.
    QVERIFY(master.insert("JOE@mail.org"));
    QCOMPARE(contents(master), (QByteArrayList{"ann@mail.org", "Jane@Mail.org", "JOE@mail.org"}));
}

void TestAddressSet::frontAndRemoveFront()
{
    const AddressOrder order(QLocale::c());
    AddressSet set(order);
    for (const char* s : {"d@x.org", "b@x.org", "e@x.org", "a@x.org", "c@x.org"})
        set.insert(s);
    // front returns the smallest n entries without removing them; asking for 9 from 5 gives all 5.
    QCOMPARE(set.front(2), (QByteArrayList{"a@x.org", "b@x.org"}));
    QCOMPARE(set.front(9).size(), 5);
    set.removeFront(2);
    QCOMPARE(contents(set), (QByteArrayList{"c@x.org", "d@x.org", "e@x.org"}));
    set.insert("b@x.org");
    set.insert("f@x.org");
    QCOMPARE(set.front(1), QByteArrayList{"b@x.org"});
    // Removing more than the size empties the set.
    set.removeFront(10);
    QVERIFY(set.isEmpty());
}

void TestAddressSet::mergeIntoEmptyTakesOver()
{
    const AddressOrder order(QLocale::c());
    AddressSet master(order);
    AddressSet batch(order);
    batch.insert("b@x.org");
    batch.insert("a@x.org");
    master.merge(std::move(batch));
    // The moved-from batch must be left empty but usable: it takes a new insert and a second
    // moving merge.
    QVERIFY(batch.isEmpty());
    QVERIFY(batch.insert("c@x.org"));
    master.merge(std::move(batch));
    QCOMPARE(contents(master), (QByteArrayList{"a@x.org", "b@x.org", "c@x.org"}));
}

void TestAddressSet::matchesReferenceModel_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("firstChunk"); // 0: as the program runs it
    QTest::newRow("C") << QLocale::c() << 1u << 0;
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << 2u << 0;
    QTest::newRow("da_DK, collator only") << QLocale(QStringLiteral("da_DK")) << 3u << 0;
    // Storage of a few bytes: many chunks, and removals reclaimed again and again.
    QTest::newRow("C, small storage") << QLocale::c() << 4u << 16;
    QTest::newRow("da_DK, small storage") << QLocale(QStringLiteral("da_DK")) << 5u << 1;
}

// Random inserts, merges, removals and front moves on the set and on the plain model.
void TestAddressSet::matchesReferenceModel()
{
    QFETCH(QLocale, locale);
    QFETCH(quint32, seed);
    QFETCH(int, firstChunk);
    const AddressOrder order(locale);
    QRandomGenerator random(seed);
    AddressSet master(order);
    // Sets the first storage chunk to the row's few bytes, on the master here and on every batch
    // below.
    if (firstChunk > 0)
        master.tuneStorage(static_cast<std::size_t>(firstChunk));
    ReferenceSet model(order);
    for (int step = 0; step < 400; ++step) {
        AddressSet batch(order);
        if (firstChunk > 0)
            batch.tuneStorage(static_cast<std::size_t>(firstChunk));
        QByteArrayList batchItems;
        const int count = random.bounded(30);
        for (int i = 0; i < count; ++i) {
            const QByteArray item = randomItem(random);
            // Only strings the batch accepted are listed, in insertion order, so the model
            // receives the same first spellings the batch holds.
            if (batch.insert(item))
                batchItems.append(item);
        }
        // Picks one of five operations: inserts one by one with their answers compared, merge from
        // a copy, merge from a moved batch, exact removal, or front and removeFront with n from 0
        // to 7.
        switch (random.bounded(5)) {
        case 0:
            for (const QByteArray& item : batchItems)
                QCOMPARE(master.insert(item), model.insert(item));
            break;
        case 1:
            master.merge(batch);
            for (const QByteArray& item : batchItems)
                model.insert(item);
            break;
        case 2:
            master.merge(std::move(batch));
            for (const QByteArray& item : batchItems)
                model.insert(item);
            break;
        case 3:
            master.removeExact(batch);
            model.removeExact(batchItems);
            break;
        default: {
            const qsizetype n = random.bounded(8);
            QCOMPARE(master.front(n), model.sorted().mid(0, n));
            master.removeFront(n);
            model.removeFront(n);
        }
        }
        QCOMPARE(master.size(), model.size());
        // The size is checked every step, the full contents every seventh step, and the whole list
        // once more at the end.
        if (step % 7 == 0)
            QCOMPARE(contents(master), model.sorted());
    }
    QCOMPARE(master.toList(), model.sorted());
}

void TestAddressSet::longStrings()
{
    const AddressOrder order(QLocale::c());
    AddressSet set(order);
    const QByteArray huge = QByteArray(70000, 'x') + "@mail.org";
    QVERIFY(set.insert(huge));
    QVERIFY(set.insert("a@mail.org"));
    QVERIFY(!set.insert(huge.toUpper()));
    QCOMPARE(set.at(1), QByteArrayView(huge));
    // None of the 100000 numeric addresses equals the two already present, so the size is 100002.
    for (int i = 0; i < 100000; ++i)
        set.insert(QByteArray::number(i) + "@mail.org");
    QCOMPARE(set.size(), 100002);
    QVERIFY(set.contains(huge));
    QVERIFY(set.contains("99999@mail.org"));
}

// Never harvested, but a set takes any string; an empty view may have no data pointer at all.
void TestAddressSet::emptyString()
{
    const AddressOrder order(QLocale::c());
    AddressSet set(order);
    // A null view and an empty QByteArray are the same string, so the second insert is refused;
    // the empty string sorts first.
    QVERIFY(set.insert(QByteArrayView()));
    QVERIFY(!set.insert(QByteArray("")));
    QVERIFY(set.insert("a@mail.org"));
    QVERIFY(set.contains(QByteArrayView()));
    QCOMPARE(contents(set), (QByteArrayList{"", "a@mail.org"}));
    AddressSet removals(order);
    removals.insert(QByteArrayView());
    set.removeExact(removals);
    QCOMPARE(contents(set), QByteArrayList{"a@mail.org"});
}

void TestAddressSet::memoryFollowsLiveEntries_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("blocks from the front") << "front";
    QTest::newRow("exact removals") << "exact";
    QTest::newRow("merged copies, blocks from the front") << "merge";
    QTest::newRow("merged moved sets, blocks from the front") << "move";
}

// Round after round, many new addresses come in and most go out again, as in a run of many files
// with a list maximum: the memory held must follow the entries left, not all that came in.
void TestAddressSet::memoryFollowsLiveEntries()
{
    QFETCH(QString, way);
    const AddressOrder order(QLocale::c());
    AddressSet master(order);
    constexpr int kRounds = 8;
    constexpr int kPerRound = 10000;
    constexpr qsizetype kKept = 500;
    qsizetype expected = 0;
    for (int round = 0; round < kRounds; ++round) {
        AddressSet batch(order);
        // The merge and move ways fill a fresh batch each round and then merge it; the other ways
        // add straight to the master.
        AddressSet& target = way == "merge" || way == "move" ? batch : master;
        for (int n = 0; n < kPerRound; ++n)
            target.add(numberedAddress(round, n));
        if (way == "merge")
            master.merge(batch);
        else if (way == "move")
            master.merge(std::move(batch));
        if (way == "exact") {
            AddressSet removals(order);
            for (int n = 0; n < kPerRound; ++n) {
                // Every address except each fortieth is removed, so 10000 / 40 = 250 stay each
                // round, and after 8 rounds 2000 remain.
                if (n % 40 != 0)
                    removals.add(numberedAddress(round, n));
            }
            master.removeExact(removals);
            expected += kPerRound / 40;
        } else {
            // Cuts 500 at a time from the front until at most 500 remain. 10500 entries take 20
            // passes to get back to 500.
            while (master.size() > kKept)
                master.removeFront(kKept);
            expected = kKept;
        }
        QCOMPARE(master.size(), expected);
        // 256 KiB plus 8 × (16 + length) for each entry. For 500 entries of 22 bytes that is
        // 262144 + 152000 = 414144 bytes.
        const std::size_t allowance = memoryAllowance(master);
        QVERIFY2(master.bytesHeld() <= allowance, qPrintable(QStringLiteral("round %1: %2 bytes held, %3 allowed")
                                                                 .arg(round)
                                                                 .arg(master.bytesHeld())
                                                                 .arg(allowance)));
    }
}

QTEST_GUILESS_MAIN(TestAddressSet)
#include "tst_addressset.moc"
