/*
 * Tests the help viewer together with its help-file parser. HelpViewer's static calls build
 * candidate paths from the search directories, locate takes the first candidate that is a real
 * file, and that file is parsed into a HelpFile whose topics fill the Contents tree, the keyword
 * Index and the Search tab. Load and parse failures are reported as text in the viewer's pane.
 * HelpViewer::instance() is one window shared by all test functions here, so its tab, topic and
 * visibility carry over from one test to the next. kSmallHelp is a two-topic fixture written into
 * temporary folders, while shippedHelp() names the real file in the source tree.
 */
#include "mainwindow/HelpViewer.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using namespace sorvane;

namespace {

// Parsed top to bottom: lines starting with # are comments, @title names the file, and each
// "@topic <id> <context number>" opens a topic whose header lines end at the first blank line,
// with the HTML after it as the body. Here intro has context 2 and prefs has context 1, and the
// keywords, split at ';', give the Index its four entries.
const QByteArray kSmallHelp = "# test help\n"
                              "@title Small Help\n"
                              "\n"
                              "@topic intro 2\n"
                              "title: Introduction\n"
                              "book: Start\n"
                              "keywords: welcome; overview\n"
                              "\n"
                              "<p>Hello from the <b>fixture</b>. See <a href=\"topic:prefs\">options</a>.</p>\n"
                              "@topic prefs 1\n"
                              "title: Options\n"
                              "book: Start\n"
                              "keywords: settings; options\n"
                              "\n"
                              "<p>Zebra crossing options.</p>\n";

// Absolute path into the source tree, so tests that use it do not depend on the current directory.
QString shippedHelp()
{
    return QStringLiteral(SORVANE_SOURCE_DIR "/share/help/Sorvane.hlp");
}

// Keeps the process's current directory and puts it back afterwards.
class CurrentDirGuard {
public:
    // The destructor restores the directory even when a test leaves early through a failed
    // QVERIFY, so later tests start from the original one.
    CurrentDirGuard() : saved_(QDir::currentPath()) {}
    ~CurrentDirGuard() { QDir::setCurrent(saved_); }
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    QString saved_;
};

// Row texts in row order, so a whole list can be compared in one QCOMPARE.
QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
private slots:
    void candidatesInOrder();
    void locateTakesFirstExisting();
    void currentDirectoryComesFirst();
    void missingFileReportedInViewer();
    void brokenFileReportedInViewer();
    void contextOneOpensPreferences();
    void unknownContextReported();
    void helpTopicsOpensContents();
    void searchFindsWords();
    void indexListsKeywords();
    void topicLinksFollowed();
    void oneWindowReused();
    void usableFromModalDialog();
    void parseErrors_data();
    void parseErrors();
    void shippedFileIsComplete();
};

void TestHelpViewer::candidatesInOrder()
{
    // The repeated /b/app yields a single candidate, and the order of the directories is kept.
    QCOMPARE(HelpViewer::candidatePaths("Sorvane.hlp", {"/a/cur", "/b/app", "/b/app", "/c/data"}),
             QStringList({"/a/cur/Sorvane.hlp", "/b/app/Sorvane.hlp", "/c/data/Sorvane.hlp"}));
    // A name that is already an absolute path ignores the directories and is its own single
    // candidate.
    QCOMPARE(HelpViewer::candidatePaths("/x/y/Other.hlp", {"/a/cur"}), QStringList{"/x/y/Other.hlp"});

    // The real search order starts with the current directory, then the program's folder, then
    // SORVANE_DATA_DIR; further entries may follow.
    const QStringList dirs = HelpViewer::searchDirectories();
    QVERIFY(dirs.size() >= 3);
    QCOMPARE(dirs.at(0), QDir::currentPath());
    QCOMPARE(dirs.at(1), QCoreApplication::applicationDirPath());
    QCOMPARE(dirs.at(2), QStringLiteral(SORVANE_DATA_DIR));
}

