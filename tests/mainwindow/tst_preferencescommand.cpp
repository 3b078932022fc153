// The Preferences command from the main window's menu: the dialog filled from the store, its live
// preview, Close applying the settings at once or at their next use, Cancel changing nothing, and
// the cases in which no dialog comes up.
#include "MainWindowFixture.h"
#include "PreferencesDialogAction.h"
#include "TestSupport.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/MainWindow.h"
#include "prefs/PreferencesForm.h"
#include "prefs/RadioGroup.h"
#include "prefs/UpDownBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Searches every QPushButton below the form, not only its direct children, and returns the first
// whose text matches exactly. The mnemonic ampersand counts, so callers pass "&Cancel" rather than
// "Cancel". Gives nullptr when nothing matches.
QPushButton* buttonByText(TForm4& form, const QString& text)
{
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A missing button fails the current test with the wanted text as its message, and QVERIFY2 then
// returns from this helper, so no click is tried on a null pointer.
void clickButton(TForm4& form, const QString& text)
{
    QPushButton* button = buttonByText(form, text);
    QVERIFY2(button, qPrintable(text));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks a radio item on its round box.
void clickItem(RadioGroup* group, int index)
{
    // The index counts the group's QRadioButton descendants in findChildren order and must be in
    // range, because at() is not checked here; index 3 in the delimiter group is its fourth item.
    QRadioButton* item = group->findChildren<QRadioButton*>().at(index);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

QString stored(const MainWindowFixture& fixture, const char* name)
{
    // A fresh QSettings on the store file is opened for each read, so the value comes from the
    // file itself and not from settings the window may hold in memory. A missing key reads as an
    // empty string.
    QSettings settings(fixture.storeFile(), QSettings::IniFormat);
    return settings.value(QString::fromLatin1(name)).toString();
}

} // namespace

class TestPreferencesCommand : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. Fixing the locale to US English makes number text
    // predictable, such as 2500 shown as "2,500" in the list maximum field.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void dialogIsFilledFromTheStore();
    void previewFollowsTheRadioGroups_data();
    void previewFollowsTheRadioGroups();
    void closeAppliesColumnsAndSwitchesAtOnce();
    void closeWithoutChangesWritesTheSameValues();
    void closedSettingsTakeEffectAtTheirNextUse();
    void cancelChangesNothing();
    void damagedStoredNumberShowsNoDialog();
    void refusedDuringAScan();
};

void TestPreferencesCommand::dialogIsFilledFromTheStore()
{
    MainWindowFixture fixture;
    fixture.presetStore({{"Listmax", "2500"},
                         {"Columns", "2"},
                         {"Delimiter", "1"},
                         {"Textid", "2"},
                         {"Maximise", "Yes"},
                         {"Autosave", "yes"},
                         {"Numbers", "Yes"}});
    TForm1& form = fixture.window();
    // A value changed in the store since start-up is what the dialog shows.
    QSettings(fixture.storeFile(), QSettings::IniFormat).setValue("Columns", "4");

    // The callback gets the open dialog, and Cancel is pressed last so the dialog closes and the
    // command can finish.
    OnPreferencesDialog check([&](TForm4& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(dialog.parentWidget(), &form);
        // The stored 2500 appears as the value 2500 and, under the US locale set in init, as
        // "2,500" in the field text.
        QCOMPARE(dialog.UpDown1->value(), 2500);
        QCOMPARE(dialog.UpDown1->field()->text(), QStringLiteral("2,500"));
        QCOMPARE(dialog.UpDown2->value(), 4);
        QCOMPARE(dialog.RadioGroup1->itemIndex(), 1);
        // The preview "'Text';" follows from Delimiter 1 (semicolon after the text) and Textid 2
        // (apostrophes around it).
        QCOMPARE(dialog.RadioGroup2->itemIndex(), 2);
        QVERIFY(dialog.CheckBox3->isChecked());  // Maximise
        QVERIFY(!dialog.CheckBox1->isChecked()); // Autosave "yes" is not "Yes"
        QVERIFY(dialog.CheckBox2->isChecked());  // Numbers
        QCOMPARE(dialog.Label1->text(), QStringLiteral("'Text';"));
        clickButton(dialog, QStringLiteral("&Cancel"));
    });
    QVERIFY(triggerAction(form, "Preferences1"));
    QVERIFY(check.ran());
    // No modal widget may remain once the command returns. The list keeps the 2 columns it had at
    // start-up because Cancel applied nothing, even though the dialog showed the 4 written later.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(form.addressList()->columns(), 2);
}

void TestPreferencesCommand::previewFollowsTheRadioGroups_data()
{
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("textid");
    QTest::addColumn<QString>("preview");
    // Delimiter items 0 to 3 put nothing, a semicolon, a colon or a comma after the text, and
    // Textid items 0 to 2 put nothing, double quotes or apostrophes around it; row "comma,
    // apostrophe" therefore gives 'Text',.
    QTest::newRow("none, none") << 0 << 0 << "Text";
    QTest::newRow("semicolon, double quote") << 1 << 1 << "\"Text\";";
    QTest::newRow("colon, none") << 2 << 0 << "Text:";
    QTest::newRow("comma, apostrophe") << 3 << 2 << "'Text',";
}

void TestPreferencesCommand::previewFollowsTheRadioGroups()
{
    QFETCH(int, delimiter);
    QFETCH(int, textid);
    QFETCH(QString, preview);
    MainWindowFixture fixture;
    fixture.presetStore({{"Delimiter", "3"}, {"Textid", "1"}});
    TForm1& form = fixture.window();
    QString shownAtOpen;
    QString shownAfterClicks;
    OnPreferencesDialog check([&](TForm4& dialog) {
        shownAtOpen = dialog.Label1->text();
        clickItem(dialog.RadioGroup1, delimiter);
        clickItem(dialog.RadioGroup2, textid);
        shownAfterClicks = dialog.Label1->text();
        clickButton(dialog, QStringLiteral("&Cancel"));
    });
    QVERIFY(triggerAction(form, "Preferences1"));
    QVERIFY(check.ran());
    // The stored 3 and 1 give comma with double quotes at open, so each row also proves the
    // preview is redrawn on clicks. The stored values stay as they were because the dialog was
    // cancelled.
    QCOMPARE(shownAtOpen, QStringLiteral("\"Text\","));
    QCOMPARE(shownAfterClicks, preview);
    QCOMPARE(stored(fixture, "Delimiter"), QStringLiteral("3"));
    QCOMPARE(stored(fixture, "Textid"), QStringLiteral("1"));
}

void TestPreferencesCommand::closeAppliesColumnsAndSwitchesAtOnce()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    form.addressList()->addItems({"a@example.com", "b@example.com"});
    form.Displaystatus();
    // With no preset store the list starts at 3 columns, so the two Up key presses below end at 5.
    QCOMPARE(form.addressList()->columns(), 3);
    const Qt::WindowStates stateBefore = form.windowState();
    OnPreferencesDialog change([&](TForm4& dialog) {
        QTest::keyClick(dialog.UpDown2, Qt::Key_Up);
        QTest::keyClick(dialog.UpDown2, Qt::Key_Up);
        dialog.CheckBox1->setChecked(true);
        dialog.CheckBox2->setChecked(true);
        dialog.CheckBox3->setChecked(true);
        clickButton(dialog, QStringLiteral("&Close"));
    });
    QVERIFY(triggerAction(form, "Preferences1"));
    QVERIFY(change.ran());
    // Columns, Autosave and Numbers take effect on the window as soon as Close returns, while all
    // four values, Maximise included, are written to the store.
    QCOMPARE(form.addressList()->columns(), 5);
    QVERIFY(form.autosave());
    QVERIFY(form.numbers());
    QCOMPARE(form.windowState(), stateBefore); // Maximise waits for the next start
    QCOMPARE(stored(fixture, "Columns"), QStringLiteral("5"));
    QCOMPARE(stored(fixture, "Autosave"), QStringLiteral("Yes"));
    QCOMPARE(stored(fixture, "Numbers"), QStringLiteral("Yes"));
    QCOMPARE(stored(fixture, "Maximise"), QStringLiteral("Yes"));
    // Changing the column count keeps the list's items, and Close raises no message dialog.
    QCOMPARE(form.addressList()->items(), QStringList({"a@example.com", "b@example.com"}));
    QVERIFY(Dialogs::asked().isEmpty());
}

