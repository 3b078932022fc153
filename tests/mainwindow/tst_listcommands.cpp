// The list commands driven through their actions: Add Address, Delete, Find, Select None,
// Invert Selection and Select All; their guards, their dialogs and the selection they leave.
#include "GuiTestHelpers.h"
#include "MainWindowFixture.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The exact status line the window shows: address count, selected count, and files saved, which
// stays 0 in these tests.
QString statusText(int addresses, int selected)
{
    return QStringLiteral("Addresses Displayed: %1   Selected: %2   Files Saved:  0").arg(addresses).arg(selected);
}

// Addresses in ascending order: "addr" + three letters counting up + "@example.com".
QStringList orderedAddresses(int count)
{
    // Each n becomes three base-26 letters, so list order equals sort order: n=0 gives addraaa,
    // n=27 gives addrabb, and n=99 gives addradv.
    QStringList list;
    for (int n = 0; n < count; ++n)
        list.append(QStringLiteral("addr%1%2%3@example.com")
                        .arg(QChar(u'a' + n / 676))
                        .arg(QChar(u'a' + n / 26 % 26))
                        .arg(QChar(u'a' + n % 26)));
    return list;
}

// The window is back at rest: not busy, tool bar usable, no progress window, normal cursor.
void verifyIdle(TForm1& form)
{
    // A failing QVERIFY here only leaves this helper; the failure is still recorded for the
    // running test.
    QVERIFY(!form.busy());
    QVERIFY(form.toolBar()->isEnabled());
    QVERIFY(!form.progressWindow()->isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

const QStringList kFive = {"alice@example.com", "bob@example.org", "carol@example.com", "Dave@Example.COM",
                           "erin@example.net"};

} // namespace

class TestListCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addAddress_data();
    void addAddress();
    void deleteSelected_data();
    void deleteSelected();
    void refusedDeleteStillRefreshesTheStatus();
    void find_data();
    void find();
    void bulkSelection_data();
    void bulkSelection();
    void invertTwiceRestoresTheSelection();
    void refusedCommandsShowAndChangeNothing_data();
    void refusedCommandsShowAndChangeNothing();
    void listCommandsDoNothingDuringAScan();

private:
    // Made fresh in init and checked in cleanup, so each test function runs under its own dialog
    // guard.
    std::unique_ptr<UnexpectedDialogGuard> m_guard;
};

void TestListCommands::init()
{
    // Fixes the default locale before each test, so locale-dependent text in the window is the
    // same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_guard = std::make_unique<UnexpectedDialogGuard>();
}

void TestListCommands::cleanup()
{
    // seen is copied before the guard is destroyed and checked only afterwards, so the guard is
    // removed even when the QVERIFY fails and returns early.
    const QStringList seen = m_guard->seen;
    m_guard.reset();
    QVERIFY2(seen.isEmpty(), qPrintable("unexpected dialog: " + seen.join(", ")));
}

