// The Preferences dialog and its command: filling from the record, the preview, the spinners,
// Close and Cancel, Help, and the settings that keep the dialog from opening.
#include "PreferencesDialogAction.h"
#include "StoreFixture.h"

#include "prefs/DirectoryPicker.h"
#include "prefs/PreferencesCommand.h"
#include "prefs/PreferencesForm.h"
#include "prefs/RadioGroup.h"
#include "prefs/SorvProPref.h"
#include "prefs/StartupSettings.h"
#include "prefs/UpDownBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <functional>

using namespace sorvane;
using sorvane::test::OnPreferencesDialog;
using sorvane::test::StoreFixture;

namespace {

// Opens a directory in a picker the way the user does: highlight it, press Enter.
void openWithEnter(DirectoryPicker* picker, const QString& path)
{
    auto* model = qobject_cast<QFileSystemModel*>(picker->tree()->model());
    picker->tree()->setCurrentIndex(model->index(path));
    QTest::keyClick(picker->tree(), Qt::Key_Return);
}

void highlight(DirectoryPicker* picker, const QString& path)
{
    auto* model = qobject_cast<QFileSystemModel*>(picker->tree()->model());
    picker->tree()->setCurrentIndex(model->index(path));
}

QRadioButton* radioItem(RadioGroup* group, int index)
{
    return group->findChildren<QRadioButton*>().at(index);
}

// Clicks a radio item on its round box, which counts as a click whatever the item's width.
void clickItem(RadioGroup* group, int index)
{
    QRadioButton* item = radioItem(group, index);
    QTest::mouseClick(item, Qt::LeftButton, {},
                      QPoint(item->layoutDirection() == Qt::LeftToRight ? 6 : item->width() - 6, item->height() / 2));
}

enum class SpinInput { Key, Wheel, UpButton };

// The user's input on a spinner: a key, one notch of the wheel upwards or a click on the up arrow.
void spin(UpDownBox* spinner, SpinInput input, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    switch (input) {
    case SpinInput::Key:
        QTest::keyClick(spinner, key, modifiers);
        break;
    case SpinInput::Wheel: {
        const QPointF centre = QRectF(spinner->rect()).center();
        QWheelEvent wheel(centre, spinner->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(spinner, &wheel);
        break;
    }
    case SpinInput::UpButton: {
        QStyleOptionSpinBox option;
        option.initFrom(spinner);
        option.subControls = QStyle::SC_All;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = spinner->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spinner);
        QTest::mouseClick(spinner, Qt::LeftButton, modifiers, up.center());
        break;
    }
    }
}

} // namespace

class TestPreferencesDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutOfTheDialog();
    void defaultRecordFill();
    void fillFromRecord_data();
    void fillFromRecord();
    void preview_data();
    void preview();
    void listLengthSpinner();
    void columnSpinner();
    void spinnersMoveOneStepByArrowsOnly_data();
    void spinnersMoveOneStepByArrowsOnly();
    void pickerOpensOnlyWhatIsOpened();

    void closeWritesAllNine();
    void closeStoresChanges();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void escapeAndEnterDoNotClose();
    void helpGoesBackToStartupDirectory();
    void settingThatCannotBeShown_data();
    void settingThatCannotBeShown();
    void damagedStoreShowsNoDialog();

private:
    // A store holding the first-start defaults, the start-up directory being a fresh folder.
    void prepareDefaults();

    std::unique_ptr<StoreFixture> m_store;
    QString m_startupDir;
    QString m_initialCurrent;
    TPLVXPrefSorvPro m_pref;
};

void TestPreferencesDialog::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_initialCurrent = QDir::currentPath();
}

void TestPreferencesDialog::init()
{
    m_store = std::make_unique<StoreFixture>();
    m_startupDir = m_store->root.path() + QStringLiteral("/start");
    QVERIFY(QDir().mkpath(m_startupDir));
    QVERIFY(QDir().mkpath(m_startupDir + QStringLiteral("/in")));
    QVERIFY(QDir().mkpath(m_startupDir + QStringLiteral("/out")));
    QVERIFY(QDir::setCurrent(m_startupDir));
    StoreFixture::name(m_pref);
    prepareDefaults();
}

