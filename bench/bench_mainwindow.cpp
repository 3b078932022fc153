// Times the list commands, the list refill, painting and mouse/keyboard selection on the real main
// window (headless), at 3,000 and 30,000 addresses, and a scan of one large text file through the
// window against sorvane-scan on the same file.
//
// Usage: bench_mainwindow [--scan-mib N] [--no-scan] [--runs N] [--dir DIR] [--only TEXT]
//   --scan-mib N  size of the generated text file for the scan comparison (default 256)
//   --no-scan     leave out the scan comparison
//   --runs N      repetitions per list figure (default 7; the scan runs 3 times each)
//   --dir DIR     where to write the generated file (default: a temporary folder)
//   --only TEXT   time only the list figures whose name contains TEXT (for profiling one)
#include "BenchRandom.h"
#include "BenchTiming.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "harvest/AddressOrder.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"
#include "prefs/SorvProPref.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

using namespace sorvane;

namespace {

using sorvane::bench::median;
using sorvane::bench::Random;

// printTable fails a targeted row whose median at 30,000 entries exceeds this many milliseconds.
constexpr double kLimitMs = 20.0;
// Also a printTable limit: the 30,000-entry median divided by the 3,000-entry median may be at
// most this. For example, 1.2 ms and 19 ms give 15.8, which is GROWS.
constexpr double kGrowthLimit = 15.0;
// compareScans passes when the window's median scan time divided by sorvane-scan's is at most
// this. For example, 1150 ms against 1000 ms gives exactly 1.15, which still passes.
constexpr double kScanRatioLimit = 1.15;

// n distinct addresses; every other one is in "example.com", the rest in "example.org".
QStringList makeAddresses(int n)
{
    QStringList list;
    list.reserve(n);
    // The fixed seed makes every run of the benchmark build the same lists, so figures from
    // different runs compare the same data.
    Random random(42);
    for (int i = 0; i < n; ++i) {
        QString local;
        // The random prefix alone does not keep addresses apart. Distinctness comes from the five
        // index letters appended below.
        const int length = 3 + int(random.below(6));
        for (int k = 0; k < length; ++k)
            local += QChar(u'a' + char16_t(random.below(26)));
        // Appends i in base 26, least significant digit first. For example, i = 27 gives 27 % 26 =
        // 1 ('b'), then 1 ('b'), then three 'a', so the suffix is "bbaaa". This keeps all n
        // addresses distinct for n up to 26^5.
        int index = i;
        for (int k = 0; k < 5; ++k) {
            local += QChar(u'a' + char16_t(index % 26));
            index /= 26;
        }
        // Even indices get example.com. For the even sizes used here, exactly n / 2 addresses
        // match, which the Find check counts on.
        list.append(local + (i % 2 == 0 ? QStringLiteral("@example.com") : QStringLiteral("@example.org")));
    }
    return list;
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Uses nanoseconds rather than milliseconds because many list figures last well under one
    // millisecond.
    return double(timer.nsecsElapsed()) / 1e6;
}

void trigger(TForm1& form, const char* name)
{
    // Looks the action up by name. A missing or disabled action only prints a warning; the timed
    // run then does nothing, and the operation's check reports it.
    QAction* action = form.action(QString::fromLatin1(name));
    if (!action || !action->isEnabled())
        std::fprintf(stderr, "warning: action %s is not available\n", name);
    else
        action->trigger();
}

enum class Pick { None, Half, All };

// Refills the list when it lost entries, then sets the selection behind the commands' back.
void prepare(TForm1& form, const QStringList& addresses, Pick pick)
{
    TListBoxTabs* list = form.addressList();
    // Refills only when the size differs. This happens after Delete has removed half the list, or
    // when runTable switches between 3,000 and 30,000 entries; otherwise the list is reused and no
    // refill cost is paid.
    if (list->count() != addresses.size()) {
        list->clear();
        list->addItems(addresses);
    }
    // Half marks indices 0, 2, 4, …, so 3,000 entries get 1,500 selected. This is the n / 2 that
    // the Invert and Find checks expect.
    std::vector<bool> selected(size_t(list->count()), pick == Pick::All);
    if (pick == Pick::Half)
        for (size_t i = 0; i < selected.size(); i += 2)
            selected[i] = true;
    list->setSelection(selected);
    form.Displaystatus();
}

// One timed figure. Only run lies inside the clock; setup and check run before and after it on
// every repetition.
struct Operation {
    const char* name;
    // Outside the timing: the list, the selection and the dialog answers the command takes.
    std::function<void(TForm1&, const QStringList&)> setup;
    std::function<void(TForm1&)> run;
    // A quick check that the command did its work (else the figure means nothing).
    std::function<bool(TForm1&, int)> check;
    // False for a figure shown for information, which the targets do not apply to.
    bool targeted = true;
};

struct Timing {
    double median = 0;
    double min = 0;
};

// small holds the figures at 3,000 entries and large those at 30,000.
struct Row {
    QString name;
    Timing small;
    Timing large;
    bool targeted = true;
};

// Counts the paint events of the address list's viewport, so that a repaint that draws nothing
// is not taken for a fast one.
class PaintCounter : public QObject {
public:
    // The Paint operation resets this before each repaint and expects exactly 1 afterwards.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base filter returns false, so the paint event still reaches the viewport and is
        // really drawn.
        return QObject::eventFilter(watched, event);
    }
};

