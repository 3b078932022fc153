/*
 * Compares addresses in the locale's case-insensitive collation order, with ties between different
 * strings broken by their Latin-1 case-folded bytes. At construction the address characters are
 * ranked in the collator's order and the ranks checked against it; when they agree, two strings of
 * address characters compare by rank alone, and any other pair goes to QCollator. Equality always
 * means equal after folding.
 */
#include "harvest/AddressOrder.h"

#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace sorvane {

namespace {

// The bytes an address token can be made of, with either character set.
constexpr QByteArrayView kAddressCharacters = "-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// Lower-cases ASCII capitals and the Latin-1 capitals 0xC0 to 0xDE but 0xD7 by adding 0x20, e.g.
// 0x41 to 0x61 and 0xC9 to 0xE9.
std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        table[c] = static_cast<unsigned char>(upper ? c + 0x20 : c);
    }
    return table;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Returns the first difference of folded bytes; a prefix comes first.
int foldedCompare(QByteArrayView a, QByteArrayView b)
{
    const auto& fold = AddressOrder::foldTable();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = fold[static_cast<unsigned char>(a[i])];
        const int cb = fold[static_cast<unsigned char>(b[i])];
        if (ca != cb)
            return ca - cb;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

// Latin-1 bytes of a string whose characters are all up to U+00FF; false otherwise.
bool toLatin1(QStringView text, QVarLengthArray<char, 256>* bytes)
{
    // On false the bytes are left partly written.
    bytes->resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0xFF)
            return false;
        (*bytes)[i] = static_cast<char>(c);
    }
    return true;
}

} // namespace

AddressOrder::AddressOrder(const QLocale& locale) : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    buildRankTable();
}

const std::array<unsigned char, 256>& AddressOrder::foldTable()
{
    static const std::array<unsigned char, 256> table = makeFoldTable();
    return table;
}

bool AddressOrder::equal(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && foldedCompare(a, b) == 0;
}

bool AddressOrder::isRanked(QByteArrayView s) const
{
    return std::all_of(s.begin(), s.end(), [this](char c) { return m_rank[static_cast<unsigned char>(c)] != 0; });
}

int AddressOrder::compare(QByteArrayView a, QByteArrayView b) const
{
    if (m_rankTableValid && isRanked(a) && isRanked(b))
        return rankCompare(a, b);
    return collatorOrder(a, b);
}

int AddressOrder::compare(QStringView a, QStringView b) const
{
    QVarLengthArray<char, 256> la;
    QVarLengthArray<char, 256> lb;
    // Two Latin-1 strings take the byte path, so list items and byte addresses sort alike.
    if (toLatin1(a, &la) && toLatin1(b, &lb))
        return compare(QByteArrayView(la.data(), la.size()), QByteArrayView(lb.data(), lb.size()));
    // Other strings: equal when case-folded equal; otherwise the collator, its ties broken by
    // comparing the folded strings.
    const QString fa = a.toString().toCaseFolded();
    const QString fb = b.toString().toCaseFolded();
    if (fa == fb)
        return 0;
    const int result = m_collator.compare(a, b);
    return result != 0 ? sign(result) : sign(fa.compare(fb));
}

int AddressOrder::rankCompare(QByteArrayView a, QByteArrayView b) const
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ra = m_rank[static_cast<unsigned char>(a[i])];
        const int rb = m_rank[static_cast<unsigned char>(b[i])];
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

int AddressOrder::collatorOrder(QByteArrayView a, QByteArrayView b) const
{
    // Checked first so that zero means equal() and nothing else.
    if (equal(a, b))
        return 0;
    const int result = collatorCompare(a, b);
    // The collator ignores case and may call other strings equal too; folded bytes then decide.
    return result != 0 ? sign(result) : sign(foldedCompare(a, b));
}

int AddressOrder::collatorCompare(QByteArrayView a, QByteArrayView b) const
{
    // Each byte becomes the character of that Latin-1 code.
    return m_collator.compare(QString::fromLatin1(a), QString::fromLatin1(b));
}

// Ranks the address characters in the collator's own order, A and a sharing one rank, then checks
// the ranks against the collator on every string of one and two such characters; contractions or
// ignorable characters of the locale show up there, and the collator is then used for everything.
void AddressOrder::buildRankTable()
{
    // Upper and lower case fold to one character, so they get one rank.
    std::vector<char> folded;
    for (char c : kAddressCharacters) {
        const char f = static_cast<char>(fold(static_cast<unsigned char>(c)));
        if (std::find(folded.begin(), folded.end(), f) == folded.end())
            folded.push_back(f);
    }
    // collatorOrder never returns zero for two distinct folded characters, so the sort gives a
    // strict order.
    std::stable_sort(folded.begin(), folded.end(), [this](char x, char y) {
        return collatorOrder(QByteArrayView(&x, 1), QByteArrayView(&y, 1)) < 0;
    });
    for (char c : kAddressCharacters) {
        const char f = static_cast<char>(fold(static_cast<unsigned char>(c)));
        // Ranks start at 1, leaving 0 for bytes without a rank.
        const auto position = std::find(folded.begin(), folded.end(), f) - folded.begin();
        m_rank[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(position + 1);
    }
    m_rankTableValid = rankTableAgrees();
    // With no rank left, isRanked() is false for every non-empty string.
    if (!m_rankTableValid)
        m_rank.fill(0);
}

bool AddressOrder::rankTableAgrees() const
{
    std::vector<QByteArray> samples;
    // Every string of one address character plus every pair of them.
    samples.reserve(static_cast<size_t>(kAddressCharacters.size() * (kAddressCharacters.size() + 1)));
    for (char c : kAddressCharacters) {
        samples.emplace_back(1, c);
        for (char d : kAddressCharacters)
            samples.push_back(QByteArray(1, c) + d);
    }
    // Sorted by rank, each neighbouring pair must compare the same way under the collator,
    // equality included.
    std::stable_sort(samples.begin(), samples.end(),
                     [this](const QByteArray& x, const QByteArray& y) { return rankCompare(x, y) < 0; });
    for (size_t i = 1; i < samples.size(); ++i) {
        if (rankCompare(samples[i - 1], samples[i]) != collatorOrder(samples[i - 1], samples[i]))
            return false;
    }
    return true;
}

} // namespace sorvane
