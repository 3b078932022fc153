// The main window as a user drives it: layout, start-up, the file scan list commands, scanning,
// the guards during a scan, overflow files in both modes, status texts and the busy state.
#include "GuiTestHelpers.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// n distinct scanned-shape addresses "addrNNNNN@example.com" in small letters; numbers go into
// the local part as letters so the default letters-only set keeps them whole.
QByteArray addressNumber(int n)
{
    QByteArray local = "addr";
    for (int i = 0; i < 5; ++i) {
        local += char('a' + n % 26);
        n /= 26;
    }
    return local + "@example.com";
}

// Joins the addresses numbered from, from+1, …, from+count-1 into one text, each as "Mail
// <address>, ". A count of zero gives an empty text. The surrounding words and commas give the
// scanner something to skip between addresses.
QByteArray addressFile(int from, int count)
{
    QByteArray bytes;
    for (int i = from; i < from + count; ++i)
        bytes += "Mail " + addressNumber(i) + ", ";
    return bytes;
}

// Produces the order the scanned list is expected to show. Sorting is needed because the digits
// are stored least significant first, so byte order is not number order. For example, n = 1
// ("addrbaaaa") sorts after n = 26 ("addrabaaa"). The overflow tests therefore slice this sorted
// list rather than counting by number.
QByteArrayList sortedAddresses(int from, int count)
{
    QByteArrayList list;
    for (int i = from; i < from + count; ++i)
        list.append(addressNumber(i));
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Each test function builds its own MainWindowFixture, so no window, store or dialog answer
// carries over between functions. Data-driven functions run once per row of their _data table.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function. Pinning the default locale keeps any
    // locale-dependent formatting the window does the same on every host.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void menusHaveTheirCaptionsAndShortcuts_data();
    void menusHaveTheirCaptionsAndShortcuts();
    void toolBarHoldsTenButtonsInOrder();
    void startsEmptyWithStatusTextsAndDisabledListCommands();
    void opensCentredAt580By400FrameIncluded();
    void captionBarsAreDrawnWithoutBevel_data();
    void captionBarsAreDrawnWithoutBevel();
    void bottomStatusBarIs19HighWhereTheFontFits_data();
    void bottomStatusBarIs19HighWhereTheFontFits();
    void firstStartStoresTheDefaults();
    void storedPreferencesAreApplied();
    void storedColumnCountLaysOutTheList_data();
    void storedColumnCountLaysOutTheList();
    void damagedStoreIsReportedAndTheProgramStaysUsable();
    void addAndRemoveFilesAppendMarkedEntries();
    void cancelledFileDialogChangesNothing();
    void scanMergesSortedAndMarksEntries();
    void removeFileAboveAndBelowAnAddFile();
    void nextScanDropsFinishedEntries();
    void missingFileIsMarkedAccessDenied();
    void scanWithNoPendingEntriesKeepsTheList();
    void commandsAreRefusedDuringAScan();
    void helpAndAboutStillWorkDuringAScan();
    void selectionEnablesTheSelectionCommands();
    void busyStateDisablesTheToolBarOnly();
    void overflowAutomaticModeWritesNumberedFiles();
    void overflowNeverOverwritesAnEarlierFile();
    void overflowAskingModeConfirmAndCancel();
    void failedOverflowWriteKeepsEveryAddress();
    void invalidListmaxEndsTheRunLosingNothing();
    void exitAndCloseAskForConfirmation_data();
    void exitAndCloseAskForConfirmation();
};

// An empty shortcut column becomes an empty QKeySequence, so those actions must have no shortcut
// at all. Captions are compared exactly, including the trailing spaces in "&Add  Address... " and
// "C&opy ". Two different actions carry the same "&Web Page..." caption under different object
// names.
void TestMainWindow::menusHaveTheirCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    const char* rows[][3] = {
        {"SelectFiles1", "&Add Files...", "Ctrl+R"},
        {"RemoveFrom1", "&Remove Files...", "Ctrl+O"},
        {"scan1", "&Scan Files", "Ctrl+D"},
        {"ClearScanHistory1", "&Clear File List", ""},
        {"DelimitedText1", "D&elimited Text...", ""},
        {"HTML1", "&Web Page...", ""},
        {"DelimitedText2", "&Delimited Text...", ""},
        {"WebPage1", "&Web Page...", ""},
        {"Preferences1", "&Preferences...", ""},
        {"Exit1", "E&xit", ""},
        {"AddaEntry1", "&Add  Address... ", ""},
        {"Copy1", "C&opy ", "Ctrl+C"},
        {"Find1", "&Find...", "Ctrl+F"},
        {"Delete1", "&Delete", "Del"},
        {"ClearSelection1", "Select &None", ""},
        {"InvertSelection1", "&Invert Selection", "Ctrl+I"},
        {"SelectAll1", "&Select All", "Ctrl+A"},
        {"HelpTopics1", "H&elp Topics...", ""},
        {"About1", "&About", ""},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                              << QString::fromLatin1(row[2]);
}