PaintCounter& paintCounter()
{
    // A function-local static is built on first use and destroyed after main returns. It therefore
    // outlives the form, whose viewport it filters.
    static PaintCounter counter;
    return counter;
}

class Bench {
public:
    Bench(const QString& workDir, int runs) : m_workDir(workDir), m_runs(runs) {}

    // Each repetition runs setup, then the timed run, then the check. A failed check only warns,
    // so a figure is still produced. Returns the median and the fastest of m_runs times; main
    // keeps m_runs at 1 or more, so min_element never sees an empty vector.
    Timing measure(TForm1& form, const QStringList& addresses, const Operation& op)
    {
        std::vector<double> times;
        for (int r = 0; r < m_runs; ++r) {
            op.setup(form, addresses);
            times.push_back(elapsedMs([&] { op.run(form); }));
            if (!op.check(form, int(addresses.size())))
                std::fprintf(stderr, "warning: %s did not do its work at %lld entries\n", op.name,
                             static_cast<long long>(addresses.size()));
        }
        // Answers queued by a setup but never consumed are cleared here, so they cannot answer a
        // dialog in the next operation.
        if (Dialogs::hasPendingAnswers()) {
            std::fprintf(stderr, "warning: %s left dialog answers unused\n", op.name);
            Dialogs::clearTestState();
        }
        return {median(times), *std::min_element(times.begin(), times.end())};
    }

