// The save and copy commands driven through their actions: the exact bytes of delimited text and
// web page files and of the clipboard, their dialogs, their guards and their failure paths.
#include "GuiTestHelpers.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/Clipboard.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <csignal>
#include <sys/resource.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Gives row numbers 0 to count - 1 in order, and an empty list for a count of 0; used to stand for
// every row being selected.
Rows allRows(int count)
{
    Rows rows;
    for (int i = 0; i < count; ++i)
        rows.append(i);
    return rows;
}

// Each address put into the line shape ("A" stands for the address), each line ending in CR LF.
QByteArray linesOf(const QByteArray& shape, const QByteArrayList& addresses)
{
    QByteArray bytes;
    for (const QByteArray& address : addresses)
        bytes += QByteArray(shape).replace("A", address) + "\r\n";
    return bytes;
}

void verifyIdle(TForm1& form)
{
    // Checks four signs that no command is still running: no busy flag, an enabled toolbar, a
    // hidden progress window and no override cursor. A failed QVERIFY returns from this helper
    // only.
    QVERIFY(!form.busy());
    QVERIFY(form.toolBar()->isEnabled());
    QVERIFY(!form.progressWindow()->isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

// Files in a folder, names only.
QStringList filesIn(const QString& dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file next to the target
    // would show up.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Six addresses already in sorted order, so list rows keep this order.
const QStringList kSix = {"ann@ex.com", "bob@ex.com", "cy@ex.com", "dee@ex.com", "eve@ex.com", "fay@ex.com"};

// Eight CR LF lines come before the links and two after, so a page of n addresses has 10 + n
// lines: 11 for one address and 13 for three.
const QByteArray kPageHead = "<html>\r\n"
                             "<head>\r\n"
                             "<meta http-equiv=\"Content-Type\"\r\n"
                             "content=\"text/html; charset=iso-8859-1\">\r\n"
                             "<meta name=\"GENERATOR\" content=\"Email Address Sorvane\">\r\n"
                             "<title>htttp:</title>\r\n"
                             "</head>\r\n"
                             "<body>\r\n";
const QByteArray kPageTail = "</body>\r\n"
                             "</html>\r\n";

// Both delimited commands share one dialog title, and both web page commands share the other.
const QString kDelimitedTitle = QStringLiteral("Save as Delimited Text Document?");
const QString kWebTitle = QStringLiteral("Save as HMTL Document");

// Holds the title of the save dialog a command asks and the progress message its label shows last.
struct SaveCommand {
    QString title;
    QString lastMessage;
};

const QHash<QString, SaveCommand>& saveCommands()
{
    // Built once and shared by the three tests that run over all four save commands. Looking up a
    // name not listed here gives an empty SaveCommand.
    static const QHash<QString, SaveCommand> commands = {
        {"DelimitedText1", {kDelimitedTitle, "Saving File....Please Wait"}},
        {"DelimitedText2", {kDelimitedTitle, "Save Delimited File...Please Wait"}},
        {"HTML1", {kWebTitle, "Saving HTML File...Please Wait"}},
        {"WebPage1", {kWebTitle, "Saving HTML File..Please Wait"}},
    };
    return commands;
}

void addSaveCommandRows()
{
    QTest::addColumn<QString>("command");
    // Adds one row per save command, named after its action; the tests look up the expected title
    // and message in saveCommands() by that name.
    for (const char* name : {"DelimitedText1", "DelimitedText2", "HTML1", "WebPage1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

} // namespace

class TestSaveCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void delimitedExport_data();
    void delimitedExport();
    void webPageOfOneAddressIsElevenLines();
    void webPageOfThreeSelectedOutOfTen();
    void typedAddressIsEscapedInTheWebPage_data();
    void typedAddressIsEscapedInTheWebPage();
    void wholeListEqualsAllSelected_data();
    void wholeListEqualsAllSelected();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void cancelledThenSavedPageHoldsOnlyItsOwnLines();
    void missingFolderShowsCannotCreateFile_data();
    void missingFolderShowsCannotCreateFile();
    void failedWriteKeepsTheEarlierFile_data();
    void failedWriteKeepsTheEarlierFile();
    void copy_data();
    void copy();
    void copyOfAllEqualsPlainDelimitedExport();
    void failingClipboardShowsMessageAndChangesNothing();
    void refusedCommandsShowAndChangeNothing_data();
    void refusedCommandsShowAndChangeNothing();
    void saveAndCopyDoNothingDuringAScan();

private:
    // Made anew in init() for every test, so each test's unexpected dialogs are counted on their
    // own.
    std::unique_ptr<UnexpectedDialogGuard> m_guard;
};

void TestSaveCommands::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_guard = std::make_unique<UnexpectedDialogGuard>();
}

void TestSaveCommands::cleanup()
{
    // The seen list is copied before reset() destroys the guard, and the clipboard failure flag is
    // cleared before the check. A failing check therefore cannot skip the teardown and leak state
    // into the next test.
    const QStringList seen = m_guard->seen;
    m_guard.reset();
    Clipboard::setFailNext(false);
    QVERIFY2(seen.isEmpty(), qPrintable("unexpected dialog: " + seen.join(", ")));
}

void TestSaveCommands::delimitedExport_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("textid");
    QTest::addColumn<QByteArray>("shape");
    // Delimiter and Textid are raw store strings. Codes 7 and 5 lie outside both ranges and give
    // the bare address with no delimiter and no quotes.
    QTest::newRow("no delimiter, no quote") << "0"
                                            << "0" << QByteArray("A");
    QTest::newRow("comma, double quote") << "3"
                                         << "1" << QByteArray("\"A\",");
    QTest::newRow("semicolon, apostrophe") << "1"
                                           << "2" << QByteArray("'A';");
    QTest::newRow("colon, no quote") << "2"
                                     << "0" << QByteArray("A:");
    QTest::newRow("codes out of range") << "7"
                                        << "5" << QByteArray("A");
}

void TestSaveCommands::delimitedExport()
{
    QFETCH(QString, delimiter);
    QFETCH(QString, textid);
    QFETCH(QByteArray, shape);
    MainWindowFixture fixture;
    fixture.presetStore({{"Delimiter", delimiter}, {"Textid", textid}});
    TForm1& form = fixture.window();
    // Rows 1 and 4, bob and eve, are selected. The whole-list export ignores them and the
    // selection export uses them.
    setList(form, kSix, {1, 4});
    ShowCounter progressShows(form.progressWindow());

    const QString whole = fixture.file("whole.txt");
    Dialogs::setNextSaveFile(whole);
    QVERIFY(triggerAction(form, "DelimitedText1"));
    // All six addresses are written whatever is selected.
    QCOMPARE(readAll(whole),
             linesOf(shape, {"ann@ex.com", "bob@ex.com", "cy@ex.com", "dee@ex.com", "eve@ex.com", "fay@ex.com"}));
    // The progress label keeps the command's last message after the window is hidden, so it tells
    // which command ran.
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Saving File....Please Wait"));
    verifyIdle(form);

    const QString selection = fixture.file("selection.txt");
    Dialogs::setNextSaveFile(selection);
    QVERIFY(triggerAction(form, "DelimitedText2"));
    QCOMPARE(readAll(selection), linesOf(shape, {"bob@ex.com", "eve@ex.com"}));
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Save Delimited File...Please Wait"));
    verifyIdle(form);

    // Each export asked the save dialog once and took one of the two queued answers. The progress
    // window was shown once per export, and the list and its selection are left as they were.
    QCOMPARE(Dialogs::asked(), QStringList({kDelimitedTitle, kDelimitedTitle}));
    QVERIFY(!Dialogs::hasPendingAnswers());
    QCOMPARE(progressShows.shows, 2);
    QCOMPARE(form.addressList()->items(), kSix);
    QCOMPARE(selectedRows(form), (Rows{1, 4}));
}

void TestSaveCommands::webPageOfOneAddressIsElevenLines()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, {"solo@example.com"});
    const QString page = fixture.file("page.htm");
    Dialogs::setNextSaveFile(page);
    QVERIFY(triggerAction(form, "HTML1"));
    const QByteArray expected = "<html>\r\n"
                                "<head>\r\n"
                                "<meta http-equiv=\"Content-Type\"\r\n"
                                "content=\"text/html; charset=iso-8859-1\">\r\n"
                                "<meta name=\"GENERATOR\" content=\"Email Address Sorvane\">\r\n"
                                "<title>htttp:</title>\r\n"
                                "</head>\r\n"
                                "<body>\r\n"
                                "<a href=\"mailto:solo@example.com\">solo@example.com</a><br>\r\n"
                                "</body>\r\n"
                                "</html>\r\n";
    QCOMPARE(readAll(page), expected);
    QCOMPARE(readAll(page).count("\r\n"), 11);
    QCOMPARE(Dialogs::asked(), QStringList{kWebTitle});
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Saving HTML File...Please Wait"));
    verifyIdle(form);
}

