/*
 * Qt Test cases for the horizontal extent that TListBoxHorz and TListBoxTabs keep as ScrollWidth,
 * and for TListBoxTabs' tab stops. CountingHorz counts each call to ItemExtent, so the tests can
 * check both the resulting width and how many items were measured after an add, delete, clear,
 * replace, font change or column layout. Expected widths are the text's advance plus one "X" as a
 * margin. The tab tests check stops given in pixels or dialog units, their conversion through
 * DlgBaseX and roundedHalfEven, the limit of 41 stops, and the state before any stops are set.
 */
#include "controls/ListBox.h"

#include <QScrollBar>
#include <QtTest>

using sorvane::TListBoxHorz;
using sorvane::TListBoxTabs;

namespace {

// Counts its measurements.
class CountingHorz : public TListBoxHorz {
public:
    using TListBoxHorz::ItemExtent;
    // Counts the call, then returns the base width unchanged, so the tests see the same extents
    // plus a call count.
    int ItemExtent(const QString& text) const override
    {
        ++measured;
        return TListBoxHorz::ItemExtent(text);
    }
    // Mutable because ItemExtent is const; tests reset it to 0 just before the step whose
    // measurements they count.
    mutable int measured = 0;
};

// Measures text and the "X" margin in one string, matching how the rows state the expected extent.
int widthWithMargin(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text + "X");
}

// Rows depend on these three being ordered by width: longest, then middle, then shortest.
const QString longest = "a.very.long.address.for.measuring@example.com";
const QString middle = "middle.address@example.com";
const QString shortest = "a@b.cc";

} // namespace

class TestListBoxExtent : public QObject {
    Q_OBJECT
private slots:
    void scrollWidthFollowsTheItems_data();
    void scrollWidthFollowsTheItems();
    void fontChangeRemeasures();
    void columnListMeasuresWhenAsked();
    void extentIsTheHorizontalScrollRange();
    void aboutIsResetWhenTheWindowIsCreated();
    void zeroTerminatedFormMeasuresTheSame();

    void tabsItemWithoutTabs();
    void tabsExpandedAtTheStops();
    void roundingHalfToEven_data();
    void roundingHalfToEven();
    void setTabs_data();
    void setTabs();
    void tabStopsBeforeAnyAreSet();
};

void TestListBoxExtent::scrollWidthFollowsTheItems_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("preset"); // written to ScrollWidth before the change; -1: none
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");       // added text, or the deleted/replaced item
    QTest::addColumn<QString>("widest");     // expected: that text's width plus "X"; empty: 0
    QTest::addColumn<int>("expectedPixels"); // instead of widest when not -1
    QTest::addColumn<int>("measurements");

    // Columns per row: starting items, preset ScrollWidth, change, its text, expected widest text
    // or pixels, and the number of ItemExtent calls the change may cost.
    QTest::newRow("empty list") << QStringList{} << -1 << "none"
                                << ""
                                << "" << -1 << 0;
    QTest::newRow("add to empty") << QStringList{} << -1 << "add" << shortest << shortest << -1 << 1;
    QTest::newRow("shorter add leaves it") << QStringList{longest} << -1 << "add" << shortest << longest << -1 << 1;
    QTest::newRow("longer add widens") << QStringList{shortest} << -1 << "add" << longest << longest << -1 << 1;
    // Removing the widest item forces a rescan, which measures the two remaining items.
    QTest::newRow("delete longest shrinks")
        << QStringList{shortest, longest, middle} << -1 << "delete" << longest << middle << -1 << 2;
    // Deleting the only item gives 0 without measuring anything.
    QTest::newRow("delete last item") << QStringList{middle} << -1 << "delete" << middle << "" << -1 << 0;
    QTest::newRow("clear without measuring") << QStringList{shortest, longest} << -1 << "clear"
                                             << ""
                                             << "" << -1 << 0;
    // Expects three measurements in all, covering the new text and a rescan of both items once the
    // widest one is replaced.
    QTest::newRow("replace longest") << QStringList{longest, shortest} << -1 << "replace" << longest << shortest << -1
                                     << 3;
    // Preset 5000 is wider than middle, so the add only compares and keeps 5000.
    QTest::newRow("large value kept by a narrower add")
        << QStringList{shortest} << 5000 << "add" << middle << "" << 5000 << 1;
    // A delete recomputes from the items and drops the preset; only middle remains to be measured.
    QTest::newRow("large value replaced by a delete")
        << QStringList{shortest, middle} << 5000 << "delete" << shortest << middle << -1 << 1;
    // Preset 3 is below shortest's width, so the add raises it to shortest's width, not longest's;
    // an add compares only the new text against the current value.
    QTest::newRow("small value widened by add")
        << QStringList{longest} << 3 << "add" << shortest << shortest << -1 << 1;
}