void TestMainWindow::menusHaveTheirCaptionsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    MainWindowFixture fixture;
    // Actions are looked up by object name, so renaming one in the window breaks its row here.
    QAction* action = fixture.window().action(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // associatedObjects lists the widgets the action was added to. An empty list means the action
    // is reachable from no menu.
    QVERIFY2(!action->associatedObjects().isEmpty(), "the action sits in a menu");
}

void TestMainWindow::toolBarHoldsTenButtonsInOrder()
{
    MainWindowFixture fixture;
    QToolBar* bar = fixture.window().toolBar();
    // The object names are not in numeric order: SpeedButton5 sits after 6, 7 and 8, and
    // SpeedButton10 sits before 9. Captions and names are therefore tied to each other only by
    // position in these two lists.
    const QStringList captions = {"Add", "Remove", "Scan", "Clear", "Find", "All", "Invert", "Copy", "None", "Delete"};
    const QStringList names = {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",  "SpeedButton6",
                               "SpeedButton7", "SpeedButton8", "SpeedButton5", "SpeedButton10", "SpeedButton9"};
    const QList<QAction*> actions = bar->actions();
    QCOMPARE(actions.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // widgetForAction gives the button the toolbar created for the action. A null result, for
        // example from a separator or a custom widget, fails the qobject_cast check.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[i]));
        QVERIFY(button);
        QCOMPARE(button->objectName(), names[i]);
        QCOMPARE(button->text(), captions[i]);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY2(!actions[i]->icon().isNull(), qPrintable(captions[i]));
    }
}

void TestMainWindow::startsEmptyWithStatusTextsAndDisabledListCommands()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // The status format has three spaces between fields and two after "Files Saved:". Later tests
    // compare the same layout exactly with other counts.
    QCOMPARE(form.topStatus()->text(), QStringLiteral("Addresses Displayed: 0   Selected: 0   Files Saved:  0"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Email Sorvane Pro "));
    QCOMPARE(form.captionBar()->text(), QStringLiteral("File Scan List"));
    // Before the window is shown, its own size is 580 by 400. Once the platform frames it, that
    // size becomes the outer frame size instead (see the centring test).
    QCOMPARE(form.size(), QSize(580, 400));
    // With an empty address list, every command that needs entries or a selection starts disabled.
    // The file-list commands and the DelimitedText1/HTML1 pair stay enabled.
    for (const char* name : {"Find1", "InvertSelection1", "SelectAll1", "Delete1", "ClearSelection1", "Copy1"})
        QVERIFY2(!form.action(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!form.saveListMenu()->menuAction()->isEnabled());
    QVERIFY(!form.saveSelectedMenu()->menuAction()->isEnabled());
    for (const char* name : {"SelectFiles1", "RemoveFrom1", "scan1", "ClearScanHistory1", "Preferences1", "Exit1",
                             "AddaEntry1", "HelpTopics1", "About1", "DelimitedText1", "HTML1"})
        QVERIFY2(form.action(QString::fromLatin1(name))->isEnabled(), name);
    QCOMPARE(form.addressList()->count(), 0);
    QCOMPARE(form.fileList()->count(), 0);
    QVERIFY(!form.progressWindow()->isVisible());
}

void TestMainWindow::opensCentredAt580By400FrameIncluded()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    form.show();
    // Frame margins are only known after the window is exposed, so the window must be shown and
    // waited on before any geometry is read.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QMargins frame = form.windowHandle()->frameMargins();
    QVERIFY2(!frame.isNull(), "the platform draws a frame around the window");
    // QTRY_COMPARE polls until the outer frame size matches, because the platform can settle the
    // frame after the first expose. For example, margins of 1, 30, 1, 1 leave a 578 by 369 client
    // area.
    QTRY_COMPARE(form.frameGeometry().size(), QSize(580, 400));
    QCOMPARE(form.size(), QSize(580, 400).shrunkBy(frame));
    // The frame centre is compared with the screen's available area centre. A total offset of up
    // to 2 pixels is allowed to absorb rounding when halving odd differences.
    const QPoint offCentre = form.frameGeometry().center() - form.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
}

void TestMainWindow::captionBarsAreDrawnWithoutBevel_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<int>("height");
    // The top bar is topStatus and must be 22 pixels high. The other row is the caption bar above
    // the file list, at 19 pixels.
    QTest::newRow("StatusBar1") << true << 22;
    QTest::newRow("StatusBar2") << false << 19;
}