void TestListCommands::addAddress_data()
{
    QTest::addColumn<QString>("listmax"); // empty: the default
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("typed"); // null: Cancel
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("notices");

    // Three sorted entries; new addresses go in at their sorted place, ignoring case.
    const QStringList three = {"alpha@example.com", "delta@example.com", "zulu@example.com"};
    const QString invalid = QStringLiteral("Entry was invalid");
    const QString truncated = QStringLiteral("Your List may be trunacated on your next scan");
    // Charlie lands between alpha and delta, although a capital C sorts before all lower-case
    // letters in a plain code-point comparison.
    QTest::newRow("new mixed-case address at its sorted place")
        << QString() << three << "Charlie@Example.COM"
        << QStringList{"alpha@example.com", "Charlie@Example.COM", "delta@example.com", "zulu@example.com"}
        << QStringList();
    // A duplicate that differs only in letter case is dropped without any notice.
    QTest::newRow("duplicate in other letter case passes silently")
        << QString() << three << "ALPHA@example.com" << three << QStringList();
    // A six-character entry and an entry without an at sign are both refused with the "Entry was
    // invalid" notice.
    QTest::newRow("six characters") << QString() << three << "a@b.cd" << three << QStringList{invalid};
    QTest::newRow("no at sign") << QString() << three << "nobody.example.com" << three << QStringList{invalid};
    // Letters within Latin-1 are accepted; letters or signs outside it are refused as invalid.
    QTest::newRow("Latin-1 letter") << QString() << three << QString::fromUtf8("jürgen@example.de")
                                    << QStringList{"alpha@example.com", "delta@example.com",
                                                   QString::fromUtf8("jürgen@example.de"), "zulu@example.com"}
                                    << QStringList();
    QTest::newRow("letter outside Latin-1")
        << QString() << three << QString::fromUtf8("łukasz@example.pl") << three << QStringList{invalid};
    QTest::newRow("euro sign") << QString() << three << QString::fromUtf8("pay€@example.com") << three
                               << QStringList{invalid};
    // Cancel (a null string) and OK with an empty entry both leave the list alone, with no notice.
    QTest::newRow("cancel") << QString() << three << QString() << three << QStringList();
    QTest::newRow("empty OK") << QString() << three << QStringLiteral("") << three << QStringList();

    const QStringList hundred = orderedAddresses(100);
    const QStringList hundredOne = orderedAddresses(101);
    // With Listmax 100, reaching exactly 100 entries is silent; the truncation notice appears only
    // when the list then holds more than Listmax entries.
    QTest::newRow("reaching Listmax gives no notice")
        << "100" << hundred.mid(0, 99) << hundred.last() << hundred << QStringList();
    QTest::newRow("passing Listmax") << "100" << hundred << "zz@example.com"
                                     << (hundred + QStringList{"zz@example.com"}) << QStringList{truncated};
    // Over Listmax, the notice follows any non-empty entry: after the invalid notice, and even
    // after a duplicate that added nothing; a cancel gives none.
    QTest::newRow("invalid entry over Listmax")
        << "100" << hundredOne << "a@b.cd" << hundredOne << QStringList{invalid, truncated};
    QTest::newRow("duplicate over Listmax")
        << "100" << hundredOne << hundredOne.first().toUpper() << hundredOne << QStringList{truncated};
    QTest::newRow("cancel over Listmax") << "100" << hundredOne << QString() << hundredOne << QStringList();
    // A stored Listmax below 1 is compared as it is: the scan alone reads it as 30000.
    const QStringList withBravo = {"alpha@example.com", "bravo@example.com", "delta@example.com", "zulu@example.com"};
    // 0 and -5 are compared as stored, so three or four entries already exceed them; Listmax 4 is
    // reached but not passed.
    QTest::newRow("Listmax 0") << "0" << three << "bravo@example.com" << withBravo << QStringList{truncated};
    QTest::newRow("Listmax -5, duplicate") << "-5" << three << "ALPHA@example.com" << three << QStringList{truncated};
    QTest::newRow("Listmax 4 reached") << "4" << three << "bravo@example.com" << withBravo << QStringList();
}

void TestListCommands::addAddress()
{
    QFETCH(QString, listmax);
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QStringList, notices);
    MainWindowFixture fixture;
    // An empty listmax column leaves the store with its default Listmax.
    if (!listmax.isEmpty())
        fixture.presetStore({{"Listmax", listmax}});
    TForm1& form = fixture.window();
    setList(form, before);
    // A selection made behind the status display's back shows whether the command refreshed it.
    form.addressList()->setSelected(0, true);
    // Counts how often the progress window is shown; adding an address must never show it.
    ShowCounter progressShows(form.progressWindow());

    // The answers are queued before the action runs: one input for the prompt, then one per
    // expected notice.
    Dialogs::setNextInput(typed);
    for (int i = 0; i < notices.size(); ++i)
        Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, "AddaEntry1"));

    QCOMPARE(form.addressList()->items(), after);
    QCOMPARE(Dialogs::asked(), QStringList{"Add to list"} + notices);
    // No queued answer is left over, so no expected dialog was skipped.
    QVERIFY(!Dialogs::hasPendingAnswers());
    // Only a non-empty entry refreshes the status, so the row preselected behind its back is
    // counted then; cancel or empty input refreshes nothing.
    const bool attempted = !typed.isEmpty();
    QCOMPARE(form.selectedCount(), attempted ? 1 : 0);
    QCOMPARE(form.addressCount(), attempted ? after.size() : before.size());
    QCOMPARE(form.topStatus()->text(), statusText(form.addressCount(), form.selectedCount()));
    QCOMPARE(progressShows.shows, 0);
    verifyIdle(form);
}