void TestPreferencesCommand::closeWithoutChangesWritesTheSameValues()
{
    MainWindowFixture fixture;
    // Delimiter 7 lies beyond the four items and Maximise "No" leaves its box unchecked; Close
    // with nothing touched writes back what the dialog showed, not what was stored.
    fixture.presetStore({{"Delimiter", "7"}, {"Maximise", "No"}});
    TForm1& form = fixture.window();
    OnPreferencesDialog close([&](TForm4& dialog) { clickButton(dialog, QStringLiteral("&Close")); });
    QVERIFY(triggerAction(form, "Preferences1"));
    QVERIFY(close.ran());
    QCOMPARE(stored(fixture, "Delimiter"), QStringLiteral("3")); // the last item was shown
    // An unchecked Maximise comes back as an empty value rather than "No".
    QCOMPARE(stored(fixture, "Maximise"), QString());
    // Listmax 30000 and Columns 3 are the values written when the store held none.
    QCOMPARE(stored(fixture, "Listmax"), QStringLiteral("30000"));
    QCOMPARE(stored(fixture, "Columns"), QStringLiteral("3"));
    QCOMPARE(form.addressList()->columns(), 3);
    QVERIFY(!form.autosave());
    QVERIFY(!form.numbers());
}

// The list maximum and the delimited text setting are used at their next use, without a restart.
void TestPreferencesCommand::closedSettingsTakeEffectAtTheirNextUse()
{
    MainWindowFixture fixture;
    fixture.presetStore({{"Listmax", "200"}});
    TForm1& form = fixture.window();
    QStringList list;
    for (int i = 0; i < 101; ++i)
        list.append(QStringLiteral("a%1@example.com").arg(i, 3, 10, QLatin1Char('0')));
    form.addressList()->addItems(list);
    form.Displaystatus();
    OnPreferencesDialog change([&](TForm4& dialog) {
        // One Down press takes the list maximum from 200 to the stored 100, and items 3 and 1
        // choose a comma with double quotes.
        QTest::keyClick(dialog.UpDown1, Qt::Key_Down);
        clickItem(dialog.RadioGroup1, 3);
        clickItem(dialog.RadioGroup2, 1);
        clickButton(dialog, QStringLiteral("&Close"));
    });
    QVERIFY(triggerAction(form, "Preferences1"));
    QVERIFY(change.ran());
    QCOMPARE(stored(fixture, "Listmax"), QStringLiteral("100"));
    QCOMPARE(form.addressList()->count(), 101); // nothing is cut at once

    // With the maximum now 100 and 101 entries already in the list, the next add shows the
    // truncation notice after its input prompt.
    Dialogs::setNextInput(QStringLiteral("zed@example.com"));
    Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, "AddaEntry1"));
    QCOMPARE(Dialogs::asked(), QStringList({"Add to list", "Your List may be trunacated on your next scan"}));

    form.addressList()->setSelected(0, true);
    form.addressList()->setSelected(101, true);
    form.Displaystatus();
    Dialogs::setNextSaveFile(fixture.file("out.txt"));
    QVERIFY(triggerAction(form, "DelimitedText2"));
    // Rows 0 and 101 are written with the comma and double-quote shape chosen in the dialog, so
    // the delimited setting is read at export time.
    QCOMPARE(readAll(fixture.file("out.txt")), QByteArray("\"a000@example.com\",\r\n\"zed@example.com\",\r\n"));
    // Every queued input, notice and save file name was used up.
    QVERIFY(!Dialogs::hasPendingAnswers());
}