void TestMainWindow::captionBarsAreDrawnWithoutBevel()
{
    QFETCH(bool, top);
    QFETCH(int, height);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    QLabel* bar = top ? form.topStatus() : form.captionBar();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(bar->height(), height);

    // The text sits in the middle; every pixel of the outer ring is the bar's plain face.
    const QImage drawn = bar->grab().toImage();
    const QColor face = bar->palette().color(QPalette::Window);
    for (int x = 0; x < drawn.width(); ++x) {
        QCOMPARE(drawn.pixelColor(x, 0), face);
        QCOMPARE(drawn.pixelColor(x, drawn.height() - 1), face);
    }
    for (int y = 0; y < drawn.height(); ++y) {
        QCOMPARE(drawn.pixelColor(0, y), face);
        QCOMPARE(drawn.pixelColor(drawn.width() - 1, y), face);
    }
}

void TestMainWindow::bottomStatusBarIs19HighWhereTheFontFits_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("fits");
    // At 11 and 12 pixels the text fits inside 19 pixels. At 30 pixels it cannot, and the bar is
    // expected to grow instead of clipping the text.
    QTest::newRow("8-point MS Sans Serif size, 11 pixels") << 11 << true;
    QTest::newRow("9-point Sans Serif size, 12 pixels") << 12 << true;
    QTest::newRow("30 pixels: the bar grows") << 30 << false;
}

void TestMainWindow::bottomStatusBarIs19HighWhereTheFontFits()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, fits);
    const QFont desktopFont = QApplication::font();
    QFont font = desktopFont;
    font.setPixelSize(pixelSize);
    // The font is changed before the fixture builds the window and restored right after. This way
    // the change reaches the window's construction but does not leak into later test functions.
    QApplication::setFont(font);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    QApplication::setFont(desktopFont);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QStatusBar* bar = form.statusBar();
    const auto* text = form.findChild<QLabel*>(QStringLiteral("StatusBar"));
    QVERIFY(text);
    // The size grip must stay enabled whatever the font. The label named "StatusBar" must be at
    // least one text line high and lie wholly inside the bar.
    QVERIFY(bar->isSizeGripEnabled());
    if (fits)
        QCOMPARE(bar->height(), 19);
    else
        QVERIFY(bar->height() > 19);
    QVERIFY2(text->height() >= text->fontMetrics().height(), "the text is not cut");
    QVERIFY(bar->rect().contains(text->geometry()));
}

void TestMainWindow::firstStartStoresTheDefaults()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // The store is read back as an INI file through the fixture's path, so these checks see
    // exactly what the window wrote on its first start.
    QSettings store(fixture.storeFile(), QSettings::IniFormat);
    const QString start = QDir(fixture.startupDir()).absolutePath();
    // Autosave is written as an empty string, and the window reads that as off. Columns,
    // Delimiter, Textid and Listmax are stored as text, so they are compared as strings.
    QCOMPARE(store.value("Autosave").toString(), QString());
    QCOMPARE(store.value("Columns").toString(), QStringLiteral("3"));
    // Both directories are compared after absolutePath, so a relative form or trailing separator
    // written by the window still matches the start-up directory.
    QCOMPARE(QDir(store.value("Default Open Dir").toString()).absolutePath(), start);
    QCOMPARE(QDir(store.value("Default Save Dir").toString()).absolutePath(), start);
    QCOMPARE(store.value("Delimiter").toString(), QStringLiteral("0"));
    QCOMPARE(store.value("Textid").toString(), QStringLiteral("0"));
    QCOMPARE(store.value("Listmax").toString(), QStringLiteral("30000"));
    // Maximise and Numbers are only checked for presence. Their effect is checked through
    // numbers() and isMaximized().
    QVERIFY(store.contains("Maximise") && store.contains("Numbers"));
    QVERIFY(!form.autosave());
    QVERIFY(!form.numbers());
    QCOMPARE(form.addressList()->columns(), 3);
    QVERIFY(!form.isMaximized());
}