void TestListCommands::deleteSelected_data()
{
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<Rows>("selectedAfter");

    // Rows holds the selected row numbers; answering No keeps both the list and the selection.
    QTest::newRow("No leaves list and selection") << Rows{1, 3} << false << kFive << Rows{1, 3};
    QTest::newRow("Yes removes exactly the selected")
        << Rows{0, 2, 3} << true << QStringList{"bob@example.org", "erin@example.net"} << Rows{};
    QTest::newRow("Yes with the last entry selected") << Rows{4} << true << kFive.mid(0, 4) << Rows{};
    QTest::newRow("Yes with every entry selected") << Rows{0, 1, 2, 3, 4} << true << QStringList() << Rows{};
}

void TestListCommands::deleteSelected()
{
    QFETCH(Rows, selected);
    QFETCH(bool, yes);
    QFETCH(QStringList, after);
    QFETCH(Rows, selectedAfter);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kFive, selected);

    // The Remove Selected Items question takes this queued answer.
    Dialogs::setNextAnswer(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    QVERIFY(triggerAction(form, "Delete1"));

    QCOMPARE(Dialogs::asked(), QStringList{"Remove Selected Items"});
    QVERIFY(!Dialogs::hasPendingAnswers());
    QCOMPARE(form.addressList()->items(), after);
    QCOMPARE(selectedRows(form), selectedAfter);
    // The status shows the list after the answer, for example 2 addresses and 0 selected after
    // deleting rows 0, 2 and 3.
    QCOMPARE(form.topStatus()->text(), statusText(int(after.size()), int(selectedAfter.size())));
    if (yes)
        QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Rebuilding Indexes...Please Wait"));
    const bool hasEntries = !after.isEmpty();
    // The commands that need entries follow whether any entries remain; Delete follows whether a
    // selection remains.
    for (const char* name : {"Find1", "InvertSelection1", "SelectAll1"})
        QCOMPARE(form.action(QString::fromLatin1(name))->isEnabled(), hasEntries);
    QCOMPARE(form.saveListMenu()->menuAction()->isEnabled(), hasEntries);
    QCOMPARE(form.action("Delete1")->isEnabled(), !selectedAfter.isEmpty());
    verifyIdle(form);
}

void TestListCommands::refusedDeleteStillRefreshesTheStatus()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kFive);
    // Added straight to the list widget, so the form's own count still says five.
    form.addressList()->addItem(QStringLiteral("frank@example.com")); // not yet counted
    ShowCounter progressShows(form.progressWindow());
    // Called directly with nothing selected: no question and no progress window, yet the status is
    // recounted to 6.
    form.Delete1Click(); // nothing selected: refused
    QVERIFY(Dialogs::asked().isEmpty());
    QCOMPARE(progressShows.shows, 0);
    QCOMPARE(form.addressList()->count(), 6);
    QCOMPARE(form.topStatus()->text(), statusText(6, 0));
}

void TestListCommands::find_data()
{
    QTest::addColumn<QString>("text"); // null: Cancel
    QTest::addColumn<Rows>("selectedAfter");

    // Find matches substrings with letter case kept and replaces the whole selection:
    // "example.com" picks alice and carol and drops rows 1 and 4.
    QTest::newRow("lower-case text selects containing entries, deselects others") << "example.com" << Rows{0, 2};
    QTest::newRow("text anywhere in the entry") << "o" << Rows{0, 1, 2};
    QTest::newRow("capitals select nothing among lower-case entries") << "EXAMPLE" << Rows{};
    QTest::newRow("capitals match a typed entry") << "Example" << Rows{3};
    // The leading space is kept, and no entry contains " alice".
    QTest::newRow("text is not trimmed") << " alice" << Rows{};
    QTest::newRow("whole entry") << "erin@example.net" << Rows{4};
    // Empty text and cancel leave rows 1 and 4 selected; the status is still refreshed and counts
    // both.
    QTest::newRow("empty text keeps the selection") << "" << Rows{1, 4};
    QTest::newRow("cancel keeps the selection") << QString() << Rows{1, 4};
}