void TestHelpViewer::locateTakesFirstExisting()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // The candidates are built before any file exists; locate checks the disk on each call, so the
    // same list gives different answers as files appear.
    const QStringList candidates = HelpViewer::candidatePaths("Sorvane.hlp", {first.path(), second.path()});
    // With no candidate on disk, locate returns an empty string.
    QCOMPARE(HelpViewer::locate(candidates), QString());
    QVERIFY(test::writeAll(second.filePath("Sorvane.hlp"), kSmallHelp));
    QCOMPARE(HelpViewer::locate(candidates), second.filePath("Sorvane.hlp"));
    QVERIFY(test::writeAll(first.filePath("Sorvane.hlp"), kSmallHelp));
    // Once the first folder also holds the file, it wins, because candidates are tried in order.
    QCOMPARE(HelpViewer::locate(candidates), first.filePath("Sorvane.hlp"));
    // A folder of that name is not a help file.
    QTemporaryDir third;
    QVERIFY(QDir(third.path()).mkdir("Sorvane.hlp"));
    // A directory carrying the file's name is skipped, so the search falls through to the second
    // folder.
    QCOMPARE(HelpViewer::locate(HelpViewer::candidatePaths("Sorvane.hlp", {third.path(), second.path()})),
             second.filePath("Sorvane.hlp"));
}

void TestHelpViewer::currentDirectoryComesFirst()
{
    CurrentDirGuard guard;
    QTemporaryDir startDir;
    QVERIFY(test::writeAll(startDir.filePath("Sorvane.hlp"), kSmallHelp));
    // The name below is relative, and the current directory is searched first, so this copy must
    // be the one loaded.
    QVERIFY(QDir::setCurrent(startDir.path()));

    HelpViewer::showHelpTopics("Sorvane.hlp");
    HelpViewer* viewer = HelpViewer::instance();
    QCOMPARE(viewer->loadedPath(), QDir(startDir.path()).absoluteFilePath("Sorvane.hlp"));
    QCOMPARE(viewer->helpFile().title(), QStringLiteral("Small Help"));
    QVERIFY(viewer->isVisible());
}

void TestHelpViewer::missingFileReportedInViewer()
{
    CurrentDirGuard guard;
    QTemporaryDir startDir;
    QVERIFY(QDir::setCurrent(startDir.path()));

    // With no candidate on disk, the viewer still opens, empty, and its pane lists the paths it
    // tried, including those from the current directory and from the program folder.
    HelpViewer::showHelpTopics("Missing.hlp");
    HelpViewer* viewer = HelpViewer::instance();
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->loadedPath().isEmpty());
    QCOMPARE(viewer->contentsTree()->topLevelItemCount(), 0);
    QCOMPARE(viewer->indexList()->count(), 0);
    const QString text = viewer->pane()->toPlainText();
    QVERIFY(text.contains("could not be found"));
    QVERIFY(text.contains(QDir(startDir.path()).absoluteFilePath("Missing.hlp")));
    QVERIFY(text.contains(QCoreApplication::applicationDirPath() + "/Missing.hlp"));

    // A context lookup against the same missing file gives the same report and leaves no topic
    // current.
    HelpViewer::showContext("Missing.hlp", 1);
    QVERIFY(viewer->pane()->toPlainText().contains("could not be found"));
    QVERIFY(viewer->currentTopicId().isEmpty());
}

void TestHelpViewer::brokenFileReportedInViewer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Broken.hlp");
    // The fifth line has no context number, so parsing fails there; the valid first topic is not
    // shown either.
    QVERIFY(test::writeAll(path, "@topic first 1\ntitle: One\n\nbody\n@topic bad-line\n"));
    HelpViewer::showHelpTopics(path);
    HelpViewer* viewer = HelpViewer::instance();
    const QString text = viewer->pane()->toPlainText();
    QVERIFY(text.contains("could not be read"));
    // The report carries the line number of the bad @topic line.
    QVERIFY(text.contains("Line 5"));
    QCOMPARE(viewer->contentsTree()->topLevelItemCount(), 0);
}

void TestHelpViewer::contextOneOpensPreferences()
{
    CurrentDirGuard guard;
    // With the current directory on share/help, the relative name resolves to the shipped file,
    // whose context number 1 is the preferences topic.
    QVERIFY(QDir::setCurrent(QStringLiteral(SORVANE_SOURCE_DIR "/share/help")));
    HelpViewer::showContext("Sorvane.hlp", 1);
    HelpViewer* viewer = HelpViewer::instance();
    QCOMPARE(viewer->loadedPath(), shippedHelp());
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("preferences"));
    QVERIFY(viewer->pane()->toPlainText().startsWith("Preferences"));
    QVERIFY(viewer->pane()->toPlainText().contains("Other Options"));
    // The Contents tree follows the shown topic and marks its entry current.
    QCOMPARE(viewer->contentsTree()->currentItem()->text(0), QStringLiteral("Preferences"));

    // Fixture file: context 1 is its "Options" topic.
    QTemporaryDir dir;
    QVERIFY(test::writeAll(dir.filePath("Small.hlp"), kSmallHelp));
    // Context numbers belong to each file: in kSmallHelp, 1 is prefs, not intro.
    HelpViewer::showContext(dir.filePath("Small.hlp"), 1);
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("prefs"));
}