void TestSaveCommands::webPageOfThreeSelectedOutOfTen()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    const QStringList ten = {"a0@ex.com", "b1@ex.com", "c2@ex.com", "d3@ex.com", "e4@ex.com",
                             "f5@ex.com", "g6@ex.com", "h7@ex.com", "i8@ex.com", "j9@ex.com"};
    // The rows are selected in the order 8, 0, 4, yet the page lists them in row order.
    setList(form, ten, {8, 0, 4});
    const QString page = fixture.file("page.htm");
    Dialogs::setNextSaveFile(page);
    QVERIFY(triggerAction(form, "WebPage1"));
    const QByteArray expected = kPageHead +
                                "<a href=\"mailto:a0@ex.com\">a0@ex.com</a><br>\r\n"
                                "<a href=\"mailto:e4@ex.com\">e4@ex.com</a><br>\r\n"
                                "<a href=\"mailto:i8@ex.com\">i8@ex.com</a><br>\r\n" +
                                kPageTail;
    QCOMPARE(readAll(page), expected);
    QCOMPARE(readAll(page).count("\r\n"), 13);
    QCOMPARE(Dialogs::asked(), QStringList{kWebTitle});
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Saving HTML File..Please Wait"));
    QCOMPARE(selectedRows(form), (Rows{0, 4, 8}));
    verifyIdle(form);
}