void TestListCommands::find()
{
    QFETCH(QString, text);
    QFETCH(Rows, selectedAfter);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kFive, {1});
    // Row 4 is selected without a status refresh, so the status check below passes only if Find
    // recounted.
    form.addressList()->setSelected(4, true); // behind the status display's back

    Dialogs::setNextInput(text);
    QVERIFY(triggerAction(form, "Find1"));

    QCOMPARE(Dialogs::asked(), QStringList{"Enter text to search for"});
    QCOMPARE(form.addressList()->items(), kFive);
    QCOMPARE(selectedRows(form), selectedAfter);
    // The status display is refreshed in every case, also after an empty search.
    QCOMPARE(form.topStatus()->text(), statusText(5, int(selectedAfter.size())));
    // Copy follows whether Find left anything selected.
    QCOMPARE(form.action("Copy1")->isEnabled(), !selectedAfter.isEmpty());
    // The progress window is used only when there is text to search for.
    if (!text.isEmpty())
        QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Searching Records...Please Wait"));
    verifyIdle(form);
}

void TestListCommands::bulkSelection_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<Rows>("selectedAfter");
    QTest::addColumn<QString>("message");

    const QString none = QStringLiteral("Clearing Selection....Please Wait");
    const QString invert = QStringLiteral("Inverting Selection....Please Wait");
    const QString all = QStringLiteral("Selecting All....Please Wait");
    // Each bulk command shows its own progress message, once per run.
    QTest::newRow("Select None") << "ClearSelection1" << Rows{1, 3} << Rows{} << none;
    QTest::newRow("Select None, all selected") << "ClearSelection1" << Rows{0, 1, 2, 3, 4} << Rows{} << none;
    QTest::newRow("Invert") << "InvertSelection1" << Rows{1, 3} << Rows{0, 2, 4} << invert;
    // Invert turns no selection into all rows and all rows into none.
    QTest::newRow("Invert, nothing selected") << "InvertSelection1" << Rows{} << Rows{0, 1, 2, 3, 4} << invert;
    QTest::newRow("Invert, all selected") << "InvertSelection1" << Rows{0, 1, 2, 3, 4} << Rows{} << invert;
    QTest::newRow("Select All") << "SelectAll1" << Rows{2} << Rows{0, 1, 2, 3, 4} << all;
    QTest::newRow("Select All, nothing selected") << "SelectAll1" << Rows{} << Rows{0, 1, 2, 3, 4} << all;
}

void TestListCommands::bulkSelection()
{
    QFETCH(QString, command);
    QFETCH(Rows, selected);
    QFETCH(Rows, selectedAfter);
    QFETCH(QString, message);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kFive, selected);
    ShowCounter progressShows(form.progressWindow());

    QVERIFY(triggerAction(form, command));

    QVERIFY(Dialogs::asked().isEmpty());
    QCOMPARE(form.addressList()->items(), kFive);
    QCOMPARE(selectedRows(form), selectedAfter);
    QCOMPARE(form.selectedCount(), int(selectedAfter.size()));
    QCOMPARE(form.topStatus()->text(), statusText(5, int(selectedAfter.size())));
    QCOMPARE(form.action("ClearSelection1")->isEnabled(), !selectedAfter.isEmpty());
    // Shown exactly once per command, with the gauge run up to the entry count: maximum and
    // position both 5.
    QCOMPARE(progressShows.shows, 1);
    QCOMPARE(form.progressWindow()->label1()->text(), message);
    // The gauge ran over every entry.
    QCOMPARE(form.progressWindow()->gauge1()->maximum(), 5);
    QCOMPARE(form.progressWindow()->gauge1()->position(), 5);
    // The list must not be left reporting isUpdating after the command.
    QVERIFY(!form.addressList()->isUpdating());
    verifyIdle(form);
}

void TestListCommands::invertTwiceRestoresTheSelection()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kFive, {0, 3});
    // Inverting {0, 3} over five rows gives {1, 2, 4}; inverting again restores {0, 3}.
    QVERIFY(triggerAction(form, "InvertSelection1"));
    QCOMPARE(selectedRows(form), (Rows{1, 2, 4}));
    QVERIFY(triggerAction(form, "InvertSelection1"));
    QCOMPARE(selectedRows(form), (Rows{0, 3}));
    QCOMPARE(form.topStatus()->text(), statusText(5, 2));
}