void TestListBoxExtent::scrollWidthFollowsTheItems()
{
    QFETCH(QStringList, items);
    QFETCH(int, preset);
    QFETCH(QString, change);
    QFETCH(QString, text);
    QFETCH(QString, widest);
    QFETCH(int, expectedPixels);
    QFETCH(int, measurements);

    CountingHorz list;
    QCOMPARE(list.ScrollWidth(), 0);
    for (const QString& item : items)
        list.addItem(item);
    // Written after the items were added, so it overrides the extent they produced.
    if (preset >= 0)
        list.setScrollWidth(preset);
    // Only the change itself should be counted.
    list.measured = 0;
    if (change == "add")
        list.addItem(text);
    else if (change == "delete")
        list.removeItem(int(list.items().indexOf(text)));
    else if (change == "clear")
        list.clear();
    else if (change == "replace")
        list.setItemText(int(list.items().indexOf(text)), shortest);

    // An explicit pixel value takes precedence; otherwise an empty widest means 0, else the widest
    // text's width plus the margin.
    const int expected = expectedPixels >= 0 ? expectedPixels
                         : widest.isEmpty()  ? 0
                                             : widthWithMargin(list.font(), widest);
    QCOMPARE(list.ScrollWidth(), expected);
    QCOMPARE(list.measured, measurements);
}

void TestListBoxExtent::fontChangeRemeasures()
{
    CountingHorz list;
    list.addItems({shortest, longest, middle});
    const int before = list.ScrollWidth();
    list.measured = 0;
    QFont bigger = list.font();
    // Three times the point size makes every item wider, so the extent must grow.
    bigger.setPointSize(bigger.pointSize() * 3);
    list.setFont(bigger);
    QCOMPARE(list.measured, 3);
    QCOMPARE(list.ScrollWidth(), widthWithMargin(bigger, longest));
    QVERIFY(list.ScrollWidth() > before);
    // The row height follows the font as well as the width.
    QVERIFY(list.itemHeight() >= QFontMetrics(bigger).height());
}

// With columns, measuring waits until ScrollWidth is read. Traced: 0 calls after the adds, 3 on
// the first read, still 3 on a repeated read, none on delete, 2 more on the next read, and none
// for a clear.
void TestListBoxExtent::columnListMeasuresWhenAsked()
{
    CountingHorz list;
    list.setColumns(3);
    list.addItems({shortest, middle});
    list.addItem(longest);
    QCOMPARE(list.measured, 0); // nothing has needed the extent yet
    QCOMPARE(list.ScrollWidth(), widthWithMargin(list.font(), longest));
    QCOMPARE(list.measured, 3);
    QCOMPARE(list.ScrollWidth(), widthWithMargin(list.font(), longest));
    QCOMPARE(list.measured, 3); // each item once
    list.removeItem(2);         // the longest
    QCOMPARE(list.measured, 3);
    QCOMPARE(list.ScrollWidth(), widthWithMargin(list.font(), middle));
    QCOMPARE(list.measured, 5); // the two that remain
    list.addItem(shortest);
    list.clear();
    QCOMPARE(list.ScrollWidth(), 0);
    QCOMPARE(list.measured, 5);
}