void TestSaveCommands::typedAddressIsEscapedInTheWebPage_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("whole list") << "HTML1";
    QTest::newRow("selection") << "WebPage1";
}

// An address added by hand may hold characters that mean something in HTML; they never break out
// of the link's attribute or element.
void TestSaveCommands::typedAddressIsEscapedInTheWebPage()
{
    QFETCH(QString, command);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // Hand-typed items that hold <, >, " and &.
    form.addressList()->addItem(QStringLiteral("<script>x</script>@a.bc"));
    form.addressList()->addItem(QStringLiteral("q\"&@a.bc"));
    form.addressList()->setSelected(0, true);
    form.addressList()->setSelected(1, true);
    form.Displaystatus();
    const QString page = fixture.file("page.htm");
    Dialogs::setNextSaveFile(page);
    QVERIFY(triggerAction(form, command));
    // Those characters become &lt;, &gt;, &quot; and &amp; both in the mailto attribute and in the
    // link text, while the list item itself keeps the raw text.
    const QByteArray expected =
        kPageHead +
        "<a href=\"mailto:&lt;script&gt;x&lt;/script&gt;@a.bc\">&lt;script&gt;x&lt;/script&gt;@a.bc</a><br>\r\n"
        "<a href=\"mailto:q&quot;&amp;@a.bc\">q&quot;&amp;@a.bc</a><br>\r\n" +
        kPageTail;
    QCOMPARE(form.addressList()->item(0), QStringLiteral("<script>x</script>@a.bc"));
    QCOMPARE(readAll(page), expected);
}

void TestSaveCommands::wholeListEqualsAllSelected_data()
{
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("delimited text") << "DelimitedText1"
                                    << "DelimitedText2"
                                    << QByteArray("\"ann@ex.com\",\r\n\"bob@ex.com\",\r\n\"cy@ex.com\",\r\n");
    QTest::newRow("web page") << "HTML1"
                              << "WebPage1"
                              << QByteArray(kPageHead +
                                            "<a href=\"mailto:ann@ex.com\">ann@ex.com</a><br>\r\n"
                                            "<a href=\"mailto:bob@ex.com\">bob@ex.com</a><br>\r\n"
                                            "<a href=\"mailto:cy@ex.com\">cy@ex.com</a><br>\r\n" +
                                            kPageTail);
}

void TestSaveCommands::wholeListEqualsAllSelected()
{
    QFETCH(QString, whole);
    QFETCH(QString, selection);
    QFETCH(QByteArray, expected);
    MainWindowFixture fixture;
    // Comma with double quotes, so the delimited row compares shaped text rather than bare
    // addresses.
    fixture.presetStore({{"Delimiter", "3"}, {"Textid", "1"}});
    TForm1& form = fixture.window();
    // With all three rows selected, the selection export must give the same bytes as the
    // whole-list one.
    setList(form, kSix.mid(0, 3), {0, 1, 2});
    Dialogs::setNextSaveFile(fixture.file("whole"));
    QVERIFY(triggerAction(form, whole));
    Dialogs::setNextSaveFile(fixture.file("selection"));
    QVERIFY(triggerAction(form, selection));
    QCOMPARE(readAll(fixture.file("whole")), expected);
    QCOMPARE(readAll(fixture.file("selection")), expected);
}

