/*
 * Tests TListBox across several areas: case-insensitive sorting with a caller-supplied order, a
 * mirrored selection with selCount, the userSelectionChanged signal, column layout, sideways
 * scrolling, item height, held-off redraws and highlighting. Tests that need no screen check items
 * and selection straight through the list's calls. ShownList builds a visible list of numbered
 * addresses, so mouse clicks, keys, geometry and painted pixels can be checked.
 * mirrorsSelectionModel is used after each kind of change to confirm that the list's own selection
 * record, its selCount and Qt's selection model agree. The rows show that only mouse and key
 * changes emit userSelectionChanged; changes made by code stay silent.
 */
#include "controls/ListBox.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using sorvane::TListBox;

namespace {

// Case-insensitive order that counts its comparisons.
struct CountingOrder {
    // The count sits behind a shared pointer, so every copy of this object, including any the list
    // keeps, adds to the same counter the test reads.
    std::shared_ptr<int> comparisons = std::make_shared<int>(0);
    // Negative, zero or positive like QStringView::compare. Texts equal apart from letter case
    // give 0.
    int operator()(QStringView a, QStringView b) const
    {
        ++*comparisons;
        return a.compare(b, Qt::CaseInsensitive);
    }
};

QStringList numbered(int count, const QString& prefix = "user")
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QStringLiteral("%1%2@example.com").arg(prefix).arg(i, 6, 10, QLatin1Char('0')));
    return items;
}

std::vector<bool> pattern(int count, const QString& rule)
{
    // "alternate" marks even rows. "runs" marks blocks of three after three unmarked rows: 3-5,
    // 9-11 and so on. "last" marks only the final row. Any other name, such as "none", leaves
    // every row false.
    std::vector<bool> flags(size_t(count), false);
    for (int i = 0; i < count; ++i) {
        if (rule == "all")
            flags[size_t(i)] = true;
        else if (rule == "alternate")
            flags[size_t(i)] = i % 2 == 0;
        else if (rule == "runs")
            flags[size_t(i)] = (i / 3) % 2 == 1;
        else if (rule == "last")
            flags[size_t(i)] = i == count - 1;
    }
    return flags;
}

// The mirrored selection must agree with the selection model row by row.
bool mirrorsSelectionModel(const TListBox& list)
{
    int selected = 0;
    for (int row = 0; row < list.count(); ++row) {
        const bool inModel = list.selectionModel()->isSelected(list.model()->index(row, 0));
        if (inModel != list.isSelected(row))
            return false;
        selected += inModel;
    }
    // The number of rows selected in the model must also equal selCount.
    return selected == list.selCount();
}

struct ShownList {
    TListBox list;
    explicit ShownList(int items, int columns = 3)
    {
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.setColumns(columns);
        // The height holds 12 item heights plus the top and bottom frame, so a column has room for
        // at most 12 items and later rows fall into further columns.
        list.resize(600, 12 * list.itemHeight() + 2 * list.frameWidth());
        list.addItems(numbered(items));
        list.show();
    }
    // The item's centre in viewport coordinates, used as a click target.
    QPoint centreOf(int row) const { return list.visualRect(list.model()->index(row, 0)).center(); }
};

} // namespace

class TestListBox : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTheModelTester();
    void addItemGoesToItsSortedPlace_data();
    void addItemGoesToItsSortedPlace();
    void addItemsEndsSorted_data();
    void addItemsEndsSorted();
    void sortedBulkAddComparesLinearly_data();
    void sortedBulkAddComparesLinearly();
    void mergeKeepsTheSelection();
    void unsortedKeepsTheGivenOrder();
    void sortingAnUnsortedList();
    void sortedReplaceMovesTheItem();

    void userMouseAndKeysUpdateSelCountAndSignal();
    void shiftEndSelectsToTheEnd();
    void shiftClickReplacesOnlyTheShiftPart();
    void codeChangesDoNotSignal();
    void setSelectionAppliesExactlyTheRows_data();
    void setSelectionAppliesExactlyTheRows();
    void invertTwiceRestores();
    void removingShiftsTheSelection();
    void singleSelection();

    void threeColumnsSideBySide();
    void scrollsSidewaysByColumns();
    void itemHeightIsThirteenWhereTheFontAllows();
    void noColumnsIsOneColumn();
    void redrawSuspendedUntilTheOutermostEnd();
    void selectedItemsDrawnHighlighted();
};

