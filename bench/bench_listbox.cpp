// Timings of the address list control with many entries: refilling, painting, mouse and
// keyboard selection and the whole-selection commands, at 3,000 and 30,000 entries.
// Runs headless; prints the median of several runs of each operation and the growth
// from the small to the large list.
#include "controls/ListBox.h"
#include "harvest/AddressOrder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using sorvane::TListBoxTabs;

namespace {

constexpr int runs = 7;

QStringList sortedAddresses(int count)
{
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(QStringLiteral("someone.%1@mail%2.example.com").arg(i, 6, 10, QLatin1Char('0')).arg(i % 97));
    return items;
}

std::vector<bool> alternate(int count)
{
    std::vector<bool> flags(static_cast<size_t>(count), false);
    for (int i = 0; i < count; i += 2)
        flags[size_t(i)] = true;
    return flags;
}

// Handles the events queued so far, so that repaints and layout an operation posts are counted
// with that operation rather than with the next run.
void settle()
{
    QCoreApplication::processEvents();
}

// One shown list of count entries. Every operation of one size runs on this same instance, so the
// entries added and removed by earlier operations are still there for later ones.
struct Bench {
    TListBoxTabs list;
    QStringList items;
    sorvane::AddressOrder order;

    explicit Bench(int count) : items(sortedAddresses(count))
    {
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The comparator captures this, so a Bench must stay where it was built.
        list.setSorted(true, [this](QStringView a, QStringView b) { return order.compare(a, b); });
        list.setColumns(3);
        list.resize(580, 300);
        // The list must be exposed before painting and clicking, so that visualRect and the
        // viewport give real positions.
        list.show();
        (void)QTest::qWaitForWindowExposed(&list);
        list.addItems(items);
        settle();
    }
    // The viewport point at the centre of the row's cell in column 0, where the clicks land.
    QPoint centreOf(int row) const { return list.visualRect(list.model()->index(row, 0)).center(); }

    // Median milliseconds of `work`, each run after an untimed `prepare`.
    double median(const std::function<void()>& prepare, const std::function<void()>& work)
    {
        std::vector<double> times;
        // For each run, prepare and one settle are left out of the time, and the timed span ends
        // with a settle. The times are then sorted, and the middle one is taken: index 3 of 7.
        for (int run = 0; run < runs; ++run) {
            prepare();
            settle();
            QElapsedTimer timer;
            timer.start();
            work();
            settle();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
};

struct Operation {
    const char* name;
    std::function<void(Bench&)> prepare;
    std::function<void(Bench&)> work;
};

std::vector<Operation> operations()
{
    const auto none = [](Bench&) {};
    const auto alternating = [](Bench& b) { b.list.setSelection(alternate(b.list.count())); };
    return {
        {"refill (clear + addItems, sorted)", none,
         [](Bench& b) {
             b.list.clear();
             b.list.addItems(b.items);
         }},
        {"addItem one entry (sorted place)", none, [](Bench& b) { b.list.addItem("m.added@example.com"); }},
        {"removeItem one entry", none, [](Bench& b) { b.list.removeItem(b.list.count() / 2); }},
        {"paint once, 3 columns, no selection", [](Bench& b) { b.list.clearSelection(); },
         [](Bench& b) { b.list.viewport()->repaint(); }},
        {"paint once, alternating selection", alternating, [](Bench& b) { b.list.viewport()->repaint(); }},
        {"click over alternating selection", alternating,
         [](Bench& b) { QTest::mouseClick(b.list.viewport(), Qt::LeftButton, {}, b.centreOf(5)); }},
        {"Ctrl+click over alternating selection", alternating,
         [](Bench& b) { QTest::mouseClick(b.list.viewport(), Qt::LeftButton, Qt::ControlModifier, b.centreOf(7)); }},
        {"Shift+End over alternating selection",
         [](Bench& b) {
             b.list.setSelection(alternate(b.list.count()));
             b.list.setItemIndex(3);
         },
         [](Bench& b) { QTest::keyClick(b.list.viewport(), Qt::Key_End, Qt::ShiftModifier); }},
        {"click, then Shift+click at the end", [](Bench& b) { b.list.clearSelection(); },
         [](Bench& b) {
             QTest::mouseClick(b.list.viewport(), Qt::LeftButton, {}, b.centreOf(1));
             // The last row must be scrolled into view and laid out first, or its centreOf point
             // would fall outside the viewport.
             b.list.scrollTo(b.list.model()->index(b.list.count() - 1, 0));
             QCoreApplication::processEvents();
             QTest::mouseClick(b.list.viewport(), Qt::LeftButton, Qt::ShiftModifier, b.centreOf(b.list.count() - 1));
         }},
        {"setSelection alternating (from none)", [](Bench& b) { b.list.clearSelection(); }, alternating},
        {"selectAll over alternating selection", alternating, [](Bench& b) { b.list.selectAll(); }},
        {"invertSelection of alternating", alternating, [](Bench& b) { b.list.invertSelection(); }},
        {"clearSelection of alternating", alternating, [](Bench& b) { b.list.clearSelection(); }},
        {"selection() + selCount()", alternating,
         [](Bench& b) {
             const std::vector<bool> copy = b.list.selection();
             // The volatile store keeps the two calls from being dropped as unused work.
             volatile int count = b.list.selCount() + int(copy.size());
             (void)count;
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when the caller has not already chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<Operation> ops = operations();
    std::vector<double> small;
    std::vector<double> large;
    {
        // Each list lives in its own scope, so the small one is gone before the large one is
        // built.
        Bench bench(3000);
        for (const Operation& op : ops)
            small.push_back(bench.median([&] { op.prepare(bench); }, [&] { op.work(bench); }));
    }
    {
        Bench bench(30000);
        for (const Operation& op : ops)
            large.push_back(bench.median([&] { op.prepare(bench); }, [&] { op.work(bench); }));
    }
    std::printf("Address list (TListBoxTabs, 3 columns, 580x300), median of %d runs, ms\n", runs);
    std::printf("%-42s %10s %10s %8s\n", "operation", "3,000", "30,000", "ratio");
    for (size_t i = 0; i < ops.size(); ++i)
        std::printf("%-42s %10.3f %10.3f %8.1f\n", ops[i].name, small[i], large[i],
                    small[i] > 0 ? large[i] / small[i] : 0.0);
    return 0;
}