void TestSaveCommands::cancelWritesNothing_data()
{
    addSaveCommandRows();
}

void TestSaveCommands::cancelWritesNothing()
{
    QFETCH(QString, command);
    const SaveCommand& expected = saveCommands()[command];
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, {2, 3});
    // A file already sits in the target folder, so a cancelled save can be seen to leave it, and
    // nothing beside it, as it was.
    const QString earlier = fixture.writeFile("out/earlier.txt", "earlier\r\n");
    ShowCounter progressShows(form.progressWindow());

    // The save dialog answers with no file name, as it does on Cancel.
    Dialogs::setNextSaveFile(QString());
    QVERIFY(triggerAction(form, command));

    QCOMPARE(Dialogs::asked(), QStringList{expected.title});
    QVERIFY(!Dialogs::hasPendingAnswers());
    QCOMPARE(filesIn(QFileInfo(earlier).absolutePath()), QStringList{"earlier.txt"});
    QCOMPARE(readAll(earlier), QByteArray("earlier\r\n"));
    // No progress window is shown, so the command stops right after the dialog.
    QCOMPARE(progressShows.shows, 0);
    QCOMPARE(selectedRows(form), (Rows{2, 3}));
    verifyIdle(form);
}

void TestSaveCommands::cancelledThenSavedPageHoldsOnlyItsOwnLines()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, {5});
    // The first WebPage1 is cancelled. The page saved next must hold only ann, the row selected
    // then, and nothing from the cancelled try with fay.
    Dialogs::setNextSaveFile(QString());
    QVERIFY(triggerAction(form, "WebPage1"));
    form.addressList()->setSelected(5, false);
    form.addressList()->setSelected(0, true);
    form.Displaystatus();
    Dialogs::setNextSaveFile(fixture.file("page.htm"));
    QVERIFY(triggerAction(form, "WebPage1"));
    // Inverting the one selected row selects the other five, which the second page must hold and
    // nothing else.
    QVERIFY(triggerAction(form, "InvertSelection1"));
    Dialogs::setNextSaveFile(fixture.file("page2.htm"));
    QVERIFY(triggerAction(form, "WebPage1"));
    QCOMPARE(readAll(fixture.file("page.htm")),
             kPageHead + "<a href=\"mailto:ann@ex.com\">ann@ex.com</a><br>\r\n" + kPageTail);
    QCOMPARE(readAll(fixture.file("page2.htm")),
             kPageHead +
                 linesOf("<a href=\"mailto:A\">A</a><br>",
                         {"bob@ex.com", "cy@ex.com", "dee@ex.com", "eve@ex.com", "fay@ex.com"}) +
                 kPageTail);
}

void TestSaveCommands::missingFolderShowsCannotCreateFile_data()
{
    addSaveCommandRows();
}

void TestSaveCommands::missingFolderShowsCannotCreateFile()
{
    QFETCH(QString, command);
    const SaveCommand& expected = saveCommands()[command];
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, {0});
    // The folder named here does not exist, so the file cannot be created.
    const QString target = fixture.file("no such folder/out.txt");

    Dialogs::setNextSaveFile(target);
    Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, command));

    // After the save dialog the failure is reported with the full path. The folder is not created,
    // the label ends at the command's own progress message, and the list and its selection are
    // unchanged.
    QCOMPARE(Dialogs::asked(), QStringList({expected.title, "Cannot create file " + target}));
    QVERIFY(!Dialogs::hasPendingAnswers());
    QVERIFY(!QFileInfo::exists(fixture.file("no such folder")));
    QCOMPARE(form.progressWindow()->label1()->text(), expected.lastMessage);
    QCOMPARE(form.addressList()->items(), kSix);
    QCOMPARE(selectedRows(form), Rows{0});
    verifyIdle(form);
    // The window takes the next command as usual.
    Dialogs::setNextSaveFile(fixture.file("after.txt"));
    QVERIFY(triggerAction(form, command));
    QVERIFY(readAll(fixture.file("after.txt")).contains("ann@ex.com"));
    verifyIdle(form);
}

