/*
 * Tests the dialog helpers in four areas: turning bar-separated filter strings into Qt name
 * filters, queued test answers, the real confirm, notice and input boxes, and the open and save
 * file dialogs' checks. Dialogs keeps shared test state. Answers queued with the setNext calls are
 * taken in order, and each prompt answered from the queue is recorded in asked(). init clears this
 * state and cleanup requires every queued answer to be used. Tests that show a real modal box arm
 * whenModalOpens before the blocking call, so a timer inspects and answers the box from inside its
 * modal loop. UnexpectedModal closes any other modal and records it, so a stray box fails a test
 * instead of hanging it.
 */
#include "controls/Dialogs.h"
#include "controls/FileDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using sorvane::Dialogs;

namespace {

// Waits for the next modal window to open, hands it to `inspect` and lets that answer it.
void whenModalOpens(std::function<void(QWidget*)> inspect)
{
    // The timer lives on the heap and deletes itself. It must outlive this function, because the
    // call that follows blocks and the timer fires inside that call's event loop.
    auto* poll = new QTimer;
    // The lambda is not mutable, so a counter captured by value could not be raised. The shared
    // pointer lets every call of it change the same count.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        // Polls every 10 ms for up to 200 tries, about 2 seconds. If no modal appears, the timer
        // stops without calling inspect, and the test's inspected flag stays false.
        if (!modal && ++*tries < 200)
            return;
        poll->stop();
        poll->deleteLater();
        if (modal)
            inspect(modal);
    });
    poll->start(10);
}

// Closes any modal window that opens while it lives, so that a fault shows as a failure
// instead of a hang.
class UnexpectedModal {
public:
    UnexpectedModal()
    {
        // Every 20 ms, any open modal's message text (or window title if it is not a message box)
        // is recorded before the modal is closed, so the test can print what appeared.
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                m_seen.append(box ? box->text() : modal->windowTitle());
                modal->close();
            }
        });
        m_poll.start(20);
    }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_poll;
    QStringList m_seen;
};

// Texts are sorted so the comparison does not depend on the order in which the style lays out the
// buttons.
QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts.append(button->text());
    texts.sort();
    return texts;
}

// True only when the file opens for writing and its one byte is written. QFile closes it on
// return.
bool writeFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt calls init before every test function and every data row, so queued answers and asked()
    // start empty each time.
    void init() { Dialogs::clearTestState(); }
    // Fails the test when an answer was queued but never taken.
    void cleanup() { QVERIFY(!Dialogs::hasPendingAnswers()); }

    void nameFilters_data();
    void nameFilters();
    void fileDialogSelectsFilterByIndex_data();
    void fileDialogSelectsFilterByIndex();

    void queuedAnswersAreTakenInOrder();
    void queuedFileAnswers();

    void confirmBoxLooksRightAndAnswers_data();
    void confirmBoxLooksRightAndAnswers();
    void noticeBoxLooksRight();
    void inputBox_data();
    void inputBox();

    void openDialogAcceptsWritableFiles();
    void openDialogRefuses_data();
    void openDialogRefuses();
    void openDialogRefusesWriteProtectedFolder();
    void saveDialogNewFile_data();
    void saveDialogNewFile();
    void saveDialogRefuses_data();
    void saveDialogRefuses();
    void saveDialogAsksBeforeReplacing_data();
    void saveDialogAsksBeforeReplacing();
};

void TestDialogs::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // "*.*" becomes "*" in the Qt form, and each description is kept as given.
    const QStringList program{"Text files (*.TXT)", "HTML files (*.HTM)", "All Files (*)"};
    QTest::newRow("program's own, trailing bar")
        << "Text files (*.TXT)|*.TXT|HTML files (*.HTM)|*.HTM|All Files (*.*)|*.*|" << program;
    QTest::newRow("no trailing bar") << "Text files (*.TXT)|*.TXT|HTML files (*.HTM)|*.HTM|All Files (*.*)|*.*"
                                     << program;
    // The rows show the rules. A bare description gets its patterns added in brackets. ';' between
    // patterns becomes a space. An empty description is replaced by its patterns. A description
    // with no pattern after it is dropped, as is a pair with an empty pattern.
    QTest::newRow("description without brackets") << "Text|*.txt" << QStringList{"Text (*.txt)"};
    QTest::newRow("several patterns") << "Pages|*.htm;*.html|" << QStringList{"Pages (*.htm *.html)"};
    QTest::newRow("all files pattern among others") << "Any|*.txt;*.*" << QStringList{"Any (*.txt *)"};
    QTest::newRow("empty description names its patterns") << "|*.log|" << QStringList{"*.log (*.log)"};
    QTest::newRow("dangling description dropped") << "Text|*.txt|Other" << QStringList{"Text (*.txt)"};
    QTest::newRow("empty pattern dropped") << "None||Text|*.txt|" << QStringList{"Text (*.txt)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestDialogs::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(Dialogs::nameFilters(filter), expected);
}