void TestHelpViewer::unknownContextReported()
{
    QTemporaryDir dir;
    QVERIFY(test::writeAll(dir.filePath("Small.hlp"), kSmallHelp));
    // No topic has context number 77; the pane says so, and no topic is current.
    HelpViewer::showContext(dir.filePath("Small.hlp"), 77);
    HelpViewer* viewer = HelpViewer::instance();
    QVERIFY(viewer->currentTopicId().isEmpty());
    QVERIFY(viewer->pane()->toPlainText().contains("no topic with the context number 77"));
}

void TestHelpViewer::helpTopicsOpensContents()
{
    HelpViewer* viewer = HelpViewer::instance();
    // The Search tab is chosen first, so the check below proves that showHelpTopics switches back
    // to Contents.
    viewer->tabs()->setCurrentIndex(2);
    HelpViewer::showHelpTopics(shippedHelp());
    QCOMPARE(viewer->tabs()->count(), 3);
    QCOMPARE(viewer->tabs()->tabText(0), QStringLiteral("Contents"));
    QCOMPARE(viewer->tabs()->tabText(1), QStringLiteral("Index"));
    QCOMPARE(viewer->tabs()->tabText(2), QStringLiteral("Search"));
    QCOMPARE(viewer->tabs()->currentIndex(), 0);
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("overview"));
    // The window title is "Help Topics: " followed by the file's @title.
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help Topics: Email Sorvane Pro Help"));

    QStringList books;
    for (int i = 0; i < viewer->contentsTree()->topLevelItemCount(); ++i)
        books.append(viewer->contentsTree()->topLevelItem(i)->text(0));
    // The top-level items are the books of the shipped file, in this order.
    QCOMPARE(books, QStringList({"Getting Started", "File Menu", "Edit Menu", "Help Menu", "Preferences"}));

    // Choosing an entry in the Contents shows its topic.
    QTreeWidgetItem* fileMenu = viewer->contentsTree()->topLevelItem(1);
    // Setting the tree's current item is enough to show a topic; the third entry under File Menu
    // is scan-files.
    viewer->contentsTree()->setCurrentItem(fileMenu->child(2));
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("scan-files"));
}

void TestHelpViewer::searchFindsWords()
{
    HelpViewer::showHelpTopics(shippedHelp());
    HelpViewer* viewer = HelpViewer::instance();
    // Search ignores letter case; runSearch returns the number of topics found and lists their
    // titles, while HelpFile::search returns topic ids.
    QVERIFY(viewer->runSearch("CLIPBOARD") > 0);
    QVERIFY(viewer->helpFile().search("clipboard").contains("copy"));
    QVERIFY(itemTexts(viewer->searchResults()).contains("Copy"));

    // Every word must occur in the topic.
    const QStringList both = viewer->helpFile().search("clipboard Ctrl+C");
    QCOMPARE(both, QStringList{"copy"});
    // A word that matches nowhere makes the whole query find nothing, and the result list then
    // holds a single "No topics found." row.
    QCOMPARE(viewer->runSearch("clipboard xylophone"), 0);
    QCOMPARE(itemTexts(viewer->searchResults()), QStringList{"No topics found."});
    // A blank query counts as no search: zero hits, and an empty list without that row.
    QCOMPARE(viewer->runSearch("   "), 0);
    QCOMPARE(viewer->searchResults()->count(), 0);

    // Markup is not searched, only the text.
    QTemporaryDir dir;
    QVERIFY(test::writeAll(dir.filePath("Small.hlp"), kSmallHelp));
    HelpViewer::showHelpTopics(dir.filePath("Small.hlp"));
    // "fixture" sits inside <b> tags yet is found, while "href", which appears only in a tag
    // attribute, is not.
    QCOMPARE(viewer->helpFile().search("fixture"), QStringList{"intro"});
    QCOMPARE(viewer->helpFile().search("href"), QStringList{});
    QCOMPARE(viewer->helpFile().search("zebra"), QStringList{"prefs"});
    // "options" is link text in intro and body text in prefs, so both ids are returned.
    QCOMPARE(viewer->helpFile().search("options"), QStringList({"intro", "prefs"}));

    // The list is cleared first, so the row checked below can only come from the Return key
    // running the search.
    viewer->searchResults()->clear();
    viewer->searchEdit()->setText("zebra");
    QTest::keyClick(viewer->searchEdit(), Qt::Key_Return);
    QCOMPARE(itemTexts(viewer->searchResults()), QStringList{"Options"});
}