// A 120-pixel-wide widget with a long item: the scroll range is the extent minus the viewport
// width.
void TestListBoxExtent::extentIsTheHorizontalScrollRange()
{
    TListBoxHorz list;
    list.resize(120, 80);
    list.addItem(longest + " + Plus ");
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // QTRY_ polls because the scroll range may be updated after the call returns.
    QTRY_COMPARE(list.horizontalScrollBar()->maximum(), list.ScrollWidth() - list.viewport()->width());
    list.setItemText(0, shortest);
    // Once the text fits, the range collapses to 0.
    QTRY_COMPARE(list.horizontalScrollBar()->maximum(), 0);
}

// About starts at 0.99 and can be changed through the Qt property, but showing the window restores
// 0.99 and ScrollWidth 0.
void TestListBoxExtent::aboutIsResetWhenTheWindowIsCreated()
{
    TListBoxTabs list;
    QCOMPARE(list.About(), 0.99);
    list.setProperty("About", 2.5);
    QCOMPARE(list.About(), 2.5);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.property("About").toDouble(), 0.99);
    QCOMPARE(list.property("ScrollWidth").toInt(), 0);
}

void TestListBoxExtent::zeroTerminatedFormMeasuresTheSame()
{
    TListBoxHorz horz;
    // The const char* overload must read the non-ASCII byte as fromLatin1 does and give the same
    // width.
    QCOMPARE(horz.ItemExtent("a\xe9@b.cc"), horz.ItemExtent(QString::fromLatin1("a\xe9@b.cc")));
    TListBoxTabs tabs;
    tabs.SetTabsPix({60});
    QCOMPARE(tabs.ItemExtent("a\tb"), tabs.ItemExtent(QString("a\tb")));
}

void TestListBoxExtent::tabsItemWithoutTabs()
{
    TListBoxTabs list;
    const QFontMetrics metrics(list.font());
    list.addItem(middle);
    // With no tabs, the extent is the plain advance plus the advance of "X".
    QCOMPARE(list.ScrollWidth(), metrics.horizontalAdvance(middle) + metrics.horizontalAdvance("X"));
}

void TestListBoxExtent::tabsExpandedAtTheStops()
{
    TListBoxTabs list;
    const QFontMetrics metrics(list.font());
    list.addItem("a\tb");
    const int beforeStops = list.ScrollWidth();
    // Stops at 200 and 400 pixels move "b" to 200, so the extent should be 200 plus "b" plus "X",
    // allowing 1 pixel for rounding.
    list.SetTabsPix({200, 400});
    // SetTabsPix re-measures: "b" now starts at the first stop.
    const int afterStops = list.ScrollWidth();
    const int atStop = 200 + metrics.horizontalAdvance("b") + metrics.horizontalAdvance("X");
    QVERIFY2(afterStops >= atStop - 1 && afterStops <= atStop + 1, qPrintable(QString::number(afterStops)));
    QVERIFY(afterStops != beforeStops);
    QCOMPARE(list.tabPositions().size(), 2);

    list.addItem("a\tb\tc");
    // The second tab places "c" at or after 400.
    QVERIFY(list.ScrollWidth() >= 400 + metrics.horizontalAdvance("c"));
}

void TestListBoxExtent::roundingHalfToEven_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("expected");
    // Exact halves go to the even neighbour and negatives mirror positives; 20/7 is about 2.86,
    // giving 3.
    QTest::newRow("2.5 to 2") << 10 << 4 << 2;
    QTest::newRow("3.5 to 4") << 14 << 4 << 4;
    QTest::newRow("1.5 to 2") << 6 << 4 << 2;
    QTest::newRow("0.5 to 0") << 2 << 4 << 0;
    QTest::newRow("2.25 down") << 9 << 4 << 2;
    QTest::newRow("2.75 up") << 11 << 4 << 3;
    QTest::newRow("exact") << 12 << 4 << 3;
    QTest::newRow("-2.5 to -2") << -10 << 4 << -2;
    QTest::newRow("-1.5 to -2") << -6 << 4 << -2;
    QTest::newRow("-2.75 to -3") << -11 << 4 << -3;
    QTest::newRow("odd denominator") << 20 << 7 << 3;
}