void TestListBox::modelPassesTheModelTester()
{
    TListBox list;
    // The tester checks every signal the model emits during the edits below and fails the test on
    // any inconsistency. The edits cover insert, replace, remove, turning sorting on, and clear.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.addItems({"c@x.com", "a@x.com"});
    list.addItem("b@x.com");
    list.insertItem(0, "z@x.com");
    list.setItemText(1, "y@x.com");
    list.removeItem(0);
    list.setSorted(true);
    list.addItems({"d@x.com", "0@x.com"});
    list.setItemText(0, "zz@x.com");
    list.clear();
    list.addItem("e@x.com");
    QCOMPARE(list.items(), QStringList{"e@x.com"});
}

void TestListBox::addItemGoesToItsSortedPlace_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("into an empty list") << QStringList{} << "b@x.com" << 0 << QStringList{"b@x.com"};
    QTest::newRow("between, other case") << QStringList{"apple@x.com", "cherry@x.com"} << "Banana@x.com" << 1
                                         << QStringList{"apple@x.com", "Banana@x.com", "cherry@x.com"};
    QTest::newRow("first") << QStringList{"b@x.com", "c@x.com"} << "A@x.com" << 0
                           << QStringList{"A@x.com", "b@x.com", "c@x.com"};
    QTest::newRow("last") << QStringList{"a@x.com", "b@x.com"} << "C@x.com" << 2
                          << QStringList{"a@x.com", "b@x.com", "C@x.com"};
    // An item equal apart from letter case goes after the one already there, so insertion is
    // stable.
    QTest::newRow("equal ignoring case goes after")
        << QStringList{"abc@x.com", "b@x.com"} << "ABC@x.com" << 1 << QStringList{"abc@x.com", "ABC@x.com", "b@x.com"};
}

void TestListBox::addItemGoesToItsSortedPlace()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(int, place);
    QFETCH(QStringList, after);
    TListBox list;
    list.setSorted(true, CountingOrder());
    list.addItems(before);
    QCOMPARE(list.addItem(added), place);
    QCOMPARE(list.items(), after);
    QCOMPARE(list.count(), after.size());
}

void TestListBox::addItemsEndsSorted_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("unsorted into empty") << QStringList{} << QStringList{"d@x", "B@x", "c@x", "a@x"}
                                         << QStringList{"a@x", "B@x", "c@x", "d@x"};
    QTest::newRow("merged between existing") << QStringList{"b@x", "d@x"} << QStringList{"e@x", "a@x", "C@x"}
                                             << QStringList{"a@x", "b@x", "C@x", "d@x", "e@x"};
    QTest::newRow("after the last") << QStringList{"a@x"} << QStringList{"c@x", "b@x"}
                                    << QStringList{"a@x", "b@x", "c@x"};
    QTest::newRow("equal texts keep their order")
        << QStringList{"a@x"} << QStringList{"A@x", "b@x"} << QStringList{"a@x", "A@x", "b@x"};
}

void TestListBox::addItemsEndsSorted()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, added);
    QFETCH(QStringList, after);
    TListBox list;
    list.setSorted(true, CountingOrder());
    list.addItems(before);
    list.addItems(added);
    QCOMPARE(list.items(), after);
    // The selection keeps one flag per item, so it grows with every add.
    QCOMPARE(list.selection().size(), size_t(after.size()));
}

void TestListBox::sortedBulkAddComparesLinearly_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("added");
    QTest::newRow("refill an empty list") << 0 << 20000;
    QTest::newRow("merge into a long list") << 20000 << 20000;
}