void TestMainWindow::storedPreferencesAreApplied()
{
    MainWindowFixture fixture;
    // The preset is written before window() is first called, the order every test here keeps. Both
    // "yes" and "Yes" must count as on. Listmax is kept as the stored text "250".
    fixture.presetStore({{"Autosave", "yes"}, {"Numbers", "Yes"}, {"Columns", "5"}, {"Listmax", "250"}});
    TForm1& form = fixture.window();
    QVERIFY(form.autosave());
    QVERIFY(form.numbers());
    QCOMPARE(form.addressList()->columns(), 5);
    QCOMPARE(form.prefs().Listmax, QStringLiteral("250"));
}

void TestMainWindow::storedColumnCountLaysOutTheList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("scrollsDown");
    // Zero and negative counts both give columns() == 0, a plain list that scrolls down. One
    // column already uses the multi-column layout, which scrolls sideways.
    QTest::newRow("0: one plain column") << "0" << 0 << true;
    QTest::newRow("-2: one plain column") << "-2" << 0 << true;
    QTest::newRow("1: one column of the multi-column kind") << "1" << 1 << false;
    QTest::newRow("4") << "4" << 4 << false;
}

void TestMainWindow::storedColumnCountLaysOutTheList()
{
    QFETCH(QString, stored);
    QFETCH(int, columns);
    QFETCH(bool, scrollsDown);
    MainWindowFixture fixture;
    fixture.presetStore({{"Columns", stored}});
    TForm1& form = fixture.window();
    QStringList entries;
    // 300 entries are enough to overflow the view in either layout, so exactly one scroll bar gets
    // a range.
    for (int i = 0; i < 300; ++i)
        entries.append(QString::fromLatin1(addressNumber(i)));
    setList(form, entries);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TListBoxTabs* list = form.addressList();
    QCOMPARE(list->columns(), columns);
    // The scroll ranges appear only after layout, so this polls until one of them is non-zero.
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0 || list->horizontalScrollBar()->maximum() > 0);

    // A plain list puts every entry under the one before and scrolls down; a multi-column one
    // continues in the next column and scrolls sideways.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect last = list->visualRect(list->model()->index(299, 0));
    // In the plain list the last entry shares the first entry's left edge. In the multi-column
    // list it moves into a later column, so the left edges differ.
    QCOMPARE(last.left() == first.left(), scrollsDown);
    QCOMPARE(list->verticalScrollBar()->maximum() > 0, scrollsDown);
    QCOMPARE(list->horizontalScrollBar()->maximum() > 0, !scrollsDown);
    // The preference keeps the stored text unchanged, including "-2", even though the layout
    // treats it as zero.
    QCOMPARE(form.prefs().Columns, stored);
}

void TestMainWindow::damagedStoreIsReportedAndTheProgramStaysUsable()
{
    MainWindowFixture fixture;
    fixture.presetStore({{"Columns", "three"}});
    // setNextNotice answers the one notice the damaged Columns value raises while the window is
    // built. asked() then holds just that message text.
    Dialogs::setNextNotice();
    TForm1& form = fixture.window();
    QCOMPARE(Dialogs::asked(), QStringList{QStringLiteral("'three' is not a valid integer value")});
    // After the failed parse the column count falls back to the default of 3, and the add-and-scan
    // sequence below still works end to end.
    QCOMPARE(form.addressList()->columns(), 3);
    QCOMPARE(form.topStatus()->text(), QStringLiteral("Addresses Displayed: 0   Selected: 0   Files Saved:  0"));
    const QString file = fixture.writeFile("a.txt", "to someone@example.com today");
    Dialogs::setNextOpenFiles({file});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    QCOMPARE(fixture.addresses(), QByteArrayList{"someone@example.com"});
}