    std::vector<Operation> commands() const
    {
        // All save operations share one output file. Each setup deletes it first, so the existence
        // check proves that this very run wrote it.
        const QString out = m_workDir + QStringLiteral("/export.out");
        return {
            {"Select All", [](TForm1& f, const QStringList& a) { prepare(f, a, Pick::None); },
             [](TForm1& f) { trigger(f, "SelectAll1"); }, [](TForm1& f, int n) { return f.selectedCount() == n; }},
            {"Select None", [](TForm1& f, const QStringList& a) { prepare(f, a, Pick::All); },
             [](TForm1& f) { trigger(f, "ClearSelection1"); }, [](TForm1& f, int) { return f.selectedCount() == 0; }},
            {"Invert Selection", [](TForm1& f, const QStringList& a) { prepare(f, a, Pick::Half); },
             [](TForm1& f) { trigger(f, "InvertSelection1"); },
             [](TForm1& f, int n) { return f.selectedCount() == n / 2; }},
            {"Find",
             [](TForm1& f, const QStringList& a) {
                 // Find with "example.com" should select the even-index half, n / 2 entries.
                 prepare(f, a, Pick::None);
                 Dialogs::setNextInput(QStringLiteral("example.com"));
             },
             [](TForm1& f) { trigger(f, "Find1"); }, [](TForm1& f, int n) { return f.selectedCount() == n / 2; }},
            {"Delete (half selected)",
             [](TForm1& f, const QStringList& a) {
                 // The queued Yes answers the delete confirmation. The check expects n / 2 entries
                 // left, and the next setup's prepare refills the list because its size changed.
                 prepare(f, a, Pick::Half);
                 Dialogs::setNextAnswer(Dialogs::Answer::Yes);
             },
             [](TForm1& f) { trigger(f, "Delete1"); }, [](TForm1& f, int n) { return f.addressCount() == n / 2; }},
            {"Copy (half selected)", [](TForm1& f, const QStringList& a) { prepare(f, a, Pick::Half); },
             [](TForm1& f) { trigger(f, "Copy1"); }, [](TForm1& f, int) { return !f.busy(); }},
            {"Save list as delimited text",
             [out](TForm1& f, const QStringList& a) {
                 // Deleting the previous output keeps a stale file from passing the exists check.
                 prepare(f, a, Pick::None);
                 QFile::remove(out);
                 Dialogs::setNextSaveFile(out);
             },
             [](TForm1& f) { trigger(f, "DelimitedText1"); }, [out](TForm1&, int) { return QFile::exists(out); }},
            {"Save list as web page",
             [out](TForm1& f, const QStringList& a) {
                 prepare(f, a, Pick::None);
                 QFile::remove(out);
                 Dialogs::setNextSaveFile(out);
             },
             [](TForm1& f) { trigger(f, "HTML1"); }, [out](TForm1&, int) { return QFile::exists(out); }},
        };
    }

    // The list as the scan leaves it, painting, and selecting with the mouse and the keyboard.
    std::vector<Operation> viewOperations() const
    {
        // Returns the centre of the row's rectangle in viewport coordinates, which is where the
        // QTest clicks below land.
        auto itemCentre = [](TForm1& f, int row) {
            TListBoxTabs* list = f.addressList();
            return list->visualRect(list->model()->index(row, 0)).center();
        };
        const QString dir = m_workDir;
        return {
            {"Scan of a file of N addresses",
             [dir](TForm1& f, const QStringList& a) {
                 // One file per list size, written only when missing, so later repetitions reuse
                 // it. Each address is joined to the next by a space and a newline.
                 const QString path = dir + QStringLiteral("/addresses-%1.txt").arg(a.size());
                 if (!QFile::exists(path)) {
                     QFile file(path);
                     if (file.open(QIODevice::WriteOnly))
                         file.write(a.join(QStringLiteral(" \n")).toLatin1());
                 }
                 // Clears the list and the scan history and queues the file for SelectFiles1, so
                 // only the scan itself (scan1) is timed. This figure is untargeted and is printed
                 // as "info".
                 f.addressList()->clear();
                 f.Displaystatus();
                 f.ClearScanHistory1Click();
                 Dialogs::setNextOpenFiles({path});
                 trigger(f, "SelectFiles1");
             },
             [](TForm1& f) { trigger(f, "scan1"); }, [](TForm1& f, int n) { return f.addressCount() == n; }, false},
            {"Refill list (clear + addItems)",
             [](TForm1& f, const QStringList&) {
                 // The setup only empties the list. The timed refill takes its entries from
                 // m_current because run receives only the form.
                 f.addressList()->clear();
                 f.Displaystatus();
             },
             [this](TForm1& f) {
                 f.addressList()->clear();
                 // m_current is set by runTable through setCurrent before each measure, so it
                 // matches the size being timed.
                 f.addressList()->addItems(m_current);
                 f.Displaystatus();
             },
             [](TForm1& f, int n) { return f.addressCount() == n; }},
            {"Paint list in 3 columns", [](TForm1& f, const QStringList& a) { prepare(f, a, Pick::Half); },
             [](TForm1& f) {
                 // QWidget::repaint paints at once, so the count is final when the check runs.
                 paintCounter().paints = 0;
                 f.addressList()->viewport()->repaint();
             },
             [](TForm1&, int) { return paintCounter().paints == 1; }},
            {"Mouse click on an item", [](TForm1& f, const QStringList& a) { prepare(f, a, Pick::Half); },
             [itemCentre](TForm1& f) {
                 // A plain click on row 1 replaces the half selection, leaving one selected item.
                 QTest::mouseClick(f.addressList()->viewport(), Qt::LeftButton, {}, itemCentre(f, 1));
             },
             [](TForm1& f, int) { return f.selectedCount() == 1; }},
            {"Ctrl+click on an item",
             [itemCentre](TForm1& f, const QStringList& a) {
                 prepare(f, a, Pick::None);
                 // Clicking row 0 first leaves a single selection. The timed Ctrl+click on row 2
                 // then adds to it, making 2.
                 QTest::mouseClick(f.addressList()->viewport(), Qt::LeftButton, {}, itemCentre(f, 0));
             },
             [itemCentre](TForm1& f) {
                 QTest::mouseClick(f.addressList()->viewport(), Qt::LeftButton, Qt::ControlModifier, itemCentre(f, 2));
             },
             [](TForm1& f, int) { return f.selectedCount() == 2; }},
            {"Shift+End from the first item",
             [itemCentre](TForm1& f, const QStringList& a) {
                 prepare(f, a, Pick::None);
                 // The click makes row 0 current, and setFocus sends the key event to the list.
                 // Shift+End should then select all n entries.
                 QTest::mouseClick(f.addressList()->viewport(), Qt::LeftButton, {}, itemCentre(f, 0));
                 f.addressList()->setFocus();
             },
             [](TForm1& f) { QTest::keyClick(f.addressList(), Qt::Key_End, Qt::ShiftModifier); },
             [](TForm1& f, int n) { return f.selectedCount() == n; }},
        };
    }