void TestSaveCommands::failedWriteKeepsTheEarlierFile_data()
{
    addSaveCommandRows();
}

// A write that fails part way (here: the disk takes no more than 64 bytes) reports it and leaves the
// earlier file of that name as it was, with no half-written file beside it.
void TestSaveCommands::failedWriteKeepsTheEarlierFile()
{
    QFETCH(QString, command);
    const SaveCommand& expected = saveCommands()[command];
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, {0, 1, 2, 3, 4, 5});
    const QString earlier = fixture.writeFile("out/list.txt", "earlier content\r\n");

    Dialogs::setNextSaveFile(earlier);
    Dialogs::setNextNotice();
    {
        FileSizeLimit limit(64);
        // The limit must really be in force, or the command would write the file whole and the
        // test would prove nothing. The block ends limit's life before the files are read back.
        QVERIFY(limit.isSet());
        QVERIFY(triggerAction(form, command));
    }

    // The new content is written whole to a temporary file and only then put in the earlier
    // file's place; a short write must be caught before that step, or it replaces it unreported.
    QCOMPARE(Dialogs::asked(), QStringList({expected.title, "Stream write error"}));
    // The old content survives, and list.txt is still the only file in the folder.
    QCOMPARE(readAll(earlier), QByteArray("earlier content\r\n"));
    QCOMPARE(filesIn(QFileInfo(earlier).absolutePath()), QStringList{"list.txt"});
    QCOMPARE(selectedRows(form), allRows(6));
    verifyIdle(form);
}

void TestSaveCommands::copy_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<Rows>("selected");
    QTest::addColumn<QString>("expected");
    // Copy puts the selected addresses on the clipboard one per line, with CR LF after each line
    // including the last, and with no quotes or delimiter.
    QTest::newRow("one entry") << QStringList{"solo@example.com"} << Rows{0} << "solo@example.com\r\n";
    QTest::newRow("entries 1, 3 and 4 of 5")
        << kSix.mid(0, 5) << Rows{0, 2, 3} << "ann@ex.com\r\ncy@ex.com\r\ndee@ex.com\r\n";
    QTest::newRow("last entry only") << kSix << Rows{5} << "fay@ex.com\r\n";
}

void TestSaveCommands::copy()
{
    QFETCH(QStringList, list);
    QFETCH(Rows, selected);
    QFETCH(QString, expected);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, list, selected);
    // The clipboard is seeded so that an unchanged clipboard cannot pass as the expected text.
    QVERIFY(Clipboard::setText(QStringLiteral("before")));
    QVERIFY(triggerAction(form, "Copy1"));
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(Dialogs::asked().isEmpty());
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("Passing to Clipboard...Please Wait"));
    QCOMPARE(form.addressList()->items(), list);
    QCOMPARE(selectedRows(form), selected);
    verifyIdle(form);
}

void TestSaveCommands::copyOfAllEqualsPlainDelimitedExport()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, allRows(6));
    // Both codes are 0, meaning no delimiter and no quotes, so the plain export and the copy of
    // every row give the same text.
    QCOMPARE(form.prefs().Delimiter, QStringLiteral("0"));
    QCOMPARE(form.prefs().Textid, QStringLiteral("0"));
    QVERIFY(triggerAction(form, "Copy1"));
    Dialogs::setNextSaveFile(fixture.file("plain.txt"));
    QVERIFY(triggerAction(form, "DelimitedText1"));
    const QByteArray file = readAll(fixture.file("plain.txt"));
    QCOMPARE(file, QByteArray("ann@ex.com\r\nbob@ex.com\r\ncy@ex.com\r\ndee@ex.com\r\neve@ex.com\r\nfay@ex.com\r\n"));
    // The file bytes read as Latin-1 equal the clipboard text, since the addresses are plain
    // ASCII.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(file));
}