void TestHelpViewer::indexListsKeywords()
{
    QTemporaryDir dir;
    QVERIFY(test::writeAll(dir.filePath("Small.hlp"), kSmallHelp));
    HelpViewer::showHelpTopics(dir.filePath("Small.hlp"));
    HelpViewer* viewer = HelpViewer::instance();
    // The Index holds the keywords of all topics, sorted: two from each fixture topic.
    QCOMPARE(itemTexts(viewer->indexList()), QStringList({"options", "overview", "settings", "welcome"}));

    HelpViewer::showHelpTopics(shippedHelp());
    const QStringList keywords = itemTexts(viewer->indexList());
    QVERIFY(keywords.contains("Ctrl+C"));
    QVERIFY(keywords.contains("Listmax"));
    // Neighbours are compared without case, so the Index order ignores letter case, as with
    // "Ctrl+C" and "Listmax".
    for (int i = 1; i < keywords.size(); ++i)
        QVERIFY2(QString::compare(keywords[i - 1], keywords[i], Qt::CaseInsensitive) <= 0, qPrintable(keywords[i]));

    // Typing the first letters jumps to the keyword; Enter shows its topic.
    viewer->tabs()->setCurrentIndex(1);
    viewer->indexEdit()->clear();
    // Typed text matches the start of a keyword regardless of case, so "invert s" makes "Invert
    // Selection" current, and Return then opens that keyword's topic.
    QTest::keyClicks(viewer->indexEdit(), "invert s");
    QCOMPARE(viewer->indexList()->currentItem()->text(), QStringLiteral("Invert Selection"));
    QTest::keyClick(viewer->indexEdit(), Qt::Key_Return);
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("invert-selection"));
}

void TestHelpViewer::topicLinksFollowed()
{
    HelpViewer::showHelpTopics(shippedHelp());
    HelpViewer* viewer = HelpViewer::instance();
    // The signal is emitted directly, as a link click would; a topic: link switches to the named
    // topic.
    emit viewer->pane()->anchorClicked(QUrl("topic:scan-files"));
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("scan-files"));
    // Links with any other scheme, and topic links naming no existing topic, leave the shown topic
    // unchanged.
    emit viewer->pane()->anchorClicked(QUrl("https://example.org/"));
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("scan-files"));
    emit viewer->pane()->anchorClicked(QUrl("topic:no-such-topic"));
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("scan-files"));
}

void TestHelpViewer::oneWindowReused()
{
    // The instance is taken before two show calls and compared after them: both calls must use
    // this same window.
    HelpViewer* first = HelpViewer::instance();
    HelpViewer::showHelpTopics(shippedHelp());
    HelpViewer::showContext(shippedHelp(), 1);
    QCOMPARE(HelpViewer::instance(), first);
    int viewers = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        viewers += qobject_cast<HelpViewer*>(widget) != nullptr ? 1 : 0;
    QCOMPARE(viewers, 1);
    // WA_QuitOnClose is off, so the viewer does not count toward quitting the application when the
    // last such window closes.
    QVERIFY(!first->testAttribute(Qt::WA_QuitOnClose));
}

void TestHelpViewer::usableFromModalDialog()
{
    // The Preferences dialog's Help button opens the viewer while that dialog is modal; the viewer
    // must take input then, and stay open once the dialog has closed.
    HelpViewer* viewer = HelpViewer::instance();
    // Hidden first, so the exposure wait below sees the viewer shown by this call.
    viewer->hide();
    int tabWhileModal = -1;
    QDialog dialog;
    // Runs once dialog.exec() has started its event loop, while the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        HelpViewer::showContext(shippedHelp(), 1);
        HelpViewer* shown = HelpViewer::instance();
        if (QTest::qWaitForWindowExposed(shown)) {
            shown->tabs()->setCurrentIndex(0);
            auto* bar = shown->tabs()->findChild<QTabBar*>();
            // Through the window system, where input to a blocked window is dropped.
            const QPoint at = bar->mapTo(shown, bar->tabRect(2).center());
            QTest::mouseClick(shown->windowHandle(), Qt::LeftButton, {}, at);
            // Index 2 is the Search tab; if the modal dialog blocked the viewer, the click would
            // be dropped and the tab would stay at 0.
            tabWhileModal = shown->tabs()->currentIndex();
        }
        dialog.accept();
    });
    // If the lambda never accepts, exec returns Rejected after five seconds and the comparison
    // below fails instead of hanging.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(tabWhileModal, 2);

    QCOMPARE(HelpViewer::instance(), viewer);
    QVERIFY(viewer->isVisible());
    // The viewer has no parent widget, so deleting the dialog does not take the viewer with it.
    QVERIFY(viewer->parentWidget() == nullptr);
    QCOMPARE(viewer->currentTopicId(), QStringLiteral("preferences"));
}