void TestListBox::sortedBulkAddComparesLinearly()
{
    QFETCH(int, existing);
    QFETCH(int, added);
    CountingOrder order;
    TListBox list;
    list.setSorted(true, order);
    // The list is filled first, and then the counter is reset, so only the second add is measured.
    list.addItems(numbered(existing, "b"));
    *order.comparisons = 0;
    list.addItems(numbered(added, "a")); // sorted input, goes before the existing ones
    // The bound is linear in the item count. For the merge row, 2 × (20000 + 20000) = 80000
    // comparisons.
    QVERIFY2(*order.comparisons <= 2 * (existing + added), qPrintable(QString::number(*order.comparisons)));
    QCOMPARE(list.count(), existing + added);
    // Checks order with a strict case-insensitive less-than, the same order CountingOrder uses.
    QVERIFY(std::is_sorted(list.items().cbegin(), list.items().cend(),
                           [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
}

void TestListBox::mergeKeepsTheSelection()
{
    TListBox list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setSorted(true);
    list.addItems({"b@x", "d@x", "f@x"});
    list.setSelected(1, true); // d
    list.addItems({"a@x", "e@x"});
    QCOMPARE(list.items(), (QStringList{"a@x", "b@x", "d@x", "e@x", "f@x"}));
    // The flag for d moves with it from row 1 to row 2 as a and e are merged in.
    QCOMPARE(list.selection(), (std::vector<bool>{false, false, true, false, false}));
    QCOMPARE(list.selCount(), 1);
    QVERIFY(mirrorsSelectionModel(list));
}

void TestListBox::unsortedKeepsTheGivenOrder()
{
    TListBox list;
    list.addItems({"c", "a"});
    QCOMPARE(list.addItem("b"), 2);
    QCOMPARE(list.insertItem(1, "x"), 1);
    // An insert position past the end appends; the item lands at row 4.
    QCOMPARE(list.insertItem(99, "end"), 4);
    QCOMPARE(list.items(), (QStringList{"c", "x", "a", "b", "end"}));
    list.setItemText(0, "c - Scan Completed");
    QCOMPARE(list.item(0), QString("c - Scan Completed"));
    // A row out of range gives an empty string.
    QCOMPARE(list.item(99), QString());
}

void TestListBox::sortingAnUnsortedList()
{
    TListBox list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems({"c", "A", "b"});
    list.setSelected(0, true); // c
    // Turning sorting on reorders the existing items, and the selection follows c to row 2.
    list.setSorted(true);
    QCOMPARE(list.items(), (QStringList{"A", "b", "c"}));
    QVERIFY(list.isSelected(2));
    QCOMPARE(list.selCount(), 1);
}

void TestListBox::sortedReplaceMovesTheItem()
{
    TListBox list;
    list.setSorted(true);
    list.addItems({"a", "b", "c"});
    // New text in a sorted list moves the item to its sorted place.
    list.setItemText(0, "d");
    QCOMPARE(list.items(), (QStringList{"b", "c", "d"}));
}

void TestListBox::userMouseAndKeysUpdateSelCountAndSignal()
{
    ShownList shown(60);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy user(&list, &TListBox::userSelectionChanged);

    // A plain click selects one row and emits once.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, shown.centreOf(2));
    QCOMPARE(list.selCount(), 1);
    QVERIFY(list.isSelected(2));
    QCOMPARE(user.count(), 1);

    // Shift+click selects rows 2 to 5, which is 4 rows, with one more signal.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, shown.centreOf(5));
    QCOMPARE(list.selCount(), 4);
    QCOMPARE(user.count(), 2);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, shown.centreOf(20)); // other column
    QCOMPARE(list.selCount(), 5);
    QVERIFY(list.isSelected(20));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, shown.centreOf(3));
    QCOMPARE(list.selCount(), 4);
    QVERIFY(!list.isSelected(3));
    // Each of the four clicks emitted exactly once.
    QCOMPARE(user.count(), 4);

    QTest::keyClick(list.viewport(), Qt::Key_Down); // moves to 4 and selects only it
    QCOMPARE(list.selCount(), 1);
    QVERIFY(list.isSelected(4));
    QCOMPARE(user.count(), 5);

    // A click on the one selected item changes nothing and says nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, shown.centreOf(4));
    QCOMPARE(user.count(), 5);
    QVERIFY(mirrorsSelectionModel(list));
}

void TestListBox::shiftEndSelectsToTheEnd()
{
    ShownList shown(300);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Set by code before the spy exists, so it adds no signal count.
    list.setSelection(pattern(300, "alternate"));
    QSignalSpy user(&list, &TListBox::userSelectionChanged);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, shown.centreOf(10));
    QTest::keyClick(list.viewport(), Qt::Key_End, Qt::ShiftModifier);
    // The click leaves only row 10 selected. Shift+End then selects rows 10 to 299, which is 290
    // rows, and row 9, selected by the pattern, stays cleared.
    QCOMPARE(list.selCount(), 290);
    QVERIFY(!list.isSelected(9));
    QVERIFY(list.isSelected(299));
    QCOMPARE(user.count(), 2);
    QVERIFY(mirrorsSelectionModel(list));

    // Ctrl+A selects all 300 rows and emits once more.
    QTest::keyClick(list.viewport(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list.selCount(), 300);
    QCOMPARE(user.count(), 3);
}

void TestListBox::shiftClickReplacesOnlyTheShiftPart()
{
    ShownList shown(40);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, shown.centreOf(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, shown.centreOf(10));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, shown.centreOf(14));
    std::vector<bool> expected(40, false);
    // The Ctrl+click sets the anchor at 10, so Shift+click on 14 adds rows 10 to 14 and keeps row
    // 0.
    for (int row : {0, 10, 11, 12, 13, 14})
        expected[size_t(row)] = true;
    QCOMPARE(list.selection(), expected);
    // A second Shift+click moves the end of the range; the Ctrl part stays.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, shown.centreOf(11));
    // The range shrinks to rows 10 and 11, and row 0 stays, for 3 in all.
    expected[12] = expected[13] = expected[14] = false;
    QCOMPARE(list.selection(), expected);
    QCOMPARE(list.selCount(), 3);
    QVERIFY(mirrorsSelectionModel(list));
    // Ctrl+click on a selected row takes it out.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, shown.centreOf(0));
    QVERIFY(!list.isSelected(0));
    QCOMPARE(list.selCount(), 2);
}