void TestPreferencesDialog::cleanup()
{
    QDir::setCurrent(m_initialCurrent);
    m_store.reset();
}

void TestPreferencesDialog::prepareDefaults()
{
    QVERIFY(m_store->writeStore(QByteArray()));
    QCOMPARE(loadStartupSettings(m_pref, m_startupDir).error, QString());
}

void TestPreferencesDialog::layoutOfTheDialog()
{
    TForm4 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(form.notebook->count(), 3);
    QCOMPARE(form.notebook->tabText(0), QStringLiteral("Open Directory"));
    QCOMPARE(form.notebook->tabText(1), QStringLiteral("Save Directory"));
    QCOMPARE(form.notebook->tabText(2), QStringLiteral("Other Options"));
    QCOMPARE(form.notebook->currentIndex(), 2);
    QCOMPARE(form.notebook->widget(0), static_cast<QWidget*>(form.dir1));
    QCOMPARE(form.notebook->widget(1), static_cast<QWidget*>(form.dir2));

    // Fixed size, at least the designed client area.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.width() >= 351 && form.height() >= 270);

    const QList<QPair<QPushButton*, QString>> buttons = {
        {form.Button2, "&Help"}, {form.Button3, "&Cancel"}, {form.Button1, "&Close"}};
    int left = -1;
    form.show();
    for (const auto& [button, text] : buttons) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(button->x() > left);
        left = button->x();
    }

    QCOMPARE(form.CheckBox3->text(), QStringLiteral("Maximise on startup "));
    QCOMPARE(form.CheckBox2->text(), QStringLiteral("Include email addresses which contain numbers"));
    QCOMPARE(form.CheckBox1->text(), QStringLiteral("Auto save to file when list maximum reached"));
    for (QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox3})
        QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(form.Label2->text(), QStringLiteral("Columns showing "));
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.RadioGroup1->title(), QStringLiteral("Set Text Delimiter"));
    QCOMPARE(form.RadioGroup2->title(), QStringLiteral("Text Specifier"));

    QStringList delimiterItems, specifierItems;
    for (int i = 0; i < form.RadioGroup1->count(); ++i)
        delimiterItems << radioItem(form.RadioGroup1, i)->text();
    for (int i = 0; i < form.RadioGroup2->count(); ++i)
        specifierItems << radioItem(form.RadioGroup2, i)->text();
    QCOMPARE(delimiterItems, QStringList({"None", " Text ;", " Text :", " Text ,"}));
    QCOMPARE(specifierItems, QStringList({"None", "\" Text \"", "' Text  '"}));

    QStringList groups;
    for (QGroupBox* group : form.findChildren<QGroupBox*>())
        groups << group->title();
    for (const char* title :
         {"Set Maximum List Length", "View Options", "Current Delimited Text Setting", "Scan Options"})
        QVERIFY2(groups.contains(QString::fromLatin1(title)), title);
}

void TestPreferencesDialog::defaultRecordFill()
{
    TForm4 form;
    QString error;
    QVERIFY(fillPreferences(form, m_pref, &error));
    QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("30,000"));
    QCOMPARE(form.findChild<QLineEdit*>("Edit2")->text(), QStringLiteral("3"));
    QVERIFY(form.findChild<QLineEdit*>("Edit1")->isReadOnly());
    QVERIFY(form.findChild<QLineEdit*>("Edit2")->isReadOnly());
    QCOMPARE(form.RadioGroup1->itemIndex(), 0);
    QCOMPARE(form.RadioGroup2->itemIndex(), 0);
    QVERIFY(!form.CheckBox1->isChecked());
    QVERIFY(!form.CheckBox2->isChecked());
    QVERIFY(!form.CheckBox3->isChecked());
    QCOMPARE(form.Label1->text(), QStringLiteral("Text"));
    QCOMPARE(form.dir1->directory(), m_startupDir);
    QCOMPARE(form.dir2->directory(), m_startupDir);
}