void TestDialogs::fileDialogSelectsFilterByIndex_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("selected");
    QTest::newRow("first") << 1 << "Text files (*.TXT)";
    QTest::newRow("third") << 3 << "All Files (*)";
    // filterIndex counts from 1; 0 and 4 (past the third filter) both fall back to the first
    // filter.
    QTest::newRow("zero falls back to first") << 0 << "Text files (*.TXT)";
    QTest::newRow("past the end falls back to first") << 4 << "Text files (*.TXT)";
}

void TestDialogs::fileDialogSelectsFilterByIndex()
{
    QFETCH(int, filterIndex);
    QFETCH(QString, selected);
    Dialogs::FileRequest request;
    request.title = "Open";
    request.filter = "Text files (*.TXT)|*.TXT|HTML files (*.HTM)|*.HTM|All Files (*.*)|*.*|";
    request.filterIndex = filterIndex;
    sorvane::OpenFileDialog open(nullptr, request);
    QCOMPARE(open.selectedNameFilter(), selected);
    QCOMPARE(open.nameFilters().size(), 3);
    // The open dialog uses Qt's own widget dialog, not the native one, and accepts several
    // existing files. The save dialog built from the same request is in save mode.
    QVERIFY(open.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(open.fileMode(), QFileDialog::ExistingFiles);
    sorvane::SaveFileDialog save(nullptr, request);
    QCOMPARE(save.selectedNameFilter(), selected);
    QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
}

void TestDialogs::queuedAnswersAreTakenInOrder()
{
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    Dialogs::setNextInput(QString());
    Dialogs::setNextInput("a@b.cc");
    Dialogs::setNextNotice();
    QVERIFY(Dialogs::hasPendingAnswers());

    QCOMPARE(Dialogs::confirm(nullptr, "Exit Now?"), Dialogs::Answer::Yes);
    QCOMPARE(Dialogs::confirm(nullptr, "Remove Selected Items"), Dialogs::Answer::No);
    QVERIFY(Dialogs::input(nullptr, "Email Sorvane Pro", "Add to list").isNull());
    QCOMPARE(Dialogs::input(nullptr, "Select All With?", "Enter text to search for"), QString("a@b.cc"));
    Dialogs::notice(nullptr, "Entry was invalid");
    // asked() holds each answered prompt's text: the question for confirm, the prompt (not the
    // title) for input, and the message for notice.
    QCOMPARE(Dialogs::asked(), (QStringList{"Exit Now?", "Remove Selected Items", "Add to list",
                                            "Enter text to search for", "Entry was invalid"}));
    QVERIFY(!Dialogs::hasPendingAnswers());
}

void TestDialogs::queuedFileAnswers()
{
    // A queued empty list is returned as it is. Each openFiles or saveFile call records the
    // request's title.
    Dialogs::setNextOpenFiles({"/tmp/a.txt", "/tmp/b.txt"});
    Dialogs::setNextOpenFiles({});
    Dialogs::setNextSaveFile("/tmp/out.txt");
    Dialogs::FileRequest request;
    request.title = "Add Files";
    QCOMPARE(Dialogs::openFiles(nullptr, request), (QStringList{"/tmp/a.txt", "/tmp/b.txt"}));
    QVERIFY(Dialogs::openFiles(nullptr, request).isEmpty());
    request.title = "Save List";
    QCOMPARE(Dialogs::saveFile(nullptr, request), QString("/tmp/out.txt"));
    QCOMPARE(Dialogs::asked(), (QStringList{"Add Files", "Add Files", "Save List"}));
    QVERIFY(!Dialogs::hasPendingAnswers());
}

void TestDialogs::confirmBoxLooksRightAndAnswers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter chooses the default Yes") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape chooses No") << int(Qt::Key_Escape) << false;
}

void TestDialogs::confirmBoxLooksRightAndAnswers()
{
    QFETCH(int, key);
    QFETCH(bool, yes);
    bool inspected = false;
    // Armed before confirm(), which blocks. The check and the key click run inside confirm's event
    // loop.
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        inspected = true;
        QCOMPARE(box->windowTitle(), QString("Confirm"));
        QCOMPARE(box->text(), QString("Remove Selected Items"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(buttonTexts(box), (QStringList{"&No", "&Yes"}));
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), QString("&Yes"));
        // Return picks the default Yes button and Escape picks No, as the data rows expect.
        QTest::keyClick(box, Qt::Key(key));
    });
    const Dialogs::Answer answer = Dialogs::confirm(nullptr, "Remove Selected Items");
    QVERIFY(inspected);
    QCOMPARE(answer == Dialogs::Answer::Yes, yes);
    QVERIFY(Dialogs::asked().isEmpty()); // only queued answers are recorded
}