void TestListBox::codeChangesDoNotSignal()
{
    ShownList shown(40);
    TListBox& list = shown.list;
    QSignalSpy user(&list, &TListBox::userSelectionChanged);
    // Every change below is made by code, so none may emit userSelectionChanged.
    list.setSelection(pattern(40, "alternate"));
    list.setSelected(1, true);
    list.invertSelection();
    list.selectAll();
    list.removeItem(0);
    list.setItemText(0, "zzz@example.com");
    list.addItem("aaa@example.com");
    list.addItems({"bbb@example.com", "zzzz@example.com"});
    list.clearSelection();
    list.setItemIndex(3);
    list.setSelected(2, true);
    list.clear();
    QCOMPARE(user.count(), 0);
    QCOMPARE(list.selCount(), 0);
}

void TestListBox::setSelectionAppliesExactlyTheRows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("none to alternate") << "none"
                                       << "alternate";
    QTest::newRow("alternate to runs") << "alternate"
                                       << "runs";
    QTest::newRow("runs to all") << "runs"
                                 << "all";
    QTest::newRow("all to none") << "all"
                                 << "none";
    QTest::newRow("alternate to last") << "alternate"
                                       << "last";
}

void TestListBox::setSelectionAppliesExactlyTheRows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    TListBox list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems(numbered(50));
    list.setSelection(pattern(50, from));
    // The list goes straight from one pattern to another and must both add and remove rows to
    // match exactly.
    list.setSelection(pattern(50, to));
    const std::vector<bool> expected = pattern(50, to);
    QCOMPARE(list.selection(), expected);
    QCOMPARE(list.selCount(), int(std::count(expected.begin(), expected.end(), true)));
    QVERIFY(mirrorsSelectionModel(list));

    // A short vector leaves the rest unselected; a long one is cut.
    list.setSelection({true});
    QCOMPARE(list.selCount(), 1);
    list.setSelection(std::vector<bool>(80, true));
    // 80 flags on 50 items select just the 50.
    QCOMPARE(list.selCount(), 50);
}