void TestListBoxExtent::roundingHalfToEven()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, expected);
    QCOMPARE(TListBoxTabs::roundedHalfEven(numerator, denominator), expected);
}

void TestListBoxExtent::setTabs_data()
{
    QTest::addColumn<bool>("inPixels");
    QTest::addColumn<int>("given");
    QTest::newRow("dialog units, a few") << false << 3;
    QTest::newRow("pixels, a few") << true << 3;
    QTest::newRow("dialog units, 41") << false << 41;
    QTest::newRow("dialog units, over 41") << false << 50;
    QTest::newRow("pixels, over 41") << true << 45;
    QTest::newRow("dialog units, none") << false << 0;
    QTest::newRow("pixels, none") << true << 0;
}

void TestListBoxExtent::setTabs()
{
    QFETCH(bool, inPixels);
    QFETCH(int, given);
    TListBoxTabs list;
    const int base = list.DlgBaseX();
    QVERIFY(base > 0);
    QList<int> positions;
    for (int i = 0; i < given; ++i)
        positions.append(10 + 6 * i + i % 4); // every remainder, so halves occur
    inPixels ? list.SetTabsPix(positions) : list.SetTabsDlg(positions);

    // At most 41 stops are kept, and the rest are dropped.
    const int used = std::min(given, 41);
    QCOMPARE(list.TabStopCount(), used);
    QCOMPARE(list.tabPositions().size(), used);
    for (int i = 0; i < used; ++i) {
        const int p = positions.at(i);
        if (inPixels) {
            QCOMPARE(list.TabStopsPix()[size_t(i)], p);
            // Pixels convert to dialog units as 4p/base; for example, a base of 8 and p = 17 give
            // 8.5, which rounds to 8. The 1LL keeps the product from overflowing int.
            QCOMPARE(list.TabStopsDlg()[size_t(i)], TListBoxTabs::roundedHalfEven(4LL * p, base));
        } else {
            QCOMPARE(list.TabStopsDlg()[size_t(i)], p);
            QCOMPARE(list.TabStopsPix()[size_t(i)], TListBoxTabs::roundedHalfEven(1LL * p * base, 4));
        }
        // The list draws at the pixel positions of the dialog-unit stops.
        QCOMPARE(list.tabPositions().at(i),
                 TListBoxTabs::roundedHalfEven(1LL * list.TabStopsDlg()[size_t(i)] * base, 4));
    }
}

void TestListBoxExtent::tabStopsBeforeAnyAreSet()
{
    TListBoxTabs list;
    // Before any stops are set the count reads 1, and all MaxTabStops entries in both units are 0.
    QCOMPARE(list.TabStopCount(), 1);
    for (int i = 0; i < TListBoxTabs::MaxTabStops; ++i) {
        QCOMPARE(list.TabStopsDlg()[size_t(i)], 0);
        QCOMPARE(list.TabStopsPix()[size_t(i)], 0);
    }
    QVERIFY(list.tabPositions().isEmpty()); // the list's own default stops
    list.addItem("a\tb");                   // measured with the default stops, no crash
    // The empty tabPositions leaves the list's default stops in effect, which widen a tab beyond
    // "abX".
    QVERIFY(list.ScrollWidth() > QFontMetrics(list.font()).horizontalAdvance("abX"));
}

// Generates main, which runs every private slot of the test class.
QTEST_MAIN(TestListBoxExtent)
#include "tst_listboxextent.moc"