    void setCurrent(const QStringList& addresses) { m_current = addresses; }

private:
    QString m_workDir;
    int m_runs;
    QStringList m_current;
};

bool printTable(const char* title, const std::vector<Row>& rows)
{
    bool ok = true;
    std::printf("\n%s\n", title);
    std::printf("%-34s %13s %14s %7s %10s %11s %9s  %s\n", "operation", "median ms 3k", "median ms 30k", "ratio",
                "min ms 3k", "min ms 30k", "min ratio", "verdict");
    for (const Row& row : rows) {
        // The ratio falls back to 0 when the small median is 0, avoiding a division by zero.
        const double ratio = row.small.median > 0 ? row.large.median / row.small.median : 0;
        const bool fast = row.large.median <= kLimitMs;
        const bool flat = ratio <= kGrowthLimit;
        // Untargeted rows are shown as "info" and never affect the result. SLOW takes precedence
        // over GROWS when a row misses both limits.
        const char* verdict = !row.targeted ? "info" : (fast && flat ? "ok" : (!fast ? "SLOW" : "GROWS"));
        ok = ok && (!row.targeted || (fast && flat));
        // The min columns are shown for information only; the verdict uses medians.
        const double minRatio = row.small.min > 0 ? row.large.min / row.small.min : 0;
        std::printf("%-34s %13.3f %14.3f %7.2f %10.3f %11.3f %9.2f  %s\n", qPrintable(row.name), row.small.median,
                    row.large.median, ratio, row.small.min, row.large.min, minRatio, verdict);
    }
    return ok;
}