void TestListBox::invertTwiceRestores()
{
    TListBox list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems(numbered(31));
    list.setSelection(pattern(31, "runs"));
    const std::vector<bool> before = list.selection();
    list.invertSelection();
    // "runs" over 31 rows selects 3-5, 9-11, 15-17, 21-23 and 27-29, which is 15 rows, so
    // inverting leaves 16. Row 0 was unselected, so it is selected now.
    QCOMPARE(list.selCount(), 31 - int(std::count(before.begin(), before.end(), true)));
    QVERIFY(list.isSelected(0));
    list.invertSelection();
    QCOMPARE(list.selection(), before);
    QVERIFY(mirrorsSelectionModel(list));
}

void TestListBox::removingShiftsTheSelection()
{
    TListBox list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems(numbered(6));
    list.setSelected(1, true);
    list.setSelected(3, true);
    // Removing row 1 drops its flag and moves row 3's flag to row 2.
    list.removeItem(1);
    QCOMPARE(list.selCount(), 1);
    QCOMPARE(list.selection(), (std::vector<bool>{false, false, true, false, false}));
    list.removeItem(0);
    QVERIFY(list.isSelected(1));
    // The list is unsorted, so zzz is appended with an unselected flag, giving five flags.
    list.addItem("zzz");
    QCOMPARE(list.selection(), (std::vector<bool>{false, true, false, false, false}));
    QVERIFY(mirrorsSelectionModel(list));
}

void TestListBox::singleSelection()
{
    TListBox list;
    // Without ExtendedSelection the rows below show at most one row selected at a time.
    list.addItems(numbered(10));
    QCOMPARE(list.itemIndex(), -1);
    list.setItemIndex(3);
    QCOMPARE(list.itemIndex(), 3);
    QCOMPARE(list.selCount(), 1);
    // Selecting row 5 replaces row 3.
    list.setSelected(5, true);
    std::vector<bool> onlyFive(10, false);
    onlyFive[5] = true;
    QCOMPARE(list.selection(), onlyFive);
    list.selectAll();
    QCOMPARE(list.selCount(), 1);
    // An index of -1 clears the selection.
    list.setItemIndex(-1);
    QCOMPARE(list.selCount(), 0);
}

void TestListBox::threeColumnsSideBySide()
{
    ShownList shown(40, 3);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int width = list.viewport()->width();
    const auto rect = [&](int row) { return list.visualRect(list.model()->index(row, 0)); };
    int perColumn = 0;
    // Counts the items in the first column by their left edge at x = 0.
    while (perColumn < list.count() && rect(perColumn).x() == 0)
        ++perColumn;
    // A column holds the items that fit in the list's height, then the next column starts.
    QVERIFY(perColumn > 1);
    QVERIFY(perColumn * list.itemHeight() <= list.viewport()->height());
    for (int column = 0; column < 3; ++column) {
        const QRect top = rect(column * perColumn);
        // Each column is a third of the viewport: column c starts at c * (width / 3).
        QCOMPARE(top.x(), column * (width / 3));
        QCOMPARE(top.y(), 0);
        QCOMPARE(top.width(), width / 3);
        QCOMPARE(top.height(), list.itemHeight());
        // The second item of each column sits one item height below the first.
        QCOMPARE(rect(column * perColumn + 1).y(), list.itemHeight());
    }
    // More columns than fit: the list scrolls sideways.
    QVERIFY(list.horizontalScrollBar()->maximum() > 0);

    list.setColumns(2);
    // The layout may change only after events are processed, so QTRY waits for it.
    QTRY_COMPARE(rect(perColumn).x(), width / 2);
    QCOMPARE(list.columns(), 2);
}