void TestHelpViewer::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << ""
                           << "Line 1: the file holds no topic";
    QTest::newRow("only comments") << "# a\n# b\n"
                                   << "Line 3: the file holds no topic";
    // Any non-comment text before the first @topic is refused at its own line.
    QTest::newRow("text before topics") << "hello\n@topic a 1\ntitle: A\n\nx\n"
                                        << "Line 1: text before the first topic";
    QTest::newRow("no context") << "@topic a\ntitle: A\n"
                                << "Line 1: expected \"@topic <id> <context number>\"";
    // An id containing a dot gets the same message as a missing context number.
    QTest::newRow("bad id") << "@topic a.b 3\ntitle: A\n"
                            << "Line 1: expected \"@topic <id> <context number>\"";
    // Duplicate ids and duplicate context numbers are both reported at the second @topic line.
    QTest::newRow("same id") << "@topic a 1\ntitle: A\n\n@topic a 2\ntitle: B\n"
                             << "Line 4: the topic id \"a\" is used twice";
    QTest::newRow("same context") << "@topic a 1\ntitle: A\n\n@topic b 1\ntitle: B\n"
                                  << "Line 4: the context number 1 is used twice";
    // Header keys are checked by name, so an unknown key such as titel is an error, not body text.
    QTest::newRow("unknown header") << "@topic a 1\ntitel: A\n"
                                    << "Line 2: unknown header line in topic \"a\"";
    QTest::newRow("no title") << "@topic a 1\nbook: B\n\nbody\n"
                              << "Line 5: the topic \"a\" has no title";
}

void TestHelpViewer::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    HelpFile file;
    QVERIFY(!file.parse(text));
    QCOMPARE(file.error(), error);
    // A failed parse keeps no topics, not even those read before the error.
    QVERIFY(file.topics().isEmpty());
}

void TestHelpViewer::shippedFileIsComplete()
{
    HelpFile file;
    QVERIFY2(file.load(shippedHelp()), qPrintable(file.error()));
    // The shipped file must map context 1 to preferences, as the context tests above expect.
    QCOMPARE(file.byContext(1)->id, QStringLiteral("preferences"));

    const QStringList commands{"add-files",
                               "remove-files",
                               "scan-files",
                               "clear-file-list",
                               "save-list-delimited",
                               "save-list-web",
                               "save-selected-delimited",
                               "save-selected-web",
                               "preferences",
                               "exit",
                               "add-address",
                               "copy",
                               "find",
                               "delete",
                               "select-none",
                               "invert-selection",
                               "select-all",
                               "help-topics",
                               "about"};
    const QStringList settings{"pref-open-dir",  "pref-save-dir", "pref-listmax", "pref-maximise", "pref-columns",
                               "pref-delimiter", "pref-textid",   "pref-numbers", "pref-autosave"};
    // Every menu command, every preference and the overview must have a topic with keywords, a
    // body and a book.
    for (const QString& id : commands + settings + QStringList{"overview"}) {
        const HelpTopic* topic = file.byId(id);
        QVERIFY2(topic != nullptr, qPrintable(id));
        QVERIFY2(!topic->keywords.isEmpty(), qPrintable(id));
        QVERIFY2(!topic->body.isEmpty(), qPrintable(id));
        QVERIFY2(!topic->book.isEmpty(), qPrintable(id));
    }

    // Every link between topics leads somewhere.
    static const QRegularExpression link(QStringLiteral("href=\"topic:([^\"]*)\""));
    // Scans each body for href="topic:..." links and checks that each target id exists in the
    // file.
    for (const HelpTopic& topic : file.topics()) {
        for (const QRegularExpressionMatch& match : link.globalMatch(topic.body))
            QVERIFY2(file.byId(match.captured(1)) != nullptr, qPrintable(topic.id + " -> " + match.captured(1)));
    }
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