std::vector<Row> runTable(TForm1& form, Bench& bench, const std::vector<Operation>& ops, const QString& only)
{
    // In the order the scan's master set hands them to the list.
    const AddressOrder order;
    // The list is taken by value and returned sorted, so makeAddresses' result is not altered in
    // place.
    auto sorted = [&order](QStringList list) {
        std::sort(list.begin(), list.end(), [&order](const QString& a, const QString& b) {
            return order.compare(QStringView(a), QStringView(b)) < 0;
        });
        return list;
    };
    const QStringList small = sorted(makeAddresses(3000));
    const QStringList large = sorted(makeAddresses(30000));
    std::vector<Row> rows;
    for (const Operation& op : ops) {
        // An empty filter string matches every name, so without --only all figures run.
        if (!QString::fromLatin1(op.name).contains(only, Qt::CaseInsensitive))
            continue;
        Row row;
        row.name = QString::fromLatin1(op.name);
        row.targeted = op.targeted;
        // setCurrent must precede each measure, because the refill operation reads the current
        // list rather than its argument.
        bench.setCurrent(small);
        row.small = bench.measure(form, small, op);
        bench.setCurrent(large);
        row.large = bench.measure(form, large, op);
        rows.push_back(row);
    }
    return rows;
}

// Mixed text: words, markup, numbers, 8-bit bytes, and an address about every 2 KB, drawn from a
// pool of 20,000 so that the list never passes its default maximum of 30,000.
bool generateMixedFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    // An existing file of exactly the wanted size is reused without reading its contents.
    if (file.exists() && file.size() == bytes)
        return true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    static const char* const kWords[] = {"the",  "Mail", "<p>",       "</td>", "&nbsp;", "2024", "x@y",    "a.b",
                                         "from", "To:",  "\xe9t\xe9", "user",  "12.5",   "<br>", "report", "\xc3\xa9"};
    // makeAddresses is seeded the same way, so the pool of 20,000 is the same on every call.
    const QStringList pool = makeAddresses(20000);
    Random random(7);
    QByteArray chunk;
    chunk.reserve(1 << 20);
    qint64 written = 0;
    // The first address comes after about 2,048 bytes. After that, each gap is 1,536 plus
    // random.below(1024) bytes.
    qint64 nextAddress = 2048;
    while (written + chunk.size() < bytes) {
        if (written + chunk.size() >= nextAddress) {
            chunk += pool.at(int(random.below(20000))).toLatin1();
            chunk += ' ';
            nextAddress += 1536 + random.below(1024);
        } else {
            chunk += kWords[random.below(16)];
            chunk += random.below(8) == 0 ? '\n' : ' ';
        }
        // The chunk is written out in 1 MiB pieces so that memory stays bounded for large files.
        if (chunk.size() >= (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            written += chunk.size();
            chunk.clear();
        }
    }
    // The last piece may run past the requested size. Cutting it to the exact byte count, even
    // mid-word, keeps the size check at the top matching on later runs.
    chunk.truncate(int(bytes - written));
    return file.write(chunk) == chunk.size() && file.flush();
}

// Reads the file once so that both sides find it in the page cache.
void warmUp(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        while (!file.read(1 << 20).isEmpty()) {
        }
}

double scanThroughWindow(TForm1& form, const QString& path)
{
    // Uses the same untimed preparation as the scan operation in viewOperations; only the scan1
    // trigger is inside the clock.
    form.addressList()->clear();
    form.Displaystatus();
    form.ClearScanHistory1Click();
    Dialogs::setNextOpenFiles({path});
    trigger(form, "SelectFiles1");
    const double ms = elapsedMs([&] { trigger(form, "scan1"); });
    std::fprintf(stderr, "  window scan: %.0f ms, %d addresses\n", ms, form.addressCount());
    return ms;
}

double scanWithCli(const QString& cli, const QString& path)
{
    QProcess process;
    // Both output streams are discarded, so the timing covers scanning, not the terminal.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice()); // its per-file report
    QElapsedTimer timer;
    // The clock covers process start and exit as well as the scan. A failed run only warns, and
    // its time still counts toward the median.
    timer.start();
    process.start(cli, {path});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "warning: sorvane-scan failed (exit %d)\n", process.exitCode());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::fprintf(stderr, "  sorvane-scan: %.0f ms\n", ms);
    return ms;
}