void TestListCommands::refusedCommandsShowAndChangeNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("list");
    // In each row, the command's guard refuses: either nothing is selected or the list is empty.
    QTest::newRow("Select None, nothing selected") << "ClearSelection1" << kFive;
    QTest::newRow("Delete, nothing selected") << "Delete1" << kFive;
    QTest::newRow("Invert, empty list") << "InvertSelection1" << QStringList();
    QTest::newRow("Select All, empty list") << "SelectAll1" << QStringList();
    QTest::newRow("Find, empty list") << "Find1" << QStringList();
}

// The action is disabled, and the handler itself refuses too when reached all the same.
void TestListCommands::refusedCommandsShowAndChangeNothing()
{
    QFETCH(QString, command);
    QFETCH(QStringList, list);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, list);
    const QString status = form.topStatus()->text();
    // A marker text that any use of the progress window would overwrite.
    form.progressWindow()->label1()->setText(QStringLiteral("untouched"));
    ShowCounter progressShows(form.progressWindow());

    QAction* action = form.action(command);
    // The action is disabled, so the handler is called directly through the table below to test
    // its own guard.
    QVERIFY(!action->isEnabled());
    // Answers a faulty command would take, so that it shows up here instead of waiting.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    Dialogs::setNextInput(QStringLiteral("example"));
    // Maps each command name to its handler member function; the Find entry calls FindDialog1Find.
    const QHash<QString, void (TForm1::*)()> handlers = {{"ClearSelection1", &TForm1::ClearSelection1Click},
                                                         {"Delete1", &TForm1::Delete1Click},
                                                         {"InvertSelection1", &TForm1::InvertSelection1Click},
                                                         {"SelectAll1", &TForm1::SelectAll1Click},
                                                         {"Find1", &TForm1::FindDialog1Find}};
    (form.*handlers.value(command))();

    QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().join(", ")));
    Dialogs::clearTestState();
    QCOMPARE(progressShows.shows, 0);
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("untouched"));
    QCOMPARE(form.addressList()->items(), list);
    // No selection appears, and the status text is exactly as it was before.
    QCOMPARE(form.addressList()->selCount(), 0);
    QCOMPARE(form.topStatus()->text(), status);
    verifyIdle(form);
}

void TestListCommands::listCommandsDoNothingDuringAScan()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kFive, {1, 3});
    // The open-file dialog returns this file, so SelectFiles1 puts it on the file list for scan1
    // to read.
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", "new@example.com")});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    Dialogs::clearTestState();
    // Answers each command would take if it wrongly went ahead.
    Dialogs::setNextInput(QStringLiteral("typed@example.com"));
    Dialogs::setNextInput(QStringLiteral("example"));
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);

    bool checked = false;
    // Runs from inside the scan, which processes events while it works; a QVERIFY failure there
    // only leaves the lambda, so the checked flag reports whether it finished.
    QTimer::singleShot(0, &form, [&] {
        QVERIFY(form.scanRunning());
        const QString message = form.progressWindow()->label1()->text();
        for (const char* name :
             {"AddaEntry1", "Delete1", "Find1", "ClearSelection1", "InvertSelection1", "SelectAll1"}) {
            // Each action is fired, but its handler must do nothing while the scan holds the busy
            // state, leaving the progress message as it was.
            QVERIFY2(triggerAction(form, QString::fromLatin1(name)), name);
            QVERIFY2(form.busy(), name); // still the scan's busy state
            QCOMPARE(form.progressWindow()->label1()->text(), message);
        }
        QCOMPARE(form.addressList()->items(), kFive);
        QCOMPARE(selectedRows(form), (Rows{1, 3}));
        checked = true;
    });
    QVERIFY(triggerAction(form, "scan1"));
    QVERIFY(checked);
    QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().join(", ")));
    Dialogs::clearTestState();
    // The scan itself still adds the address found in a.txt, which sorts after the five.
    QCOMPARE(form.addressList()->items(), QStringList(kFive + QStringList{"new@example.com"}));
    verifyIdle(form);
}

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