void TestPreferencesDialog::fillFromRecord_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("control"); // the object name of what shows it
    QTest::addColumn<QString>("shown");   // field text, radio index or "ticked"/"unticked"

    QTest::newRow("Listmax inside its range") << "Listmax"
                                              << "250"
                                              << "Edit1"
                                              << "250";
    QTest::newRow("Listmax below its range") << "Listmax"
                                             << "50"
                                             << "Edit1"
                                             << "100";
    QTest::newRow("Listmax above its range") << "Listmax"
                                             << "32767"
                                             << "Edit1"
                                             << "30,000";
    QTest::newRow("Columns above its range") << "Columns"
                                             << "7"
                                             << "Edit2"
                                             << "5";
    QTest::newRow("Columns below its range") << "Columns"
                                             << "-3"
                                             << "Edit2"
                                             << "1";
    QTest::newRow("Delimiter 2") << "Delimiter"
                                 << "2"
                                 << "RadioGroup1"
                                 << "2";
    QTest::newRow("Delimiter past the last") << "Delimiter"
                                             << "7"
                                             << "RadioGroup1"
                                             << "3";
    QTest::newRow("Delimiter negative") << "Delimiter"
                                        << "-1"
                                        << "RadioGroup1"
                                        << "-1";
    QTest::newRow("Textid past the last") << "Textid"
                                          << "5"
                                          << "RadioGroup2"
                                          << "2";
    QTest::newRow("Textid negative") << "Textid"
                                     << "-4"
                                     << "RadioGroup2"
                                     << "-1";
    QTest::newRow("Maximise Yes") << "Maximise"
                                  << "Yes"
                                  << "CheckBox3"
                                  << "ticked";
    QTest::newRow("Maximise No") << "Maximise"
                                 << "No"
                                 << "CheckBox3"
                                 << "unticked";
    QTest::newRow("Autosave lower-case yes") << "Autosave"
                                             << "yes"
                                             << "CheckBox1"
                                             << "unticked";
    QTest::newRow("Autosave Yes") << "Autosave"
                                  << "Yes"
                                  << "CheckBox1"
                                  << "ticked";
    QTest::newRow("Numbers Yes") << "Numbers"
                                 << "Yes"
                                 << "CheckBox2"
                                 << "ticked";
    QTest::newRow("Numbers with a blank") << "Numbers"
                                          << "Yes "
                                          << "CheckBox2"
                                          << "unticked";
}

void TestPreferencesDialog::fillFromRecord()
{
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    m_pref.setProperty(property.toLatin1().constData(), text);
    TForm4 form;
    QString error;
    QVERIFY(fillPreferences(form, m_pref, &error));
    QCOMPARE(error, QString());
    QObject* object = form.findChild<QObject*>(control);
    QVERIFY(object);
    if (auto* field = qobject_cast<QLineEdit*>(object))
        QCOMPARE(field->text(), shown);
    else if (auto* group = qobject_cast<RadioGroup*>(object))
        QCOMPARE(QString::number(group->itemIndex()), shown);
    else
        QCOMPARE(qobject_cast<QCheckBox*>(object)->isChecked(), shown == "ticked");
}

void TestPreferencesDialog::preview_data()
{
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("specifier");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none, none") << 0 << 0 << "Text";
    QTest::newRow("semicolon, none") << 1 << 0 << "Text;";
    QTest::newRow("colon, none") << 2 << 0 << "Text:";
    QTest::newRow("comma, none") << 3 << 0 << "Text,";
    QTest::newRow("none, double quote") << 0 << 1 << "\"Text\"";
    QTest::newRow("semicolon, double quote") << 1 << 1 << "\"Text\";";
    QTest::newRow("comma, apostrophe") << 3 << 2 << "'Text',";
    QTest::newRow("colon, apostrophe") << 2 << 2 << "'Text':";
    QTest::newRow("no delimiter selected, apostrophe") << -1 << 2 << "'Text'";
    QTest::newRow("comma, no specifier selected") << 3 << -1 << "Text,";
}