void TestMainWindow::addAndRemoveFilesAppendMarkedEntries()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QString a = fixture.writeFile("a.txt", "x");
    const QString b = fixture.writeFile("b.txt", "y");
    Dialogs::setNextOpenFiles({a, b});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    Dialogs::setNextOpenFiles({a});
    QVERIFY(triggerAction(form, "RemoveFrom1"));
    Dialogs::setNextOpenFiles({a});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    // The file list only grows: a second add of the same file is appended again, not merged. Add
    // entries end in " + Plus " with a trailing space, and remove entries end in " - Minus"
    // without one.
    QCOMPARE(fixture.fileEntries(), QStringList({a + " + Plus ", b + " + Plus ", a + " - Minus", a + " + Plus "}));
    // asked() records each file dialog's title in the order the commands opened them.
    QCOMPARE(Dialogs::asked(),
             QStringList({"Select Files to Add Addresses From", "Select Files to Remove Addresses From",
                          "Select Files to Add Addresses From"}));
    QVERIFY(!form.busy());
    QVERIFY(form.toolBar()->isEnabled());
    // The clear command empties the file scan list regardless of entry markers.
    QVERIFY(triggerAction(form, "ClearScanHistory1"));
    QCOMPARE(form.fileList()->count(), 0);
}

void TestMainWindow::cancelledFileDialogChangesNothing()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // An empty file list from the dialog stands for a cancelled dialog. Neither command may add an
    // entry or leave the window busy.
    Dialogs::setNextOpenFiles({});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    Dialogs::setNextOpenFiles({});
    QVERIFY(triggerAction(form, "RemoveFrom1"));
    QCOMPARE(form.fileList()->count(), 0);
    QVERIFY(!form.busy());
}

void TestMainWindow::scanMergesSortedAndMarksEntries()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // The two files hold the same address in two letter cases, wrapped in markup, "mailto:",
    // brackets and a full stop. The expected list shows it lowercased, stripped and kept once.
    const QString a = fixture.writeFile("a.txt", "<b>Zoe@Example.com</b> and bob@example.org.");
    const QString b = fixture.writeFile("b.htm", "mailto:alice@example.net (zoe@example.com)");
    Dialogs::setNextOpenFiles({a, b});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    // The result is sorted by byte order, not in the order the files were read.
    QCOMPARE(fixture.addresses(), QByteArrayList({"alice@example.net", "bob@example.org", "zoe@example.com"}));
    // " - Scan Completed" is appended after the add marker. Together with the marker's trailing
    // space, this yields two spaces before the dash.
    QCOMPARE(fixture.fileEntries(), QStringList({a + " + Plus  - Scan Completed", b + " + Plus  - Scan Completed"}));
    QCOMPARE(form.topStatus()->text(), QStringLiteral("Addresses Displayed: 3   Selected: 0   Files Saved:  0"));
    QCOMPARE(form.captionBar()->text(), QStringLiteral("File Scan List"));
    QVERIFY(!form.scanRunning());
    QVERIFY(!form.busy());
    QVERIFY(!form.progressWindow()->isVisible());
    QVERIFY(form.action("SelectAll1")->isEnabled());
}

void TestMainWindow::removeFileAboveAndBelowAnAddFile()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QString add = fixture.writeFile("add.txt", "keep@example.com gone@example.com");
    const QString remove = fixture.writeFile("remove.txt", "gone@example.com");
    // The remove file is listed before the add file. In the first scan "gone" is removed while
    // nothing holds it yet, so the later add keeps it.
    Dialogs::setNextOpenFiles({remove});
    QVERIFY(triggerAction(form, "RemoveFrom1"));
    Dialogs::setNextOpenFiles({add});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    QCOMPARE(fixture.addresses(), QByteArrayList({"gone@example.com", "keep@example.com"}));

    Dialogs::setNextOpenFiles({remove});
    // The second scan first drops the finished entries, as the next test shows, so only the new
    // remove entry is pending. "gone" is then taken out of the list.
    QVERIFY(triggerAction(form, "RemoveFrom1"));
    QVERIFY(triggerAction(form, "scan1"));
    QCOMPARE(fixture.addresses(), QByteArrayList({"keep@example.com"}));
    QCOMPARE(fixture.fileEntries(), QStringList({remove + " - Minus - Scan Completed"}));
}

void TestMainWindow::nextScanDropsFinishedEntries()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QString a = fixture.writeFile("a.txt", "first@example.com");
    const QString b = fixture.writeFile("b.txt", "second@example.com");
    Dialogs::setNextOpenFiles({a});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    Dialogs::setNextOpenFiles({b});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    // Only the entry added since the last scan remains in the file list, while addresses from both
    // scans stay in the address list.
    QVERIFY(triggerAction(form, "scan1"));
    QCOMPARE(fixture.fileEntries(), QStringList({b + " + Plus  - Scan Completed"}));
    QCOMPARE(fixture.addresses(), QByteArrayList({"first@example.com", "second@example.com"}));
}