void TestListBox::scrollsSidewaysByColumns()
{
    ShownList shown(300, 3);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto rect = [&](int row) { return list.visualRect(list.model()->index(row, 0)); };
    int perColumn = 0;
    // Stops at the first item of the second column; with 300 items that row exists.
    while (rect(perColumn).x() == 0)
        ++perColumn;
    QScrollBar* bar = list.horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Moves the bar by one single step.
    bar->setValue(bar->value() + bar->singleStep());
    // One step brings the second column to the left edge, whole.
    QTRY_COMPARE(rect(perColumn).x(), 0);
    // A right edge of -1 means the first column now lies wholly left of the viewport.
    QCOMPARE(rect(0).right(), -1);
    QCOMPARE(rect(perColumn).width(), list.viewport()->width() / 3);
}

void TestListBox::itemHeightIsThirteenWhereTheFontAllows()
{
    TListBox list;
    QFont small = list.font();
    small.setPixelSize(8);
    list.setFont(small);
    // An 8-pixel font still gives 13-pixel items; a larger font uses the font's own line height.
    QCOMPARE(list.itemHeight(), 13);
    QFont large = small;
    large.setPixelSize(30);
    list.setFont(large);
    QCOMPARE(list.itemHeight(), QFontMetrics(large).height());
}

void TestListBox::noColumnsIsOneColumn()
{
    // Zero columns lays items out as one column: every item at x = 0, stacked, with a vertical
    // scroll bar.
    ShownList shown(20, 0);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    for (int row = 0; row < 20; ++row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QCOMPARE(rect.x(), 0);
        QCOMPARE(rect.y(), row * list.itemHeight());
    }
    QVERIFY(list.verticalScrollBar()->maximum() > 0);
}

void TestListBox::redrawSuspendedUntilTheOutermostEnd()
{
    ShownList shown(20);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Counts paint events on the viewport without stopping them, since it returns false.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    list.viewport()->installEventFilter(&counter);
    list.beginUpdate();
    list.beginUpdate();
    list.selectAll();
    list.addItem("aaa@example.com");
    list.invertSelection();
    list.endUpdate();
    // Two begins need two ends; after the first end the list is still held, and no paint arrives
    // within 50 ms.
    QVERIFY(list.isUpdating());
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);
    list.endUpdate();
    QVERIFY(!list.isUpdating());
    // The outermost end lets the held changes repaint.
    QTRY_VERIFY(counter.paints > 0);
    list.endUpdate(); // unbalanced end is harmless
    QVERIFY(!list.isUpdating());
}

void TestListBox::selectedItemsDrawnHighlighted()
{
    ShownList shown(40);
    TListBox& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setSelection(pattern(40, "alternate"));
    const QImage image = list.viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto colourAt = [&](int row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        // Samples 3 pixels inside the item's right edge at mid-height, scaled by the image's
        // device pixel ratio.
        return QColor(image.pixel(int((rect.right() - 3) * ratio), int(rect.center().y() * ratio)));
    };
    // The style may shade the highlight slightly from item to item.
    const auto near = [](const QColor& a, const QColor& b) {
        // Colours count as near when the red, green and blue differences add up to less than 24.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    const QColor plain = colourAt(1);
    const QColor selected = colourAt(0);
    QVERIFY(!near(selected, plain));
    for (int row : {2, 14, 20}) // several columns
        QVERIFY2(near(colourAt(row), selected), qPrintable(colourAt(row).name()));
    // Unselected rows must match the plain colour exactly.
    for (int row : {3, 15, 21})
        QCOMPARE(colourAt(row), plain);
    list.invertSelection();
    const QImage inverted = list.viewport()->grab().toImage();
    const QRect first = list.visualRect(list.model()->index(2, 0)); // not the current item
    // After inverting, row 2 is unselected and drawn plain.
    QCOMPARE(QColor(inverted.pixel(int((first.right() - 3) * ratio), int(first.center().y() * ratio))), plain);
}

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
