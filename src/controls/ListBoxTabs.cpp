/*
 * Expands tabs in list items at stops kept in both dialog units and pixels. The dialog base unit
 * is the rounded average letter width of the application font, read when the list is made and
 * again when its window is created. SetTabsDlg and SetTabsPix fill both arrays, and applyTabStops
 * hands pixel positions to the list for drawing and then re-measures the scroll width. ItemExtent
 * measures items with their tabs expanded.
 */
#include "controls/ListBoxTabs.h"

#include <QApplication>
#include <QFontMetrics>

#include <vector>

namespace sorvane {

TListBoxTabs::TListBoxTabs(QWidget* parent) : TListBoxHorz(parent), m_dlgBaseX(systemDlgBaseX()) {}

int TListBoxTabs::systemDlgBaseX()
{
    // Average width of the 52 letters, rounded, as the dialog base unit is defined.
    const QFontMetrics metrics(QApplication::font());
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds half up and is never below 1: a 52-letter width of 390 px gives (390 + 26) / 52 = 8,
    // an average of 7.5 rounded up.
    return std::max(1, (letters + 26) / 52);
}

int TListBoxTabs::roundedHalfEven(long long numerator, long long denominator)
{
    long long quotient = numerator / denominator;
    long long remainder = numerator % denominator;
    // C++ division truncates toward zero, so a negative remainder is moved down to a floor
    // quotient with a remainder in 0 to denominator - 1.
    if (remainder < 0) { // floor division
        --quotient;
        remainder += denominator;
    }
    const long long twice = 2 * remainder;
    // Exact halves go to the even quotient: 10 / 4 gives 2, 14 / 4 gives 4, and -10 / 4 gives
    // quotient -3 and remainder 2, a half, rounded to -2.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

void TListBoxTabs::SetTabsDlg(const QList<int>& positions)
{
    m_tabStopCount = int(std::min<qsizetype>(positions.size(), MaxTabStops));
    for (int i = 0; i < m_tabStopCount; ++i) {
        m_tabStopsDlg[size_t(i)] = positions.at(i);
        // A dialog unit is a quarter of the base unit: 10 units with a base of 7 is 70 / 4 = 17.5,
        // rounded to 18.
        m_tabStopsPix[size_t(i)] = roundedHalfEven(1LL * positions.at(i) * m_dlgBaseX, 4);
    }
    applyTabStops();
}

void TListBoxTabs::SetTabsPix(const QList<int>& positions)
{
    m_tabStopCount = int(std::min<qsizetype>(positions.size(), MaxTabStops));
    for (int i = 0; i < m_tabStopCount; ++i) {
        m_tabStopsPix[size_t(i)] = positions.at(i);
        // 20 px with a base of 7 is 80 / 7, about 11.4, so 11 units.
        m_tabStopsDlg[size_t(i)] = roundedHalfEven(4LL * positions.at(i), m_dlgBaseX);
    }
    applyTabStops();
}

void TListBoxTabs::applyTabStops()
{
    // The list takes its stops in dialog units and draws at their pixel positions.
    QList<int> pixels;
    pixels.reserve(m_tabStopCount);
    for (int i = 0; i < m_tabStopCount; ++i)
        pixels.append(roundedHalfEven(1LL * m_tabStopsDlg[size_t(i)] * m_dlgBaseX, 4));
    setTabPositions(pixels);
    // The extent is re-measured because changing the tab stops changes item widths.
    RecalcScrollWidth();
}

int TListBoxTabs::ItemExtent(const QString& text) const
{
    const QFontMetrics metrics(font());
    const int margin = metrics.horizontalAdvance(QLatin1Char('X'));
    if (!text.contains(QLatin1Char('\t')))
        return margin + metrics.horizontalAdvance(text);
    // Zero ends the stop list, so a stop at 0 leaves the default stops.
    std::vector<int> stops(m_tabStopsPix.begin(), m_tabStopsPix.begin() + m_tabStopCount);
    stops.push_back(0);
    return margin + metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, text, 0, stops.data()).width();
}

int TListBoxTabs::ItemExtent(const char* text) const
{
    return ItemExtent(QString::fromLatin1(text));
}

void TListBoxTabs::windowCreated()
{
    TListBoxHorz::windowCreated();
    // The base unit is read again from the application font current at that time.
    m_dlgBaseX = systemDlgBaseX();
}

} // namespace sorvane