void TestMainWindow::missingFileIsMarkedAccessDenied()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QString missing = fixture.file("missing.txt");
    const QString good = fixture.writeFile("good.txt", "found@example.com");
    Dialogs::setNextOpenFiles({missing, good});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    // A file that cannot be opened gets " - Access Denied" instead of the completed marker. The
    // scan goes on to the next entry.
    QCOMPARE(fixture.fileEntries(),
             QStringList({missing + " + Plus  - Access Denied", good + " + Plus  - Scan Completed"}));
    QCOMPARE(fixture.addresses(), QByteArrayList({"found@example.com"}));
    // The only recorded dialog is the open dialog's title, so the unreadable file raises no
    // message box.
    QVERIFY(Dialogs::asked().size() == 1); // the open dialog only: no message box
}

void TestMainWindow::scanWithNoPendingEntriesKeepsTheList()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // These entries are put straight into the list, unsorted and with an upper-case letter. The
    // scan with nothing pending is expected to keep them exactly as they are while clearing the
    // selection.
    form.addressList()->addItems({"b@example.com", "Typed@Example.com"});
    form.addressList()->setSelected(0, true);
    // Displaystatus refreshes the status line and command states after the list was changed
    // directly, which the scan commands would otherwise do.
    form.Displaystatus();
    QVERIFY(triggerAction(form, "scan1"));
    QCOMPARE(fixture.addresses(), QByteArrayList({"b@example.com", "Typed@Example.com"}));
    QCOMPARE(form.addressList()->selCount(), 0);
    QVERIFY(!form.progressWindow()->isVisible());
}

void TestMainWindow::commandsAreRefusedDuringAScan()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QString a = fixture.writeFile("a.txt", "one@example.com");
    const QString b = fixture.writeFile("b.txt", "two@example.com");
    Dialogs::setNextOpenFiles({a, b});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    // Clearing the dialog record here leaves asked() holding only dialogs raised during the scan.
    Dialogs::clearTestState();

    bool checked = false;
    QStringList entriesDuringScan;
    // A zero timer fires only when the event loop runs. It therefore fires inside the scan, which
    // must process events for checked to become true.
    QTimer::singleShot(0, &form, [&] {
        QVERIFY(form.scanRunning());
        QVERIFY(form.busy());
        QVERIFY(!form.toolBar()->isEnabled());
        entriesDuringScan = form.fileList()->items();
        for (const char* name :
             {"scan1", "SelectFiles1", "RemoveFrom1", "ClearScanHistory1", "Exit1", "AddaEntry1", "Preferences1"})
            QVERIFY2(triggerAction(form, QString::fromLatin1(name)), name);
        QVERIFY(!form.close());
        checked = true;
    });
    QVERIFY(triggerAction(form, "scan1"));
    QVERIFY(checked);
    QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().join(", ")));
    // Two entries seen mid-scan means the add, remove and clear commands did not change the list
    // while it was being scanned.
    QCOMPARE(entriesDuringScan.size(), 2);
    QCOMPARE(fixture.fileEntries(), QStringList({a + " + Plus  - Scan Completed", b + " + Plus  - Scan Completed"}));
    QCOMPARE(fixture.addresses(), QByteArrayList({"one@example.com", "two@example.com"}));
    QVERIFY(!form.terminateRequested());
}

void TestMainWindow::helpAndAboutStillWorkDuringAScan()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QString a = fixture.writeFile("a.txt", "one@example.com");
    Dialogs::setNextOpenFiles({a});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    bool aboutShown = false;
    bool helpShown = false;
    // The outer timer runs inside the scan. The inner timer is queued before About opens, so it
    // fires in the About dialog's own event loop, records that a modal other than the main window
    // is active and closes it. Only then can triggerAction return.
    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(0, &form, [&] {
            QWidget* about = QApplication::activeModalWidget();
            aboutShown = about && about != &form;
            if (about)
                about->close();
        });
        QVERIFY(triggerAction(form, "About1"));
        QVERIFY(triggerAction(form, "HelpTopics1"));
        // HelpViewer::instance() may be null before help was first opened, so it is checked before
        // isVisible.
        helpShown = HelpViewer::instance() && HelpViewer::instance()->isVisible();
    });
    QVERIFY(triggerAction(form, "scan1"));
    QVERIFY(aboutShown);
    QVERIFY(helpShown);
    QCOMPARE(fixture.addresses(), QByteArrayList({"one@example.com"}));
}

