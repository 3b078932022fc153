/*
 * Checks AddressOrder against a case-insensitive QCollator for the C, en_US and da_DK locales.
 * Wherever the collator sees a difference, AddressOrder's comparison must agree with it in sign;
 * it must be antisymmetric and call strings equal only when they differ in case alone. Random
 * address-like strings sharing prefixes exercise the rank table, and strings with blanks or
 * non-ASCII Latin-1 bytes exercise the collator path. QStringView input must order like the same
 * bytes, and fold is checked byte by byte.
 */
#include "harvest/AddressOrder.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace sorvane;

namespace {

// Every byte randomAddresses may use: hyphen, full stop, digits, "@", upper-case letters,
// underscore and lower-case letters.
constexpr QByteArrayView kAddressCharacters = "-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

int sign(int v)
{
    // Reduces a comparison result to -1, 0 or 1, so that results of different size can be
    // compared.
    return (v > 0) - (v < 0);
}

QByteArray randomString(QRandomGenerator& random, QByteArrayView alphabet, int maxLength)
{
    QByteArray s;
    // Lengths run from 0 to maxLength inclusive, so empty strings occur too.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        s += alphabet[random.bounded(int(alphabet.size()))];
    return s;
}

// Strings that share prefixes often, so that long common runs are compared too.
QByteArrayList randomAddresses(QRandomGenerator& random, int count)
{
    QByteArrayList list;
    for (int i = 0; i < count; ++i) {
        // After the first string, one time in three a new one starts from a prefix of 0 to 13
        // bytes of an earlier string.
        QByteArray s =
            i > 0 && random.bounded(3) == 0 ? list[random.bounded(i)].left(random.bounded(14)) : QByteArray();
        s += randomString(random, kAddressCharacters, 16);
        list.append(s);
    }
    return list;
}

} // namespace

class TestAddressOrder : public QObject {
    Q_OBJECT

private slots:
    void locales_data();
    void rankTableMatchesCollator();
    void rankTableMatchesCollator_data() { locales_data(); }
    void caseOnlyDifferencesAreEqual();
    void caseOnlyDifferencesAreEqual_data() { locales_data(); }
    void otherCharactersGoToCollator();
    void otherCharactersGoToCollator_data() { locales_data(); }
    void stringViewsFollowBytes();
    void stringViewsFollowBytes_data() { locales_data(); }
    void foldTable();
};

void TestAddressOrder::locales_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US"));
    QTest::newRow("da_DK") << QLocale(QStringLiteral("da_DK"));
}

// The fast path must give the collator's own order; where it cannot (contractions), the
// collator is used for everything.
void TestAddressOrder::rankTableMatchesCollator()
{
    QFETCH(QLocale, locale);
    const AddressOrder order(locale);
    // Danish sorts "aa" as one letter, which a table of single characters cannot express.
    QCOMPARE(order.usesRankTable(), locale.language() != QLocale::Danish);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QRandomGenerator random(3);
    const QByteArrayList strings = randomAddresses(random, 3000);
    for (int i = 1; i < strings.size(); ++i) {
        const QByteArray& a = strings[i - 1];
        const QByteArray& b = strings[i];
        const int viaCollator = collator.compare(QString::fromLatin1(a), QString::fromLatin1(b));
        const int result = order.compare(a, b);
        // Where the collator gives 0, the order may still tell the strings apart, since it ignores
        // case only. So only the collator's nonzero answers are compared.
        if (viaCollator != 0)
            QCOMPARE(sign(result), sign(viaCollator));
        // The fast comparison must also agree in sign with collatorOrder, and reversing the
        // arguments must flip the sign.
        QCOMPARE(sign(result), sign(order.collatorOrder(a, b)));
        QCOMPARE(sign(order.compare(b, a)), -sign(result));
    }
    QByteArrayList sorted = strings;
    // Sorting with less and then checking each neighbouring pair with the collator shows that less
    // forms one consistent order that the collator accepts.
    std::sort(sorted.begin(), sorted.end(), [&](const QByteArray& a, const QByteArray& b) { return order.less(a, b); });
    for (int i = 1; i < sorted.size(); ++i)
        QVERIFY(collator.compare(QString::fromLatin1(sorted[i - 1]), QString::fromLatin1(sorted[i])) <= 0);
}