void TestDialogs::noticeBoxLooksRight()
{
    bool inspected = false;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        inspected = true;
        QCOMPARE(box->windowTitle(), QString("Email Sorvane Pro"));
        QCOMPARE(box->text(), QString("Entry was invalid"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(buttonTexts(box), QStringList{"OK"});
        QTest::keyClick(box, Qt::Key_Return);
    });
    Dialogs::notice(nullptr, "Entry was invalid");
    QVERIFY(inspected);
}

void TestDialogs::inputBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typed and OK") << "Someone@Example.COM" << true << "Someone@Example.COM";
    QTest::newRow("typed and Cancel") << "someone@example.com" << false << QString();
    QTest::newRow("empty and OK") << "" << true << "";
    // The field's maxLength of 255 stops typing there, so 300 typed characters give 255.
    QTest::newRow("longer than 255 is cut") << QString(300, 'a') << true << QString(255, 'a');
}

void TestDialogs::inputBox()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    bool inspected = false;
    whenModalOpens([&](QWidget* modal) {
        inspected = true;
        QCOMPARE(modal->windowTitle(), QString("Select All With?"));
        auto* prompt = modal->findChild<QLabel*>();
        QVERIFY(prompt);
        QCOMPARE(prompt->text(), QString("Enter text to search for"));
        auto* field = modal->findChild<QLineEdit*>();
        QVERIFY(field);
        QCOMPARE(field->maxLength(), 255);
        QVERIFY(field->text().isEmpty());
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QString("OK"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));
        // The text is typed into the field, and then OK or Cancel is clicked.
        QTest::keyClicks(field, typed);
        (ok ? buttons->button(QDialogButtonBox::Ok) : buttons->button(QDialogButtonBox::Cancel))->click();
    });
    const QString answer = Dialogs::input(nullptr, "Select All With?", "Enter text to search for");
    QVERIFY(inspected);
    QCOMPARE(answer, expected);
    // Cancel gives a null string, while OK with nothing typed gives an empty, non-null one, so
    // callers can tell them apart.
    QCOMPARE(answer.isNull(), !ok);
}

void TestDialogs::openDialogAcceptsWritableFiles()
{
    // Any warning box raised while the dialog checks its files is closed and recorded here instead
    // of blocking the test.
    UnexpectedModal unexpected;
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.txt")));
    QVERIFY(writeFile(dir.filePath("b.txt")));
    const QString before = QDir::currentPath();
    Dialogs::FileRequest request;
    request.directory = dir.path();
    sorvane::OpenFileDialog dialog(nullptr, request);
    // Two quoted names in one string, as typed into the file name field, select both files.
    dialog.selectFile("\"a.txt\" \"b.txt\"");
    // accept() is called directly without exec(). A result of Accepted shows the dialog's file
    // checks passed.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList chosen = dialog.selectedFiles();
    chosen.sort();
    QCOMPARE(chosen, (QStringList{dir.filePath("a.txt"), dir.filePath("b.txt")}));
    // A dialog that changed the process's working folder would fail here.
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(unexpected.seen().isEmpty());
}

void TestDialogs::openDialogRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "readonly.txt"
                                    << "This file is read-only.";
    QTest::newRow("missing file") << "missing.txt"
                                  << "File not found.";
    QTest::newRow("read-only among writable") << "\"a.txt\" \"readonly.txt\""
                                              << "This file is read-only.";
}