void TestMainWindow::selectionEnablesTheSelectionCommands()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    form.addressList()->addItems({"a@example.com", "b@example.com", "c@example.com"});
    form.Displaystatus();
    // Find only needs entries, so it is enabled with three entries and no selection. Delete needs
    // a selected entry.
    QVERIFY(form.action("Find1")->isEnabled());
    QVERIFY(!form.action("Delete1")->isEnabled());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TListBoxTabs* list = form.addressList();
    // The click goes to the viewport at the centre of the second row, so the selection goes
    // through the list's own mouse handling.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(form.selectedCount(), 1);
    QCOMPARE(form.topStatus()->text(), QStringLiteral("Addresses Displayed: 3   Selected: 1   Files Saved:  0"));
    for (const char* name : {"Delete1", "ClearSelection1", "Copy1"})
        QVERIFY2(form.action(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(form.saveSelectedMenu()->menuAction()->isEnabled());
}

void TestMainWindow::busyStateDisablesTheToolBarOnly()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // startpro disables the toolbar widget and sets a busy cursor, but leaves the actions enabled,
    // so menu entries still respond.
    form.startpro();
    QVERIFY(!form.toolBar()->isEnabled());
    QVERIFY(!form.toolBar()->widgetForAction(form.action("SelectFiles1"))->isEnabled());
    QVERIFY(form.action("SelectFiles1")->isEnabled());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    form.endpro();
    // The extra endpro is expected to leave the window idle: toolbar enabled and no override
    // cursor left on the stack.
    form.endpro();
    QVERIFY(form.toolBar()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(form.toolBar()->widgetForAction(form.action("SelectFiles1"))->isEnabled());
    // Re-enabling the toolbar does not enable buttons whose actions are disabled. Delete stays off
    // because nothing is selected.
    QVERIFY(!form.toolBar()->widgetForAction(form.action("Delete1"))->isEnabled());
}

void TestMainWindow::overflowAutomaticModeWritesNumberedFiles()
{
    MainWindowFixture fixture;
    QDir().mkpath(fixture.file("out"));
    // With Autosave on and Listmax 100, overflows are written without asking, as numbered files in
    // the save directory.
    fixture.presetStore({{"Autosave", "Yes"}, {"Listmax", "100"}, {"Default Save Dir", fixture.file("out")}});
    TForm1& form = fixture.window();
    // 205 addresses split as 100 + 100 + 5. The first two blocks of the sorted list go to File1
    // and File2, and the last 5 stay displayed.
    const QString a = fixture.writeFile("a.txt", addressFile(0, 205));
    Dialogs::setNextOpenFiles({a});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    const QByteArrayList all = sortedAddresses(0, 205);
    QCOMPARE(readAll(fixture.file("out/File1.txt")), crlfLines(all.mid(0, 100)));
    QCOMPARE(readAll(fixture.file("out/File2.txt")), crlfLines(all.mid(100, 100)));
    QCOMPARE(fixture.addresses(), all.mid(200));
    QCOMPARE(form.overflowCount(), 2);
    // The saved-files count is carried into the status line as "Files Saved:  2".
    QCOMPARE(form.topStatus()->text(), QStringLiteral("Addresses Displayed: 5   Selected: 0   Files Saved:  2"));
}

void TestMainWindow::overflowNeverOverwritesAnEarlierFile()
{
    MainWindowFixture fixture;
    QDir().mkpath(fixture.file("out"));
    // File1.txt already exists, so the 101 addresses yield one overflow of 100, written to "File1
    // (2).txt". One address stays in the list, and the earlier file keeps its bytes.
    fixture.writeFile("out/File1.txt", "earlier run\r\n");
    fixture.presetStore({{"Autosave", "Yes"}, {"Listmax", "100"}, {"Default Save Dir", fixture.file("out")}});
    TForm1& form = fixture.window();
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", addressFile(0, 101))});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    QVERIFY(triggerAction(form, "scan1"));
    QCOMPARE(readAll(fixture.file("out/File1.txt")), QByteArray("earlier run\r\n"));
    QCOMPARE(readAll(fixture.file("out/File1 (2).txt")), crlfLines(sortedAddresses(0, 101).mid(0, 100)));
    QCOMPARE(form.overflowCount(), 1);
}

void TestMainWindow::overflowAskingModeConfirmAndCancel()
{
    MainWindowFixture fixture;
    // Without Autosave the stored default is empty, so each overflow asks for a save file instead.
    fixture.presetStore({{"Listmax", "100"}});
    TForm1& form = fixture.window();
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", addressFile(0, 205))});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    const QString chosen = fixture.file("chosen.txt");
    // Two save answers are queued in order: first a chosen path, then an empty name that cancels
    // the second prompt.
    Dialogs::setNextSaveFile(chosen);
    Dialogs::setNextSaveFile(QString());
    QVERIFY(triggerAction(form, "scan1"));
    const QByteArrayList all = sortedAddresses(0, 205);
    QCOMPARE(readAll(chosen), crlfLines(all.mid(0, 100)));
    QCOMPARE(form.overflowCount(), 1);
    QCOMPARE(fixture.addresses(), all.mid(200));
    // The prompt text appears once per overflow, and no queued answer is left unused afterwards.
    QCOMPARE(Dialogs::asked().count(QStringLiteral("List too large save to file!")), 2);
    QVERIFY(!Dialogs::hasPendingAnswers());
}

void TestMainWindow::failedOverflowWriteKeepsEveryAddress()
{
    MainWindowFixture fixture;
    QDir().mkpath(fixture.file("out"));
    fixture.presetStore({{"Autosave", "Yes"}, {"Listmax", "100"}, {"Default Save Dir", fixture.file("out")}});
    TForm1& form = fixture.window();
    const QString a = fixture.writeFile("a.txt", addressFile(0, 150));
    const QString b = fixture.writeFile("b.txt", addressFile(150, 10));
    Dialogs::setNextOpenFiles({a, b});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    // The output directory is deleted after the files are added. The first overflow, after a's 150
    // addresses pass the limit of 100, therefore cannot create File1.txt.
    QVERIFY(QDir(fixture.file("out")).removeRecursively());
    Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, "scan1"));
    // The message names the full path the window tried to create, built from the save directory
    // and "File1.txt".
    const QString expected = QStringLiteral("Cannot create file ") + QDir(fixture.file("out")).filePath("File1.txt");
    QVERIFY2(Dialogs::asked().contains(expected), qPrintable(Dialogs::asked().join(" | ")));
    QCOMPARE(fixture.addresses(), sortedAddresses(0, 150));
    // The run stops after a: all 150 of its addresses stay displayed, and b keeps only its add
    // marker because it was never scanned.
    QCOMPARE(fixture.fileEntries(), QStringList({a + " + Plus  - Scan Completed", b + " + Plus "}));
    QVERIFY(!form.scanRunning());
    QVERIFY(!form.busy());
    QVERIFY(!form.progressWindow()->isVisible());
    QCOMPARE(form.overflowCount(), 0);
}