void TestPreferencesCommand::cancelChangesNothing()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // The store's raw bytes are kept so that Cancel can be shown to leave the file unchanged byte
    // for byte. A non-empty file shows the fixture wrote one.
    const QByteArray storeBefore = readAll(fixture.storeFile());
    QVERIFY(!storeBefore.isEmpty());
    OnPreferencesDialog browse([&](TForm4& dialog) {
        QTest::keyClick(dialog.UpDown1, Qt::Key_Down);
        QTest::keyClick(dialog.UpDown2, Qt::Key_Down);
        clickItem(dialog.RadioGroup1, 2);
        dialog.CheckBox1->setChecked(true);
        dialog.CheckBox2->setChecked(true);
        clickButton(dialog, QStringLiteral("&Cancel"));
    });
    QVERIFY(triggerAction(form, "Preferences1"));
    QVERIFY(browse.ran());
    QCOMPARE(readAll(fixture.storeFile()), storeBefore);
    QCOMPARE(form.addressList()->columns(), 3);
    QVERIFY(!form.autosave());
    QVERIFY(!form.numbers());
    // The window's prefs still hold the defaults 30000 and "0" after the dialog's changes were
    // cancelled.
    QCOMPARE(form.prefs().Listmax, QStringLiteral("30000"));
    QCOMPARE(form.prefs().Delimiter, QStringLiteral("0"));
    QVERIFY(Dialogs::asked().isEmpty());
}