void TestSaveCommands::failingClipboardShowsMessageAndChangesNothing()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, {1, 2});
    QVERIFY(Clipboard::setText(QStringLiteral("held by another program")));
    // Only the next clipboard write is made to fail. cleanup() clears the flag again in case the
    // test stops early.
    Clipboard::setFailNext(true);
    Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, "Copy1"));
    QCOMPARE(Dialogs::asked(), QStringList{"Cannot open clipboard"});
    // The failed copy leaves the other program's text in place.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held by another program"));
    QCOMPARE(form.addressList()->items(), kSix);
    QCOMPARE(selectedRows(form), (Rows{1, 2}));
    verifyIdle(form);
    // The next copy goes through.
    QVERIFY(triggerAction(form, "Copy1"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bob@ex.com\r\ncy@ex.com\r\n"));
}

void TestSaveCommands::refusedCommandsShowAndChangeNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("list");
    // Whole-list commands are refused on an empty list; selection and copy commands are refused
    // when nothing in a full list is selected.
    QTest::newRow("whole list as text, empty list") << "DelimitedText1" << QStringList();
    QTest::newRow("whole list as web page, empty list") << "HTML1" << QStringList();
    QTest::newRow("selection as text, nothing selected") << "DelimitedText2" << kSix;
    QTest::newRow("selection as web page, nothing selected") << "WebPage1" << kSix;
    QTest::newRow("copy, nothing selected") << "Copy1" << kSix;
}

// The menus are disabled, and the handlers refuse too when reached all the same.
void TestSaveCommands::refusedCommandsShowAndChangeNothing()
{
    QFETCH(QString, command);
    QFETCH(QStringList, list);
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, list);
    QVERIFY(Clipboard::setText(QStringLiteral("before")));
    form.progressWindow()->label1()->setText(QStringLiteral("untouched"));
    ShowCounter progressShows(form.progressWindow());
    // Nothing is selected in any row, so the selection menu and Copy are disabled, while the
    // whole-list menu is enabled only when the list has items.
    QVERIFY(!form.saveSelectedMenu()->menuAction()->isEnabled());
    QCOMPARE(form.saveListMenu()->menuAction()->isEnabled(), !list.isEmpty());
    QCOMPARE(form.action("Copy1")->isEnabled(), false);

    const QString target = fixture.file("out.txt");
    Dialogs::setNextSaveFile(target); // taken only by a command that wrongly goes ahead
    // The handlers are called through member pointers, which skips the disabled actions, so the
    // checks below test each handler's own refusal.
    const QHash<QString, void (TForm1::*)()> handlers = {{"DelimitedText1", &TForm1::DelimitedText1Click},
                                                         {"HTML1", &TForm1::HTML1Click},
                                                         {"DelimitedText2", &TForm1::DelimitedText2Click},
                                                         {"WebPage1", &TForm1::WebPage1Click},
                                                         {"Copy1", &TForm1::Copy1Click}};
    (form.*handlers.value(command))();

    QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().join(", ")));
    // Drops the unused save file answer so it cannot carry over into later steps.
    Dialogs::clearTestState();
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(progressShows.shows, 0);
    // The label still reads "untouched" and the progress window was never shown, so the refusal
    // comes before any progress message.
    QCOMPARE(form.progressWindow()->label1()->text(), QStringLiteral("untouched"));
    verifyIdle(form);
}

void TestSaveCommands::saveAndCopyDoNothingDuringAScan()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, kSix, {1, 3});
    // SelectFiles1 queues one file so that scan1 below starts a scan.
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", "new@example.com")});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    Dialogs::clearTestState();
    const QString target = fixture.file("out.txt");
    // Four answers, one per save command, so any of them that went ahead would write target.
    for (int i = 0; i < 4; ++i)
        Dialogs::setNextSaveFile(target); // taken only by a command that wrongly goes ahead
    QVERIFY(Clipboard::setText(QStringLiteral("before")));

    bool checked = false;
    // The timer fires while scan1 is running. A failed QVERIFY returns early from this lambda and
    // leaves checked false, which the check after the scan then reports.
    QTimer::singleShot(0, &form, [&] {
        QVERIFY(form.scanRunning());
        const QString message = form.progressWindow()->label1()->text();
        for (const char* name : {"DelimitedText1", "DelimitedText2", "HTML1", "WebPage1", "Copy1"}) {
            QVERIFY2(triggerAction(form, QString::fromLatin1(name)), name);
            QVERIFY2(form.busy(), name);
            // form.busy() stays true after each command, and the scan's progress message is left
            // in place.
            QCOMPARE(form.progressWindow()->label1()->text(), message);
        }
        checked = true;
    });
    QVERIFY(triggerAction(form, "scan1"));
    QVERIFY(checked);
    // No dialog was asked, no file was written and the clipboard kept its text, and the window is
    // idle once the scan ends.
    QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().join(", ")));
    Dialogs::clearTestState();
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    verifyIdle(form);
}

QTEST_MAIN(TestSaveCommands)
#include "tst_savecommands.moc"
