#pragma once

#include <QByteArrayView>
#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <array>
#include <cstdint>

namespace sorvane {

// The order of the address list and of the scan run's sets: the user's locale-aware
// comparison with letter case ignored (QCollator, Qt::CaseInsensitive). Two addresses are
// the same entry exactly when they are equal after Latin-1 case folding; addresses that the
// collator calls equal but that differ in anything but letter case stay two entries, ordered
// by their folded bytes.
//
// Addresses are 8-bit strings (Latin-1). For strings made only of address characters
// ("-", ".", "@", "_", letters, digits) the collator's order is taken once at start into a
// rank table, which is checked against the collator itself; when it agrees, such strings
// compare at memcmp speed. Any other string, or a locale where the check fails, goes
// through QCollator::compare().
class AddressOrder {
public:
    explicit AddressOrder(const QLocale& locale = QLocale());

    // <0, 0 or >0. Zero exactly when equal() is true.
    int compare(QByteArrayView a, QByteArrayView b) const;
    // The same order for the list control's QString items: each character up to U+00FF stands for
    // that byte; other characters go to the collator.
    int compare(QStringView a, QStringView b) const;
    bool less(QByteArrayView a, QByteArrayView b) const { return compare(a, b) < 0; }
    // Equal after Latin-1 case folding.
    static bool equal(QByteArrayView a, QByteArrayView b);
    static unsigned char fold(unsigned char c) { return foldTable()[c]; }
    static const std::array<unsigned char, 256>& foldTable();

    // True when the rank table agreed with the collator for this locale.
    bool usesRankTable() const { return m_rankTableValid; }
    // True when every byte of s is an address character with a rank.
    bool isRanked(QByteArrayView s) const;
    // Rank of a byte (1-based, 0 = no rank). Only meaningful when usesRankTable().
    std::uint8_t rank(unsigned char c) const { return m_rank[c]; }

    const QCollator& collator() const { return m_collator; }

    // Compares two ranked strings by rank, a prefix first. Both must satisfy isRanked().
    int rankCompare(QByteArrayView a, QByteArrayView b) const;
    // The collator's answer, ties broken by the case-folded bytes; never uses the rank table.
    int collatorOrder(QByteArrayView a, QByteArrayView b) const;

private:
    int collatorCompare(QByteArrayView a, QByteArrayView b) const;
    void buildRankTable();
    bool rankTableAgrees() const;

    QCollator m_collator;
    std::array<std::uint8_t, 256> m_rank{};
    bool m_rankTableValid = false;
};

} // namespace sorvane
