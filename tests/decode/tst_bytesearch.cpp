/*
 * Checks ByteSearch::find and its SSE2, AVX2 and AVX-512 variants against reference, a search one
 * byte at a time. A place is a byte that starts one of the escape prefixes when escapes is set, or
 * an '@' with a zero byte beside it when wideAt is set. The search returns the first place in [p,
 * stop), or stop if there is none, and may read neighbours up to end. The test walks every hit
 * from each start over many stops and compares offsets.
 */
#include "DecodeFixtures.h"

#include "decode/ByteSearch.h"
#include "decode/ByteSearchVariants.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

ByteSearch makeSearch(bool escapes, bool wide)
{
    ByteSearch search;
    search.escapes = escapes;
    search.wideAt = wide;
    return search;
}

using Find = const char* (*)(const char*, const char*, const char*, const char*);

// The variant for one instruction set, or nullptr where this processor lacks it.
Find variantOf(const QByteArray& name, bool escapes, bool wide)
{
#if defined(__x86_64__) || defined(__i386__)
    // Only the combinations the data table makes are returned: escapes off always comes with wide
    // on.
    if (name == "sse2")
        return escapes ? (wide ? findPlacesSse2<true, true> : findPlacesSse2<true, false>)
                       : findPlacesSse2<false, true>;
    // __builtin_cpu_supports checks the running processor, so a missing AVX2 or AVX-512 gives
    // nullptr and the row is skipped.
    if (name == "avx2" && __builtin_cpu_supports("avx2"))
        return escapes ? (wide ? findPlacesAvx2<true, true> : findPlacesAvx2<true, false>)
                       : findPlacesAvx2<false, true>;
    if (name == "avx512" && __builtin_cpu_supports("avx512bw"))
        return escapes ? (wide ? findPlacesAvx512<true, true> : findPlacesAvx512<true, false>)
                       : findPlacesAvx512<false, true>;
#endif
    // Without x86 the parameters are otherwise unused.
    Q_UNUSED(name);
    Q_UNUSED(escapes);
    Q_UNUSED(wide);
    return nullptr;
}

// The search as its definition reads, one place at a time.
const char* reference(const ByteSearch& search, const char* begin, const char* p, const char* stop, const char* end)
{
    static const QByteArrayList kEscapeStarts = {"&#", "&c", "&p", "&l", "\\u", "\\x", "%"};
    for (; p < stop; ++p) {
        if (*p != '&' && *p != '\\' && *p != '%' && *p != '@')
            continue;
        // The view runs to end, not stop, so a prefix that starts before stop may finish beyond
        // it.
        const QByteArrayView here(p, end - p);
        for (const QByteArray& start : kEscapeStarts) {
            if (search.escapes && here.startsWith(start))
                return p;
        }
        // A zero before the '@' counts only inside the buffer (p > begin), and one after it only
        // before end.
        if (search.wideAt && *p == '@' && ((p > begin && p[-1] == 0) || (p + 1 < end && p[1] == 0)))
            return p;
    }
    return stop;
}

// Sparse text: hits fall at every place within and across the sixty-four-byte rounds.
QByteArray sparse(quint32 seed, QByteArrayView rare)
{
    QRandomGenerator random(seed);
    QByteArray bytes(4096, 'x');
    for (int i = 0; i < 60; ++i)
        bytes[random.bounded(bytes.size())] = rare[random.bounded(int(rare.size()))];
    return bytes;
}

// Places near the end of a buffer of this size where a search is made to stop, the end included.
QList<qsizetype> lastPlaces(qsizetype size)
{
    // The places run from 130 before the end in steps of seven, then the end itself: a 4096-byte
    // buffer gives 3966, 3973, ..., 4092 and 4096.
    QList<qsizetype> places;
    for (qsizetype place = size - 130; place < size; place += 7)
        places.append(place);
    places.append(size);
    return places;
}

} // namespace

class TestByteSearch : public QObject {
    Q_OBJECT

private slots:
    void matchesTheDefinition_data();
    void matchesTheDefinition();
};

void TestByteSearch::matchesTheDefinition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QByteArray>("variant");
    // The explicit length keeps the zero bytes, which would end a plain C string.
    const QByteArrayView mixed("&&&\\\\%@@#cplnux\0\0", 18);
    for (const QByteArray variant : {"chosen", "sse2", "avx2", "avx512"}) {
        for (const bool escapes : {true, false}) {
            for (const bool wide : {true, false}) {
                // With neither kind of place enabled there is nothing to search for.
                if (!escapes && !wide)
                    continue;
                const QByteArray kind = variant + (escapes && wide ? ", both" : escapes ? ", escapes" : ", wide");
                const auto row = [&](const char* name, const QByteArray& bytes) {
                    QTest::addRow("%s, %s", kind.constData(), name) << bytes << escapes << wide << variant;
                };
                row("random bytes", randomBytes(4096, 5));
                row("sparse places", sparse(6, mixed));
                row("at signs without zeros", sparse(10, "@"));
                // An '@' whose zero is the last byte is a hit only if the search reads the
                // neighbour after it.
                row("zero after the last byte but one", QByteArray(300, 'x') + QByteArray("@\0", 2));
                row("zero first", QByteArray("\0@", 2) + QByteArray(300, 'x'));
                row("escape start at the end", QByteArray(300, 'x') + "&#");
                row("ampersand last", QByteArray(300, 'x') + "&");
                row("nothing", QByteArray(300, 'x'));
            }
        }
    }
}

// Every start within the first rounds, every stop near the end, neighbours read up to a little
// beyond the stop.
void TestByteSearch::matchesTheDefinition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, escapes);
    QFETCH(bool, wide);
    QFETCH(QByteArray, variant);
    const ByteSearch search = makeSearch(escapes, wide);
    const Find find = variant == "chosen" ? nullptr : variantOf(variant, escapes, wide);
    if (variant != "chosen" && !find)
        QSKIP("this processor lacks the instruction set");
    const char* const begin = bytes.constData();
    for (qsizetype start = 0; start < 130; ++start) {
        for (const qsizetype stop : lastPlaces(bytes.size())) {
            // end lies 0, 1 or 2 bytes past stop, capped at the buffer, so neighbours just past
            // stop may decide a hit.
            const char* const end = begin + std::min(bytes.size(), stop + start % 3);
            const char* p = begin + start;
            while (p < begin + stop) {
                const char* expected = reference(search, begin, p, begin + stop, end);
                const char* found = find ? find(begin, p, begin + stop, end) : search.find(begin, p, begin + stop, end);
                QCOMPARE(found - begin, expected - begin);
                // Going on one past each expected place walks every hit in turn; once expected
                // reaches stop, the loop ends.
                p = expected + 1;
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestByteSearch)
#include "tst_bytesearch.moc"