void TestPreferencesDialog::preview()
{
    QFETCH(int, delimiter);
    QFETCH(int, specifier);
    QFETCH(QString, expected);

    // Through the command's fill and showing, as the dialog first computes it.
    m_pref.Delimiter = QString::number(delimiter);
    m_pref.Textid = QString::number(specifier);
    TForm4 form;
    QVERIFY(fillPreferences(form, m_pref, nullptr));
    QCOMPARE(form.Label1->text(), QStringLiteral("Text"));
    form.show();
    QCOMPARE(form.Label1->text(), expected);

    // And by clicking the items, starting from the other extreme: each click recomputes it.
    if (delimiter < 0 || specifier < 0)
        return;
    TForm4 clicked;
    clicked.RadioGroup1->setItemIndex(delimiter == 3 ? 0 : 3);
    clicked.RadioGroup2->setItemIndex(specifier == 2 ? 0 : 2);
    clicked.show();
    QVERIFY(clicked.Label1->text() != expected);
    clickItem(clicked.RadioGroup1, delimiter);
    clickItem(clicked.RadioGroup2, specifier);
    QCOMPARE(clicked.Label1->text(), expected);
}

void TestPreferencesDialog::listLengthSpinner()
{
    TForm4 form;
    QVERIFY(fillPreferences(form, m_pref, nullptr));
    form.show();
    UpDownBox* spinner = form.UpDown1;
    QLineEdit* field = form.findChild<QLineEdit*>("Edit1");

    QTest::keyClick(spinner, Qt::Key_Up);
    QCOMPARE(field->text(), QStringLiteral("30,000"));
    QTest::keyClick(spinner, Qt::Key_Down);
    QCOMPARE(field->text(), QStringLiteral("29,900"));
    QTest::keyClick(spinner, Qt::Key_Down);
    QCOMPARE(field->text(), QStringLiteral("29,800"));

    // Typing does nothing: the field is read-only.
    QTest::keyClicks(field, QStringLiteral("5"));
    QCOMPARE(spinner->value(), 29800);

    spinner->setValue(200);
    QTest::keyClick(spinner, Qt::Key_Down);
    QCOMPARE(spinner->value(), 100);
    QTest::keyClick(spinner, Qt::Key_Down);
    QCOMPARE(spinner->value(), 100);
    QCOMPARE(field->text(), QStringLiteral("100"));
    QTest::keyClick(spinner, Qt::Key_Up);
    QCOMPARE(field->text(), QStringLiteral("200"));
}

void TestPreferencesDialog::columnSpinner()
{
    TForm4 form;
    QVERIFY(fillPreferences(form, m_pref, nullptr));
    form.show();
    QLineEdit* field = form.findChild<QLineEdit*>("Edit2");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(form.UpDown2, Qt::Key_Up);
        seen << field->text();
    }
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(form.UpDown2, Qt::Key_Down);
        seen << field->text();
    }
    QCOMPARE(seen, QStringList({"4", "5", "5", "4", "3", "2", "1", "1", "1"}));
}

void TestPreferencesDialog::spinnersMoveOneStepByArrowsOnly_data()
{
    QTest::addColumn<SpinInput>("input");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("steps");
    const Qt::KeyboardModifiers none;
    QTest::newRow("Up") << SpinInput::Key << Qt::Key_Up << none << 1;
    QTest::newRow("Down") << SpinInput::Key << Qt::Key_Down << none << -1;
    QTest::newRow("Ctrl+Up") << SpinInput::Key << Qt::Key_Up << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Down") << SpinInput::Key << Qt::Key_Down << Qt::KeyboardModifiers(Qt::ControlModifier) << -1;
    QTest::newRow("Page Up") << SpinInput::Key << Qt::Key_PageUp << none << 0;
    QTest::newRow("Page Down") << SpinInput::Key << Qt::Key_PageDown << none << 0;
    QTest::newRow("Ctrl+Page Up") << SpinInput::Key << Qt::Key_PageUp << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << 0;
    QTest::newRow("up arrow button") << SpinInput::UpButton << Qt::Key_unknown << none << 1;
    QTest::newRow("Ctrl+up arrow button")
        << SpinInput::UpButton << Qt::Key_unknown << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("wheel") << SpinInput::Wheel << Qt::Key_unknown << none << 0;
    QTest::newRow("Ctrl+wheel") << SpinInput::Wheel << Qt::Key_unknown << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << 0;
}