bool compareScans(TForm1& form, const QString& dir, qint64 mib)
{
    // The command-line scanner is expected in the same folder as this program.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/sorvane-scan");
    if (!QFile::exists(cli)) {
        std::printf("\nscan comparison skipped: %s is missing (build the sorvane-scan target)\n", qPrintable(cli));
        return false;
    }
    const QString path = dir + QStringLiteral("/mixed-%1mib.txt").arg(mib);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
    // mib << 20 converts MiB to bytes; the default 256 gives 268,435,456 bytes.
    if (!generateMixedFile(path, mib << 20)) {
        std::printf("\ncannot write %s\n", qPrintable(path));
        return false;
    }
    warmUp(path);
    std::vector<double> window;
    std::vector<double> command;
    for (int r = 0; r < 3; ++r) { // taking turns, so that neither side gets the quieter moments
        window.push_back(scanThroughWindow(form, path));
        command.push_back(scanWithCli(cli, path));
    }
    const double w = median(window);
    const double c = median(command);
    const double ratio = w / c;
    std::printf("\nScan of a %lld MiB mixed text file (median of 3)\n", static_cast<long long>(mib));
    std::printf("%-34s %14.0f ms\n", "through the main window (scan1)", w);
    std::printf("%-34s %14.0f ms\n", "sorvane-scan", c);
    std::printf("%-34s %14.3f   (target at most %.2f)  %s\n", "ratio", ratio, kScanRatioLimit,
                ratio <= kScanRatioLimit ? "ok" : "SLOW");
    // A skipped or failed comparison also returns false, so main reports that targets were missed.
    return ratio <= kScanRatioLimit;
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when none is set, so the window needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fixes the default locale, so anything that reads it sees the same locale on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    qint64 mib = 256;
    bool scan = true;
    int runs = 7;
    QString dataDir;
    QString only;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A non-numeric or zero value is clamped to 1. An unknown option, or one missing its
        // value, prints the usage line and exits with 2.
        if (args[i] == QLatin1String("--scan-mib") && i + 1 < args.size())
            mib = std::max<qint64>(1, args[++i].toLongLong());
        else if (args[i] == QLatin1String("--no-scan"))
            scan = false;
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else {
            std::fprintf(stderr,
                         "usage: bench_mainwindow [--scan-mib N] [--no-scan] [--runs N] [--dir DIR] [--only TEXT]\n");
            return 2;
        }
    }

    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    QDir(temp.path()).mkpath(QStringLiteral("config"));
    QDir(temp.path()).mkpath(QStringLiteral("start"));
    // Preferences are stored in the fresh config folder, and the working directory is set to an
    // empty start folder inside the temporary directory.
    TPLVXPrefSorvPro::setStoreDirectory(temp.filePath(QStringLiteral("config")));
    QDir::setCurrent(temp.filePath(QStringLiteral("start")));
    // Only the large scan file goes to --dir. The list-size files and export output always stay in
    // the temporary directory.
    if (dataDir.isEmpty())
        dataDir = temp.path();

    TForm1 form;
    // The paint filter is installed before any timing, so the Paint figure's check has events to
    // count.
    form.addressList()->viewport()->installEventFilter(&paintCounter());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "warning: the window was not exposed\n");

    std::printf("Main window, headless (%s), %d runs per figure; target: at most %.0f ms at 30,000 entries and "
                "at most %.0fx growth from 3,000\n",
                qPrintable(QGuiApplication::platformName()), runs, kLimitMs, kGrowthLimit);
    Bench bench(temp.path(), runs);
    bool ok = printTable("List commands (dialogs answered in advance, not timed)",
                         runTable(form, bench, bench.commands(), only));
    // printTable is called before "&& ok", so the second table is always printed even after the
    // first has failed.
    ok = printTable("Refill, painting and selecting with mouse and keyboard",
                    runTable(form, bench, bench.viewOperations(), only)) &&
         ok;
    if (scan)
        ok = compareScans(form, dataDir, mib) && ok;
    std::printf("\n%s\n", ok ? "all figures within their targets" : "some figures miss their targets");
    // Exits with 1 when any target is missed, 2 on bad arguments and 0 when all targets are met.
    return ok ? 0 : 1;
}