void TestPreferencesCommand::damagedStoredNumberShowsNoDialog()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // "two" is written after the window was made, so the Preferences command meets it when it
    // reads the store again.
    QSettings(fixture.storeFile(), QSettings::IniFormat).setValue("Columns", "two");
    // Rejects the dialog if it wrongly appears, so the test cannot hang on a modal dialog.
    OnPreferencesDialog never([](TForm4& dialog) { dialog.reject(); });
    Dialogs::setNextNotice();
    QVERIFY(triggerAction(form, "Preferences1"));
    QTest::qWait(50); // give a wrongly shown dialog the time to be seen
    QVERIFY(!never.ran());
    // Under the US locale the conversion failure reads as below. The columns stay 3 and the bad
    // stored text is not overwritten.
    QCOMPARE(Dialogs::asked(), QStringList{"'two' is not a valid integer value"});
    QCOMPARE(form.addressList()->columns(), 3);
    QCOMPARE(stored(fixture, "Columns"), QStringLiteral("two"));
}

void TestPreferencesCommand::refusedDuringAScan()
{
    MainWindowFixture fixture;
    TForm1& form = fixture.window();
    // Queues one file for the file picker so that scan1 has something to scan.
    Dialogs::setNextOpenFiles({fixture.writeFile("a.txt", "one@example.com")});
    QVERIFY(triggerAction(form, "SelectFiles1"));
    const QByteArray storeBefore = readAll(fixture.storeFile());
    bool triggered = false;
    std::unique_ptr<OnPreferencesDialog> never;
    // The timer fires while the scan is running, which is when the Preferences command must
    // refuse. The dialog watcher is made here and kept in the unique_ptr so its ran() can still be
    // read after the lambda ends.
    QTimer::singleShot(0, &form, [&] {
        never = std::make_unique<OnPreferencesDialog>([](TForm4& dialog) { dialog.reject(); });
        triggered = triggerAction(form, "Preferences1");
    });
    QVERIFY(triggerAction(form, "scan1"));
    QTest::qWait(50);
    // triggered and never confirm that the lambda ran at all; after that, no dialog was shown and
    // the store bytes did not change.
    QVERIFY(triggered);
    QVERIFY(never);
    QVERIFY(!never->ran());
    QCOMPARE(readAll(fixture.storeFile()), storeBefore);
}

QTEST_MAIN(TestPreferencesCommand)
#include "tst_preferencescommand.moc"