void TestPreferencesDialog::spinnersMoveOneStepByArrowsOnly()
{
    QFETCH(SpinInput, input);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, steps);
    TForm4 form;
    QVERIFY(fillPreferences(form, m_pref, nullptr));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.UpDown1->setValue(15000);
    form.UpDown2->setValue(3);

    spin(form.UpDown1, input, key, modifiers);
    spin(form.UpDown2, input, key, modifiers);

    QCOMPARE(form.UpDown1->value(), 15000 + 100 * steps);
    QCOMPARE(form.UpDown2->value(), 3 + steps);
}

void TestPreferencesDialog::pickerOpensOnlyWhatIsOpened()
{
    const QString in = m_startupDir + QStringLiteral("/in");
    const QString out = m_startupDir + QStringLiteral("/out");
    DirectoryPicker picker;
    picker.show();
    QVERIFY(picker.openDirectory(m_startupDir));
    QCOMPARE(picker.directory(), m_startupDir);
    auto* model = qobject_cast<QFileSystemModel*>(picker.tree()->model());
    QCOMPARE(model->filePath(picker.tree()->currentIndex()), m_startupDir);

    highlight(&picker, in);
    QCOMPARE(picker.directory(), m_startupDir);
    QCOMPARE(QDir::currentPath(), m_startupDir);

    QTest::keyClick(picker.tree(), Qt::Key_Enter);
    QCOMPARE(picker.directory(), in);
    QCOMPARE(QDir::currentPath(), in);

    // A double-click on an entry opens it too.
    const QModelIndex outIndex = model->index(out);
    picker.tree()->scrollTo(outIndex);
    QTRY_VERIFY(picker.tree()->visualRect(outIndex).isValid());
    const QPoint centre = picker.tree()->visualRect(outIndex).center();
    QTest::mouseClick(picker.tree()->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(picker.directory(), in); // a single click only highlights
    QTest::mouseDClick(picker.tree()->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(picker.directory(), out);
    QCOMPARE(QDir::currentPath(), out);

    // What cannot be opened changes nothing.
    QVERIFY(!picker.openDirectory(m_startupDir + QStringLiteral("/gone")));
    QVERIFY(!picker.openDirectory(QString()));
    QCOMPARE(picker.directory(), out);
    QCOMPARE(QDir::currentPath(), out);
}

void TestPreferencesDialog::closeWritesAllNine()
{
    // A store missing two values, holding a hand-edited Maximise and an out-of-range Delimiter.
    QVERIFY(m_store->writeStore("[General]\nColumns=3\nDefault%20Open%20Dir=" + m_startupDir.toUtf8() +
                                "\nDefault%20Save%20Dir=" + m_startupDir.toUtf8() +
                                "\nDelimiter=7\nMaximise=No\nTextid=0\nListmax=30000\n"));
    OnPreferencesDialog close([](TForm4& form) { form.Button1->click(); });
    const PreferencesOutcome outcome = runPreferences(nullptr, m_pref, m_startupDir, {});
    QVERIFY(close.ran());
    QVERIFY(outcome.closed);
    QCOMPARE(outcome.error, QString());
    QVERIFY(!outcome.autosave);
    QVERIFY(!outcome.numbers);
    QCOMPARE(outcome.columns, 3);

    // DeepScan has no box in the dialog yet: it is written back as it was read.
    const QStringList expected = {"", "3", m_startupDir, m_startupDir, "3", "", "", "0", "30000", ""};
    QStringList stored;
    for (const QString& name : sorvane::test::storedNames()) {
        QVERIFY2(m_store->hasStored(name), qPrintable(name));
        stored << m_store->stored(name);
    }
    QCOMPARE(stored, expected);
    QCOMPARE(m_pref.Delimiter, QStringLiteral("3"));
    QCOMPARE(m_pref.Maximise, QString());
}

void TestPreferencesDialog::closeStoresChanges()
{
    const QString in = m_startupDir + QStringLiteral("/in");
    const QString out = m_startupDir + QStringLiteral("/out");
    QWidget mainWindow;
    mainWindow.show();
    OnPreferencesDialog change([&](TForm4& form) {
        QCOMPARE(form.parentWidget(), &mainWindow);
        QTest::keyClick(form.UpDown1, Qt::Key_Down);
        QTest::keyClick(form.UpDown2, Qt::Key_Up);
        clickItem(form.RadioGroup1, 2);
        clickItem(form.RadioGroup2, 1);
        form.CheckBox1->setChecked(true);
        form.CheckBox2->setChecked(true);
        form.CheckBox3->setChecked(true);
        openWithEnter(form.dir1, in);
        highlight(form.dir2, out); // highlighted, not opened
        form.Button1->click();
    });
    const PreferencesOutcome outcome = runPreferences(&mainWindow, m_pref, m_startupDir, {});
    QVERIFY(change.ran());
    QVERIFY(outcome.closed);
    QCOMPARE(outcome.error, QString());
    QVERIFY(outcome.autosave);
    QVERIFY(outcome.numbers);
    QCOMPARE(outcome.columns, 4);

    QCOMPARE(m_store->stored("Listmax"), QStringLiteral("29900"));
    QCOMPARE(m_store->stored("Columns"), QStringLiteral("4"));
    QCOMPARE(m_store->stored("Delimiter"), QStringLiteral("2"));
    QCOMPARE(m_store->stored("Textid"), QStringLiteral("1"));
    QCOMPARE(m_store->stored("Maximise"), QStringLiteral("Yes"));
    QCOMPARE(m_store->stored("Autosave"), QStringLiteral("Yes"));
    QCOMPARE(m_store->stored("Numbers"), QStringLiteral("Yes"));
    QCOMPARE(m_store->stored("Default Open Dir"), in);
    QCOMPARE(m_store->stored("Default Save Dir"), m_startupDir);
    QCOMPARE(m_pref.Listmax, QStringLiteral("29900"));
    QCOMPARE(m_pref.Openfrom, in);
}

void TestPreferencesDialog::cancelWritesNothing_data()
{
    QTest::addColumn<bool>("byWindowClose");
    QTest::newRow("Cancel") << false;
    QTest::newRow("window close") << true;
}

void TestPreferencesDialog::cancelWritesNothing()
{
    QFETCH(bool, byWindowClose);
    const QByteArray before = m_store->storeBytes();
    const QString listmaxBefore = m_pref.Listmax;
    OnPreferencesDialog browse([&](TForm4& form) {
        QTest::keyClick(form.UpDown1, Qt::Key_Down);
        form.CheckBox1->setChecked(true);
        openWithEnter(form.dir1, m_startupDir + QStringLiteral("/in"));
        openWithEnter(form.dir2, m_startupDir + QStringLiteral("/out"));
        if (byWindowClose)
            form.close();
        else
            form.Button3->click();
    });
    const PreferencesOutcome outcome = runPreferences(nullptr, m_pref, m_startupDir, {});
    QVERIFY(browse.ran());
    QVERIFY(!outcome.closed);
    QCOMPARE(outcome.error, QString());
    QCOMPARE(m_store->storeBytes(), before);
    QCOMPARE(m_pref.Listmax, listmaxBefore);
    QCOMPARE(m_pref.Openfrom, m_startupDir);
    QCOMPARE(m_pref.Saveto, m_startupDir);
    QCOMPARE(m_pref.Autosave, QString());
}

void TestPreferencesDialog::escapeAndEnterDoNotClose()
{
    bool openAfterKeys = false;
    OnPreferencesDialog keys([&](TForm4& form) {
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(form.Button1, Qt::Key_Return);
        QTest::keyClick(form.UpDown1, Qt::Key_Enter);
        openAfterKeys = form.isVisible() && form.result() == 0;
        form.Button3->click();
    });
    const PreferencesOutcome outcome = runPreferences(nullptr, m_pref, m_startupDir, {});
    QVERIFY(keys.ran());
    QVERIFY(openAfterKeys);
    QVERIFY(!outcome.closed);
}

void TestPreferencesDialog::helpGoesBackToStartupDirectory()
{
    const QString in = m_startupDir + QStringLiteral("/in");
    m_pref.Openfrom = in;
    QVERIFY(m_pref.SavePrefs());
    QStringList helpSeenIn;
    QString currentBeforeHelp;
    OnPreferencesDialog help([&](TForm4& form) {
        currentBeforeHelp = QDir::currentPath();
        form.Button2->click();
        form.Button3->click();
    });
    runPreferences(nullptr, m_pref, m_startupDir, [&] { helpSeenIn << QDir::currentPath(); });
    QVERIFY(help.ran());
    // Filling opened dir1 last, so the current directory was its folder until Help.
    QCOMPARE(currentBeforeHelp, in);
    QCOMPARE(helpSeenIn, QStringList{m_startupDir});
}

void TestPreferencesDialog::settingThatCannotBeShown_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("Listmax a word") << "Listmax"
                                    << "abc"
                                    << "'abc' is not a valid integer value";
    QTest::newRow("Listmax grouped") << "Listmax"
                                     << "30,000"
                                     << "'30,000' is not a valid integer value";
    QTest::newRow("Listmax empty") << "Listmax"
                                   << ""
                                   << "'' is not a valid integer value";
    QTest::newRow("Listmax past 16 bits") << "Listmax"
                                          << "32768"
                                          << "Range check error";
    QTest::newRow("Listmax below 16 bits") << "Listmax"
                                           << "-32769"
                                           << "Range check error";
    QTest::newRow("Columns past 16 bits") << "Columns"
                                          << "40000"
                                          << "Range check error";
    QTest::newRow("Columns a word") << "Columns"
                                    << "three"
                                    << "'three' is not a valid integer value";
    QTest::newRow("Delimiter with a blank") << "Delimiter"
                                            << " 1"
                                            << "' 1' is not a valid integer value";
    QTest::newRow("Textid a fraction") << "Textid"
                                       << "1.5"
                                       << "'1.5' is not a valid integer value";
    QTest::newRow("save folder gone") << "Saveto"
                                      << "@/gone"
                                      << "Cannot open directory @/gone";
    QTest::newRow("open folder gone") << "Openfrom"
                                      << "@/gone"
                                      << "Cannot open directory @/gone";
}

void TestPreferencesDialog::settingThatCannotBeShown()
{
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(QString, message);
    text.replace(QStringLiteral("@"), m_startupDir);
    message.replace(QStringLiteral("@"), m_startupDir);

    m_pref.setProperty(property.toLatin1().constData(), text);
    QVERIFY(m_pref.SavePrefs());
    const QByteArray before = m_store->storeBytes();
    const QString current = QDir::currentPath();

    OnPreferencesDialog unexpected([](TForm4& form) { form.Button3->click(); });
    const PreferencesOutcome outcome = runPreferences(nullptr, m_pref, m_startupDir, {});
    QCOMPARE(outcome.error, message);
    QVERIFY(!outcome.closed);
    QCOMPARE(m_store->storeBytes(), before);
    QCOMPARE(m_pref.property(property.toLatin1().constData()).toString(), text);
    QCOMPARE(QDir::currentPath(), current);
    QTest::qWait(20);
    QVERIFY(!unexpected.ran());
}

void TestPreferencesDialog::damagedStoreShowsNoDialog()
{
    QVERIFY(m_store->writeStore("[General]\nColumns=@ByteArray(3)\n"));
    OnPreferencesDialog unexpected([](TForm4& form) { form.Button3->click(); });
    const PreferencesOutcome outcome = runPreferences(nullptr, m_pref, m_startupDir, {});
    QCOMPARE(outcome.error, QStringLiteral("Invalid data type for 'Columns'"));
    QVERIFY(!outcome.closed);
    QTest::qWait(20);
    QVERIFY(!unexpected.ran());
}

QTEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