void TestAddressOrder::caseOnlyDifferencesAreEqual()
{
    QFETCH(QLocale, locale);
    const AddressOrder order(locale);
    QCOMPARE(order.compare("Jane.Doe@Mail.ORG", "jane.doe@mail.org"), 0);
    QVERIFY(AddressOrder::equal("Jane.Doe@Mail.ORG", "jane.doe@mail.org"));
    // Upper- and lower-case Latin-1 letters outside ASCII must compare equal as well.
    QCOMPARE(order.compare("J\xc9R\xd4ME@mail.org", "j\xe9r\xf4me@mail.org"), 0);
    // A prefix sorts first, and a difference in anything but case is never equal.
    QVERIFY(order.less("jane@mail.org", "jane@mail.org.uk"));
    QVERIFY(order.compare("jane-doe@mail.org", "janedoe@mail.org") != 0);
    QVERIFY(order.compare("jane@mail.org", "jane@mail.org ") != 0);
    QVERIFY(!AddressOrder::equal("jane-doe@mail.org", "janedoe@mail.org"));
}

void TestAddressOrder::otherCharactersGoToCollator()
{
    QFETCH(QLocale, locale);
    const AddressOrder order(locale);
    // A blank and non-ASCII bytes take a string off the rank table. Letters, digits, "_" and "-"
    // keep it on, but only for locales that use the table.
    QVERIFY(!order.isRanked("jane doe@mail.org"));
    QVERIFY(!order.isRanked("j\xe9r\xf4me@mail.org"));
    QCOMPARE(order.isRanked("Jane_Doe-9@Mail.org"), order.usesRankTable());
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QByteArrayList strings = {"jane doe@mail.org", "j\xe9r\xf4me@mail.org", "jerome@mail.org", "zoe@mail.org",
                                    "\xc5sa@mail.org",   "asa@mail.org",          "jane@mail.org"};
    for (const QByteArray& a : strings) {
        for (const QByteArray& b : strings) {
            const int viaCollator = collator.compare(QString::fromLatin1(a), QString::fromLatin1(b));
            if (viaCollator != 0)
                QCOMPARE(sign(order.compare(a, b)), sign(viaCollator));
            // None of these strings differ only in case, so compare must give 0 exactly when the
            // bytes are identical.
            QCOMPARE(order.compare(a, b) == 0, a == b);
        }
    }
}

void TestAddressOrder::stringViewsFollowBytes()
{
    QFETCH(QLocale, locale);
    const AddressOrder order(locale);
    QRandomGenerator random(5);
    const QByteArrayList strings = randomAddresses(random, 500);
    for (int i = 1; i < strings.size(); ++i) {
        const QString a = QString::fromLatin1(strings[i - 1]);
        const QString b = QString::fromLatin1(strings[i]);
        // QStringView input holding the same Latin-1 text must compare like the bytes do.
        QCOMPARE(sign(order.compare(QStringView(a), QStringView(b))), sign(order.compare(strings[i - 1], strings[i])));
    }
    QCOMPARE(order.compare(QStringView(u"JANE@mail.org"), QStringView(u"jane@MAIL.org")), 0);
    // A character outside Latin-1 must not count as a case variant of a Latin-1 letter.
    QVERIFY(order.compare(QStringView(u"\u0416ane@mail.org"), QStringView(u"jane@mail.org")) != 0);
}

void TestAddressOrder::foldTable()
{
    QCOMPARE(AddressOrder::fold('A'), 'a');
    QCOMPARE(AddressOrder::fold('z'), 'z');
    QCOMPARE(AddressOrder::fold('@'), '@');
    // 'A' and 0xC9 both move up by 0x20; '@', 'z', 0xD7 and 0xDF map to themselves.
    QCOMPARE(AddressOrder::fold(0xC9), 0xE9);
    QCOMPARE(AddressOrder::fold(0xD7), 0xD7);
    QCOMPARE(AddressOrder::fold(0xDF), 0xDF);
}

QTEST_GUILESS_MAIN(TestAddressOrder)
#include "tst_addressorder.moc"