void TestMainWindow::invalidListmaxEndsTheRunLosingNothing()
{
    MainWindowFixture fixture;
    // "lots" cannot be parsed as a number. The scan reports it through the queued notice and ends
    // without dropping a's three addresses.
    fixture.presetStore({{"Listmax", "lots"}});
    TForm1& form = fixture.window();
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", addressFile(0, 3))});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, "scan1"));
    QVERIFY(Dialogs::asked().contains(QStringLiteral("'lots' is not a valid integer value")));
    QCOMPARE(fixture.addresses(), sortedAddresses(0, 3));
    QVERIFY(!form.scanRunning());
    QVERIFY(!form.busy());
}

void TestMainWindow::exitAndCloseAskForConfirmation_data()
{
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<bool>("yes");
    // Each row combines the Exit menu command or the window's close box with a Yes or No answer to
    // the confirmation.
    QTest::newRow("Exit, Yes") << true << true;
    QTest::newRow("Exit, No") << true << false;
    QTest::newRow("close box, Yes") << false << true;
    QTest::newRow("close box, No") << false << false;
}

void TestMainWindow::exitAndCloseAskForConfirmation()
{
    QFETCH(bool, viaMenu);
    QFETCH(bool, yes);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    form.show();
    // One answer is queued before either path runs, so exactly one confirmation can be answered.
    Dialogs::setNextAnswer(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    if (viaMenu)
        QVERIFY(triggerAction(form, "Exit1"));
    else
        QCOMPARE(form.close(), yes);
    // The two paths use slightly different prompt texts: the menu command has a space before the
    // question mark and the close box has none.
    QCOMPARE(Dialogs::asked(), QStringList{viaMenu ? QStringLiteral("Exit Now ?") : QStringLiteral("Exit Now?")});
    QCOMPARE(form.terminateRequested(), yes);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
