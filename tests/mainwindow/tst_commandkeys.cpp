// The shortcut keys of the command table as the user presses them on the focused lists: a key
// whose command is disabled does nothing at all, whatever the list would do with it by itself.
#include "GuiTestHelpers.h"
#include "MainWindowFixture.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/ProgressWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMap>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Everything a key could change: the clipboard, both lists with their selection and current
// entry, and every file under the fixture's folder.
struct Snapshot {
    QString clipboard;
    QStringList addresses;
    std::vector<bool> addressSelection;
    int addressCurrent = -1;
    QStringList files;
    std::vector<bool> fileSelection;
    int fileCurrent = -1;
    QMap<QString, QByteArray> disk;
};

Snapshot snapshot(const MainWindowFixture& fixture, TForm1& form)
{
    Snapshot shot;
    shot.clipboard = QGuiApplication::clipboard()->text();
    shot.addresses = form.addressList()->items();
    shot.addressSelection = form.addressList()->selection();
    shot.addressCurrent = form.addressList()->currentIndex().row();
    shot.files = form.fileList()->items();
    shot.fileSelection = form.fileList()->selection();
    shot.fileCurrent = form.fileList()->currentIndex().row();
    QDirIterator it(fixture.dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        shot.disk.insert(path, readAll(path));
    }
    return shot;
}

// Counts the presses of one key that reach a widget.
class KeyPressCounter : public QObject {
public:
    KeyPressCounter(QWidget* watched, Qt::Key key) : m_key(key) { watched->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++presses;
        return QObject::eventFilter(watched, event);
    }

private:
    Qt::Key m_key;
};

} // namespace

class TestCommandKeys : public QObject {
    Q_OBJECT
private slots:
    void disabledCommandKeyChangesNothing_data();
    void disabledCommandKeyChangesNothing();
    void enabledCommandKeyRunsItsCommand();
};

void TestCommandKeys::disabledCommandKeyChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("onAddressList");

    // One row per shortcut of the command table, as the window holds it, on each list.
    MainWindowFixture fixture;
    const QList<QAction*> actions = fixture.window().findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    for (const QAction* action : actions) {
        if (action->shortcut().isEmpty())
            continue;
        const QString name = action->objectName();
        const QString keys = action->shortcut().toString();
        QTest::addRow("%s %s on listbox1", qPrintable(name), qPrintable(keys)) << name << action->shortcut() << true;
        QTest::addRow("%s %s on ListBox5", qPrintable(name), qPrintable(keys)) << name << action->shortcut() << false;
    }
}

void TestCommandKeys::disabledCommandKeyChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QKeySequence, key);
    QFETCH(bool, onAddressList);

    MainWindowFixture fixture;
    UnexpectedDialogGuard guard;
    TForm1& form = fixture.window();
    const QString file = fixture.writeFile("a.txt", "one@example.com");
    form.fileList()->addItems({file + " + Plus ", file + " - Minus - Scan Completed"});
    setList(form, {"a@example.com", "b@example.com", "c@example.com"});
    // Copy, Delete and Select None are disabled by the empty selection; the others by hand.
    form.action(command)->setEnabled(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    TListBox* list = onAddressList ? static_cast<TListBox*>(form.addressList()) : form.fileList();
    list->setFocus();
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    QVERIFY(list->hasFocus());
    QGuiApplication::clipboard()->setText(QStringLiteral("held before the key"));
    const Snapshot before = snapshot(fixture, form);
    KeyPressCounter reached(list, key[0].key());

    QTest::keyClick(list, key[0].key(), key[0].keyboardModifiers());

    QCOMPARE(reached.presses, 1); // no shortcut took it: the list itself got the key
    const Snapshot after = snapshot(fixture, form);
    QCOMPARE(after.clipboard, before.clipboard);
    QCOMPARE(after.addresses, before.addresses);
    QVERIFY(after.addressSelection == before.addressSelection);
    QCOMPARE(after.addressCurrent, before.addressCurrent);
    QCOMPARE(after.files, before.files);
    QVERIFY(after.fileSelection == before.fileSelection);
    QCOMPARE(after.fileCurrent, before.fileCurrent);
    QCOMPARE(after.disk, before.disk);
    QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().join(", ")));
    QVERIFY2(guard.seen.isEmpty(), qPrintable(guard.seen.join(", ")));
    QVERIFY(!form.progressWindow()->isVisible());
    QVERIFY(!form.busy());
}

void TestCommandKeys::enabledCommandKeyRunsItsCommand()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    setList(form, {"a@example.com", "b@example.com", "c@example.com"}, {0, 2});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.addressList()->setFocus();
    form.addressList()->selectionModel()->setCurrentIndex(form.addressList()->model()->index(1, 0),
                                                          QItemSelectionModel::NoUpdate);
    QVERIFY(form.action("Copy1")->isEnabled());

    QTest::keyClick(form.addressList(), Qt::Key_C, Qt::ControlModifier);

    // Copy1Click's text: the selection, each line ending in CR LF; not the current entry alone.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a@example.com\r\nc@example.com\r\n"));
}

QTEST_MAIN(TestCommandKeys)
#include "tst_commandkeys.moc"
