#pragma once

#include "controls/ListBoxHorz.h"

#include <QList>

#include <array>

namespace sorvane {

// A horizontally scrolling list box that expands tab characters in its items, at up to 41
// tab stops given in dialog units or in pixels, and measures its items with their tabs
// expanded.
class TListBoxTabs : public TListBoxHorz {
    Q_OBJECT
public:
    static constexpr int MaxTabStops = 41;

    explicit TListBoxTabs(QWidget* parent = nullptr);

    // The horizontal dialog base unit: the average character width of the system font.
    int DlgBaseX() const { return m_dlgBaseX; }
    const std::array<int, MaxTabStops>& TabStopsDlg() const { return m_tabStopsDlg; }
    const std::array<int, MaxTabStops>& TabStopsPix() const { return m_tabStopsPix; }
    int TabStopCount() const { return m_tabStopCount; }

    // Positions in dialog units (a quarter of DlgBaseX each) or in pixels; only the first
    // 41 count. The other array gets the nearest whole number, halves going to the even one.
    void SetTabsDlg(const QList<int>& positions);
    void SetTabsPix(const QList<int>& positions);

    int ItemExtent(const QString& text) const override;
    int ItemExtent(const char* text) const override;

    // The system's dialog base unit, from the application font.
    static int systemDlgBaseX();
    // Nearest whole number to numerator / denominator (denominator > 0), halves to even.
    static int roundedHalfEven(long long numerator, long long denominator);

protected:
    void windowCreated() override;

private:
    void applyTabStops();

    int m_dlgBaseX;
    std::array<int, MaxTabStops> m_tabStopsDlg{};
    std::array<int, MaxTabStops> m_tabStopsPix{};
    int m_tabStopCount = 1;
};

} // namespace sorvane