void TestDialogs::openDialogRefuses()
{
    UnexpectedModal unexpected;
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.txt")));
    QVERIFY(writeFile(dir.filePath("readonly.txt")));
    // Only read bits remain. The two isReadOnlyFile checks confirm this setup before the dialog is
    // tested.
    QVERIFY(QFile::setPermissions(dir.filePath("readonly.txt"), QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(sorvane::isReadOnlyFile(dir.filePath("readonly.txt")));
    QVERIFY(!sorvane::isReadOnlyFile(dir.filePath("a.txt")));

    Dialogs::FileRequest request;
    request.directory = dir.path();
    sorvane::OpenFileDialog dialog(nullptr, request);
    // The result starts at Rejected, so it turns Accepted only if accept() passes every check.
    dialog.setResult(QDialog::Rejected);
    dialog.selectFile(name);
    // The refusal is a notice. Queuing one answers it without a box and records its text for the
    // reason check.
    Dialogs::setNextNotice();
    dialog.accept();
    QVERIFY2(unexpected.seen().isEmpty(), qPrintable(unexpected.seen().join('|')));
    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // stays open
    QCOMPARE(Dialogs::asked().size(), 1);
    // The quoted pair includes a writable file, yet one read-only name among the selection is
    // enough to refuse.
    QVERIFY2(Dialogs::asked().first().contains(reason), qPrintable(Dialogs::asked().first()));
}

void TestDialogs::openDialogRefusesWriteProtectedFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    const QString locked = dir.filePath("locked");
    QVERIFY(writeFile(locked + "/a.txt"));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // If the folder still reads as writable after its write bit is removed, the check cannot be
    // made and the test is skipped.
    const bool stillWritable = QFileInfo(locked).isWritable();
    if (!stillWritable) {
        Dialogs::FileRequest request;
        request.directory = locked;
        sorvane::OpenFileDialog dialog(nullptr, request);
        dialog.setResult(QDialog::Rejected);
        dialog.selectFile("a.txt");
        Dialogs::setNextNotice();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(Dialogs::asked().value(0).contains("write-protected"));
    }
    // Write permission comes back before any skip, since QSKIP returns from the function. Without
    // it, the temporary folder could not remove a.txt.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (stillWritable)
        QSKIP("this user may write into any folder");
}

void TestDialogs::saveDialogNewFile_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("user agrees to create") << true;
    QTest::newRow("user declines") << false;
}

void TestDialogs::saveDialogNewFile()
{
    UnexpectedModal unexpected;
    QFETCH(bool, create);
    QTemporaryDir dir;
    Dialogs::FileRequest request;
    request.directory = dir.path();
    // ".txt" is added to the bare name "list", giving list.txt as expected below.
    request.defaultExtension = ".txt";
    request.filter = "Text files (*.TXT)|*.TXT|All Files (*.*)|*.*|";
    sorvane::SaveFileDialog dialog(nullptr, request);
    dialog.setResult(QDialog::Rejected);
    dialog.selectFile("list");
    // The missing file raises a create question, answered from the queue. Its recorded text is the
    // full path followed by two lines.
    Dialogs::setNextAnswer(create ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    dialog.accept();
    const QString expected = dir.filePath("list.txt");
    QCOMPARE(Dialogs::asked(), QStringList{expected + "\nThis file does not exist.\nCreate the file?"});
    // Yes accepts the dialog; No refuses it, and the result stays Rejected.
    QCOMPARE(dialog.result(), int(create ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.selectedFiles(), QStringList{expected});
    QVERIFY(!QFile::exists(expected)); // the dialog only names the file
    QVERIFY(unexpected.seen().isEmpty());
}

void TestDialogs::saveDialogRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "readonly.txt"
                                    << "This file is read-only.";
    // "nofolder" is never created inside the temporary folder.
    QTest::newRow("missing folder") << "nofolder/list.txt"
                                    << "The folder does not exist.";
}

void TestDialogs::saveDialogRefuses()
{
    UnexpectedModal unexpected;
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("readonly.txt")));
    QVERIFY(QFile::setPermissions(dir.filePath("readonly.txt"), QFile::ReadOwner));
    Dialogs::FileRequest request;
    request.directory = dir.path();
    sorvane::SaveFileDialog dialog(nullptr, request);
    dialog.setResult(QDialog::Rejected);
    // A full path is selected here, while other tests give a name relative to request.directory.
    dialog.selectFile(dir.filePath(name));
    Dialogs::setNextNotice();
    dialog.accept();
    QVERIFY2(unexpected.seen().isEmpty(), qPrintable(unexpected.seen().join('|')));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY2(Dialogs::asked().first().contains(reason), qPrintable(Dialogs::asked().first()));
}

void TestDialogs::saveDialogAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Yes replaces") << true;
    QTest::newRow("No keeps the dialog open") << false;
}

void TestDialogs::saveDialogAsksBeforeReplacing()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("old.txt")));
    Dialogs::FileRequest request;
    request.directory = dir.path();
    sorvane::SaveFileDialog dialog(nullptr, request);
    dialog.setResult(QDialog::Rejected);
    dialog.selectFile("old.txt");
    bool asked = false;
    // The replace question is a real box, answered by clicking Yes or No. With No, accept() is
    // refused and the result stays Rejected.
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        asked = true;
        QVERIFY2(box->text().contains("already exists"), qPrintable(box->text()));
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    dialog.accept();
    QVERIFY(asked);
    QCOMPARE(dialog.result(), int(replace ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY(Dialogs::asked().isEmpty()); // no "create" question for an existing file
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
