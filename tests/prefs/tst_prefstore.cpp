// The preference record and its per-user store: loading, saving, the failures each reports,
// and the start-up preparation that fills the defaults.
#include "StoreFixture.h"

#include "harvest/IntegerText.h"
#include "prefs/SorvProPref.h"
#include "prefs/StartupSettings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPoint>
#include <QSettings>
#include <QTest>
#include <QUrl>

using namespace sorvane;
using sorvane::test::ReadOnlyFolder;
using sorvane::test::StoreFixture;

namespace {

// Sets all ten settings to distinct texts.
void fillRecord(TPLVXPrefSorvPro& pref, const QString& tag)
{
    // Each text ends in its own suffix, so a value that lands in the wrong setting after a load or
    // save shows up in the comparison. Vendor and Program_name are not touched, so naming the
    // record before or after filling it makes no difference.
    pref.Autosave = tag + QStringLiteral("-autosave");
    pref.Columns = tag + QStringLiteral("-columns");
    pref.Openfrom = tag + QStringLiteral("-open");
    pref.Saveto = tag + QStringLiteral("-save");
    pref.Delimiter = tag + QStringLiteral("-delimiter");
    pref.Maximise = tag + QStringLiteral("-maximise");
    pref.Numbers = tag + QStringLiteral("-numbers");
    pref.Textid = tag + QStringLiteral("-textid");
    pref.Listmax = tag + QStringLiteral("-listmax");
    pref.DeepScan = tag + QStringLiteral("-deepscan");
}

// The notice of a save that had to leave entries of the store out.
QString removedMessage(const QString& file, const QStringList& names)
{
    // Each name is wrapped in double quotes, and the names are joined with a comma and a blank.
    // For example, {"Other/x/"} yields the text ending in: "Other/x/".
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + name + u'"';
    return QStringLiteral("These entries of settings file %1 could not be stored again and were removed: %2")
        .arg(file, quoted.join(QStringLiteral(", ")));
}

// The ten settings in reading order.
QStringList settingsOf(const TPLVXPrefSorvPro& pref)
{
    // The order matches sorvane::test::storedNames(), and several tests index both lists side by
    // side with the same i.
    return {pref.Autosave, pref.Columns, pref.Openfrom, pref.Saveto,  pref.Delimiter,
            pref.Maximise, pref.Numbers, pref.Textid,   pref.Listmax, pref.DeepScan};
}

// The settings a new record loads from the store; none when the load fails.
QStringList loadedSettings(QString* error = nullptr)
{
    // A fresh record is used so the values come from the file on disk, not from a record that
    // already holds them in memory. An empty list on failure makes any later comparison against
    // ten settings fail.
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    return pref.LoadPrefs(error) ? settingsOf(pref) : QStringList();
}

} // namespace

// Each private slot runs as one test case. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestPrefStore : public QObject {
    Q_OBJECT
private slots:
    // Integer parsing and the message texts that start-up reports.
    void toInteger_data();
    void toInteger();
    void messages();

    // Loading and saving the record when the store can be read and written.
    void publishedProperties();
    void firstStartReadsEmptyAndCreatesVendorFolder();
    void firstStartStoresTheDefaults();
    void loadReadsEveryValue();
    void saveWritesEveryValueAndReloads_data();
    void saveWritesEveryValueAndReloads();
    void offSettingIsStoredEmptyNotDeleted();
    void missingNamesTouchNothing_data();
    void missingNamesTouchNothing();

    // Failures while loading or saving, and stores edited outside the program.
    void invalidDataTypeStopsLoading_data();
    void invalidDataTypeStopsLoading();
    void damagedStoreIsReportedAndKept_data();
    void damagedStoreIsReportedAndKept();
    void keyThatCannotBeCreated();
    void dataThatCannotBeSet();
    void handEditedStoreSurvivesSaving_data();
    void handEditedStoreSurvivesSaving();
    void settingThatCannotBeStoredAgain();
    void startupTellsWhatItRemoved();

    // Start-up preparation: how defaults are filled, which values are kept, and what is reported.
    void startupReplacesMissingDirectories();
    void startupLeavesPresentValuesAlone();
    void startupSwitches_data();
    void startupSwitches();
    void startupStopsAtNonIntegerColumns();
    void startupFillsDeepScanOnlyWhenEmpty_data();
    void startupFillsDeepScanOnlyWhenEmpty();
    void startupReportsFailedSave();
};

void TestPrefStore::toInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    // The value column is checked only when valid is true; invalid rows carry 0, which the test
    // ignores.
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("list maximum") << "30000" << true << 30000;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("plus sign") << "+5" << true << 5;
    QTest::newRow("minus sign") << "-12" << true << -12;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("leading blank") << " 1" << false << 0;
    QTest::newRow("trailing blank") << "1 " << false << 0;
    QTest::newRow("digit grouping") << "30,000" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0;
    QTest::newRow("dollar hexadecimal") << "$10" << false << 0;
    QTest::newRow("word") << "abc" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    // A value just past the int range must be rejected rather than wrapped around to a negative
    // number.
    QTest::newRow("one past largest") << "2147483648" << false << 0;
    QTest::newRow("one past smallest") << "-2147483649" << false << 0;
    QTest::newRow("far too long") << "99999999999999999999999" << false << 0;
    // Digits from other scripts are rejected, so only ASCII 0 to 9 count as digits.
    QTest::newRow("non-latin digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
    QTest::newRow("full-width digit") << QString::fromUtf8("\uff11") << false << 0;
}

void TestPrefStore::toInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    // The sentinel -999 shows that a failed conversion leaves the output argument untouched.
    int result = -999;
    QCOMPARE(sorvane::toInteger(text, &result), valid);
    QCOMPARE(result, valid ? value : -999);
}

void TestPrefStore::messages()
{
    QCOMPARE(notIntegerMessage(QStringLiteral("abc")), QStringLiteral("'abc' is not a valid integer value"));
    // The argument is placed into the message as literal text, so a "%1" inside it is not treated
    // as a placeholder.
    QCOMPARE(notIntegerMessage(QStringLiteral("%1")), QStringLiteral("'%1' is not a valid integer value"));
    QCOMPARE(rangeCheckMessage(), QStringLiteral("Range check error"));
}

void TestPrefStore::publishedProperties()
{
    // Properties are listed in declaration order. Vendor and Program_name are published alongside
    // the ten settings.
    const QStringList expected = {"Autosave", "Columns", "Openfrom", "Saveto",   "Delimiter", "Maximise",
                                  "Numbers",  "Textid",  "Listmax",  "DeepScan", "Vendor",    "Program_name"};
    const QMetaObject& meta = TPLVXPrefSorvPro::staticMetaObject;
    QStringList published;
    // Starting at propertyOffset skips the properties inherited from QObject, so only the record's
    // own properties are compared.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        published << QString::fromLatin1(meta.property(i).name());
    QCOMPARE(published, expected);

    TPLVXPrefSorvPro pref;
    // Every published property starts as an empty text on a new record.
    for (const QString& name : expected)
        QCOMPARE(pref.property(name.toLatin1().constData()).toString(), QString());
    // Writing through the meta-object changes the public field itself, so the property and the
    // field hold one value.
    pref.setProperty("Listmax", QStringLiteral("250"));
    QCOMPARE(pref.Listmax, QStringLiteral("250"));
}

void TestPrefStore::firstStartReadsEmptyAndCreatesVendorFolder()
{
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    // The "old" values show that a load with no store file present overwrites every setting with
    // empty text.
    fillRecord(pref, QStringLiteral("old"));

    QString error;
    QVERIFY(pref.LoadPrefs(&error));
    QCOMPARE(error, QString());
    QCOMPARE(settingsOf(pref), QStringList(10, QString()));
    // The first load creates the vendor folder, but not the store file.
    QVERIFY(QFileInfo(store.vendorFolder()).isDir());
    QVERIFY(!QFileInfo::exists(store.storeFile()));
    QCOMPARE(pref.storeFile(), store.storeFile());
}

void TestPrefStore::firstStartStoresTheDefaults()
{
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    const QString startupDir = store.root.path();

    // With no store file, every default is filled in and then saved.
    const StartupSettings settings = loadStartupSettings(pref, startupDir);
    QCOMPARE(settings.error, QString());
    QVERIFY(!settings.autosave);
    QVERIFY(!settings.numbers);
    QVERIFY(!settings.maximised);
    QCOMPARE(settings.openDirectory, startupDir);
    QCOMPARE(settings.saveDirectory, startupDir);
    // The column count is stored as "3", yet settings.columns stays empty. Only a count already in
    // the record before the defaults are filled reaches it, as the later start-up tests show.
    QVERIFY(!settings.columns.has_value());

    // The order follows settingsOf: Autosave, Columns, both directories, Delimiter, Maximise,
    // Numbers, Textid, Listmax, DeepScan. Both directories default to the start-up folder.
    const QStringList expected = {"", "3", startupDir, startupDir, "0", "", "", "0", "30000", "0"};
    QStringList stored;
    // Every name must be present in the file, including those stored as empty text.
    for (const QString& name : sorvane::test::storedNames()) {
        QVERIFY2(store.hasStored(name), qPrintable(name));
        stored << store.stored(name);
    }
    QCOMPARE(stored, expected);
    QCOMPARE(settingsOf(pref), expected);
}

void TestPrefStore::loadReadsEveryValue()
{
    StoreFixture store;
    // This INI text exercises the store's own syntax. Spaces in key names are percent-encoded,
    // quotes keep the comma from splitting the value into a list, a doubled @ reads back as a
    // single @, and @String gives a typed string value.
    QVERIFY(store.writeStore("[General]\n"
                             "Autosave=Yes\n"
                             "Columns=4\n"
                             "Default%20Open%20Dir=/home/u/in\n"
                             "Default%20Save%20Dir=\"/home/u/out, old\"\n"
                             "Delimiter=2\n"
                             "Maximise=No\n"
                             "Numbers=@@Yes\n"
                             "Textid=1\n"
                             "Listmax=@String(250\\0junk)\n"
                             "DeepScan=1\n"));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    // With no error pointer the call only reports success, so the argument is optional.
    QVERIFY(pref.LoadPrefs());
    // The text of a value ends at its first NUL character.
    const QStringList expected = {"Yes", "4", "/home/u/in", "/home/u/out, old", "2", "No", "@Yes", "1", "250", "1"};
    QCOMPARE(settingsOf(pref), expected);
}

void TestPrefStore::saveWritesEveryValueAndReloads_data()
{
    QTest::addColumn<QString>("text");
    // Each row holds characters that the INI format gives a meaning to: commas (lists), outer
    // blanks, a leading @, quotes and backslashes, = and brackets, and non-ASCII letters.
    QTest::newRow("plain") << "30000";
    QTest::newRow("comma and semicolon") << "/home/u/a, b; c";
    QTest::newRow("surrounding blanks") << "  padded  ";
    QTest::newRow("at sign first") << "@Variant(x)";
    QTest::newRow("quotes and backslash") << "\"q\" 'a' \\back\\";
    QTest::newRow("equals and brackets") << "a=b [c]";
    QTest::newRow("latin-1 letters") << QString::fromUtf8("/home/u/R\u00e9sum\u00e9s");
    QTest::newRow("empty") << "";
}

void TestPrefStore::saveWritesEveryValueAndReloads()
{
    QFETCH(QString, text);
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    fillRecord(pref, QStringLiteral("old"));
    // The first save writes "old" values, so the second save has to overwrite existing entries
    // rather than create new ones.
    QVERIFY(pref.SavePrefs());
    pref.Openfrom = text;
    pref.Listmax = text;
    pref.Autosave = text;

    QString error;
    QVERIFY(pref.SavePrefs(&error));
    QCOMPARE(error, QString());
    QCOMPARE(store.stored("Default Open Dir"), text);
    QCOMPARE(store.stored("Listmax"), text);
    QCOMPARE(store.stored("Autosave"), text);
    // A setting left unchanged keeps the text the first save wrote.
    QCOMPARE(store.stored("Columns"), QStringLiteral("old-columns"));

    // Reading through a new record proves the file holds exactly what the record has in memory.
    QCOMPARE(loadedSettings(), settingsOf(pref));
}

void TestPrefStore::offSettingIsStoredEmptyNotDeleted()
{
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    pref.Autosave = QStringLiteral("Yes");
    // Autosave starts as "Yes" so that clearing it later shows a real change in the file.
    QVERIFY(pref.SavePrefs());
    QCOMPARE(store.stored("Autosave"), QStringLiteral("Yes"));

    pref.Autosave.clear();
    QVERIFY(pref.SavePrefs());
    // An empty setting is written as an empty entry; its key stays in the file.
    QVERIFY(store.hasStored("Autosave"));
    QCOMPARE(store.stored("Autosave"), QString());
    // The other nine settings were never assigned, yet all of them are written too, as empty
    // entries.
    for (const QString& name : sorvane::test::storedNames())
        QVERIFY2(store.hasStored(name), qPrintable(name));
}

void TestPrefStore::missingNamesTouchNothing_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("program");
    QTest::newRow("no vendor") << ""
                               << "Sorvane Pro";
    QTest::newRow("no program") << "PLVX Software"
                                << "";
    QTest::newRow("neither") << ""
                             << "";
}

void TestPrefStore::missingNamesTouchNothing()
{
    QFETCH(QString, vendor);
    QFETCH(QString, program);
    StoreFixture store;
    // The store exists before the test, so any load or save that reached it would either change
    // the record or rewrite these bytes.
    QVERIFY(store.writeStore("[General]\nColumns=5\n"));
    TPLVXPrefSorvPro pref;
    // The record is named directly rather than through the fixture, so one or both names are
    // empty.
    pref.Vendor = vendor;
    pref.Program_name = program;
    fillRecord(pref, QStringLiteral("kept"));
    const QStringList before = settingsOf(pref);

    // With a name missing, loading and saving both succeed without reading or writing anything,
    // and the filled values stay as they were.
    QVERIFY(pref.LoadPrefs());
    QCOMPARE(settingsOf(pref), before);
    QVERIFY(pref.SavePrefs());
    QCOMPARE(settingsOf(pref), before);
    QCOMPARE(store.storeBytes(), QByteArray("[General]\nColumns=5\n"));
    // Only the fixture's vendor folder exists under config, so no folder was created for an empty
    // name.
    QCOMPARE(QDir(store.root.path() + QStringLiteral("/config")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"PLVX Software"});
}

void TestPrefStore::invalidDataTypeStopsLoading_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("valueName");
    // readBefore is the damaged value's index in reading order, which equals the number of values
    // assigned before loading stops.
    QTest::addColumn<int>("readBefore");

    QTest::newRow("list in Columns") << QByteArray("Columns=1, 2") << "Columns" << 1;
    // A serialized variant in place of plain text.
    QTest::newRow("variant in Columns") << QByteArray("Columns=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)") << "Columns" << 1;
    QTest::newRow("byte array in Listmax") << QByteArray("Listmax=@ByteArray(30000)") << "Listmax" << 8;
    QTest::newRow("list in DeepScan") << QByteArray("DeepScan=0, 1") << "DeepScan" << 9;
    // An invalid variant is rejected as well, even in the first value read.
    QTest::newRow("invalid in Autosave") << QByteArray("Autosave=@Invalid()") << "Autosave" << 0;
    QTest::newRow("rectangle in Default Open Dir")
        << QByteArray("Default%20Open%20Dir=@Rect(0 0 1 1)") << "Default Open Dir" << 2;
}

void TestPrefStore::invalidDataTypeStopsLoading()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, valueName);
    QFETCH(int, readBefore);

    // Every value is "new" except the damaged one, which replaces its line.
    QByteArray content = "[General]\n";
    const QStringList names = sorvane::test::storedNames();
    for (const QString& name : names) {
        // Percent-encoding the name produces keys such as Default%20Open%20Dir, which is how the
        // store writes names that contain spaces.
        QByteArray key = QUrl::toPercentEncoding(name);
        content += name == valueName ? line : key + "=new";
        content += '\n';
    }
    StoreFixture store;
    QVERIFY(store.writeStore(content));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    fillRecord(pref, QStringLiteral("old"));
    const QStringList old = settingsOf(pref);

    QString error;
    // Loading assigns values one at a time and stops at the first one that is not text. For the
    // Listmax row, indices 0 to 7 read "new", while indices 8 and 9 keep their "old" texts.
    QVERIFY(!pref.LoadPrefs(&error));
    QCOMPARE(error, QStringLiteral("Invalid data type for '%1'").arg(valueName));
    const QStringList after = settingsOf(pref);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(after[i], i < readBefore ? QStringLiteral("new") : old[i]);
}

void TestPrefStore::damagedStoreIsReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folderInstead");

    QByteArray garbage;
    // The formula gives a fixed sequence of 3000 bytes with no INI structure, so every run tests
    // the same content. The Columns line after it would still be found by a reader that skipped
    // the garbage.
    for (int i = 0; i < 3000; ++i)
        garbage += char((i * 7919 + 13) % 256);
    QTest::newRow("binary garbage") << garbage + "\nColumns=4\n" << false;
    // A line without = makes the whole file count as damaged, even though the lines before it are
    // well formed.
    QTest::newRow("line without a value") << QByteArray("[General]\nColumns=4\nthis line is no setting\n") << false;
    QTest::newRow("folder in place of the file") << QByteArray() << true;
}

void TestPrefStore::damagedStoreIsReportedAndKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folderInstead);
    StoreFixture store;
    // Creating a directory at the store file's path leaves nothing there that can be opened as a
    // file.
    if (folderInstead)
        QVERIFY(QDir().mkpath(store.storeFile()));
    else
        QVERIFY(store.writeStore(content));
    // Both kinds of damage produce the same message, which names the file.
    const QString expected = QStringLiteral("Cannot read settings file %1").arg(store.storeFile());

    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    QString error;
    QVERIFY(!pref.LoadPrefs(&error));
    QCOMPARE(error, expected);

    // Start-up still gives a working set of settings for this session and leaves the file alone.
    TPLVXPrefSorvPro startup;
    StoreFixture::name(startup);
    // Start-up still fills every default in memory when the load fails, so the session can
    // continue.
    const StartupSettings settings = loadStartupSettings(startup, store.root.path());
    // The load error reaches settings.error unchanged.
    QCOMPARE(settings.error, expected);
    QCOMPARE(settings.openDirectory, store.root.path());
    QCOMPARE(startup.Listmax, QStringLiteral("30000"));
    QCOMPARE(startup.Columns, QStringLiteral("3"));
    QCOMPARE(startup.Delimiter, QStringLiteral("0"));
    QCOMPARE(startup.Textid, QStringLiteral("0"));
    QCOMPARE(startup.DeepScan, QStringLiteral("0"));
    // Nothing is written over the damaged store, and the folder case is left in place too.
    if (folderInstead)
        QVERIFY(QFileInfo(store.storeFile()).isDir());
    else
        QCOMPARE(store.storeBytes(), content);

    // Saving over it is refused as well.
    startup.Listmax = QStringLiteral("100");
    QVERIFY(!startup.SavePrefs(&error));
    // In the folder case the message differs (see keyThatCannotBeCreated), so only the file cases
    // check the text and the bytes.
    if (!folderInstead) {
        QCOMPARE(error, expected);
        QCOMPARE(store.storeBytes(), content);
    }
}

void TestPrefStore::keyThatCannotBeCreated()
{
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    fillRecord(pref, QStringLiteral("assigned"));
    const QStringList assigned = settingsOf(pref);
    QString error;

    // A folder where the program's file belongs.
    QVERIFY(QDir().mkpath(store.storeFile()));
    // A folder at the file's path makes the save fail, and the message names the program.
    QVERIFY(!pref.SavePrefs(&error));
    QCOMPARE(error, QStringLiteral("Failed to create key Sorvane Pro"));
    // A failed save leaves the record's assigned values unchanged.
    QCOMPARE(settingsOf(pref), assigned);
    QVERIFY(QDir(store.storeFile()).removeRecursively());

    // A file where the vendor folder belongs: neither reading nor saving can open the store.
    QVERIFY(QDir(store.vendorFolder()).removeRecursively());
    // A plain file at the vendor folder's path also blocks loading, even though a first start
    // otherwise creates that folder.
    QVERIFY(sorvane::test::writeAll(store.vendorFolder(), "not a folder"));
    QVERIFY(!pref.SavePrefs(&error));
    QCOMPARE(error, QStringLiteral("Failed to create key PLVX Software"));
    QVERIFY(!pref.LoadPrefs(&error));
    QCOMPARE(error, QStringLiteral("Failed to create key PLVX Software"));
    QCOMPARE(settingsOf(pref), assigned);

    // A vendor folder that refuses new files.
    QVERIFY(QFile::remove(store.vendorFolder()));
    QVERIFY(QDir().mkpath(store.vendorFolder()));
    // refused() is false when this user can still write into the folder despite the lock, so the
    // check would prove nothing and is skipped.
    ReadOnlyFolder readOnly(store.vendorFolder());
    if (!readOnly.refused())
        QSKIP("this user can write into any folder");
    QVERIFY(!pref.SavePrefs(&error));
    QCOMPARE(error, QStringLiteral("Failed to create key Sorvane Pro"));
    // A refused save leaves no partly written file behind.
    QVERIFY(!QFileInfo::exists(store.storeFile()));
}

void TestPrefStore::dataThatCannotBeSet()
{
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    fillRecord(pref, QStringLiteral("saved"));
    // The "saved" values form the baseline that the refused save must leave intact.
    QVERIFY(pref.SavePrefs());
    const QByteArray saved = store.storeBytes();

    fillRecord(pref, QStringLiteral("assigned"));
    const QStringList assigned = settingsOf(pref);
    {
        // The block limits readOnly to the failing save. Both the folder and the file lose write
        // access, so the store cannot be rewritten in place or replaced.
        ReadOnlyFolder readOnly(store.vendorFolder());
        QFile::setPermissions(store.storeFile(), QFile::ReadOwner | QFile::ReadGroup);
        if (!readOnly.refused())
            QSKIP("this user can write into any folder");
        QString error;
        QVERIFY(!pref.SavePrefs(&error));
        // The message names Autosave, the first setting in writing order.
        QCOMPARE(error, QStringLiteral("Failed to set data for 'Autosave'"));
        QCOMPARE(settingsOf(pref), assigned);
        QCOMPARE(store.storeBytes(), saved);
    }
    // Write access is given back to the file so the reload below can open it again.
    QFile::setPermissions(store.storeFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    // What failed to be written is not read back later either.
    TPLVXPrefSorvPro reread;
    StoreFixture::name(reread);
    QVERIFY(reread.LoadPrefs());
    // Only the "saved" values from before the refused save read back.
    QCOMPARE(reread.Columns, QStringLiteral("saved-columns"));
}

void TestPrefStore::handEditedStoreSurvivesSaving_data()
{
    QTest::addColumn<QByteArray>("content");
    // The key is the full group/name path as a separate QSettings reader sees it.
    QTest::addColumn<QVariantMap>("kept");    // foreign entries that read back the same after saving
    QTest::addColumn<QStringList>("removed"); // foreign entries the save leaves out, and names

    const QByteArray own = "[General]\nColumns=4\nListmax=250\nDefault%20Save%20Dir=/home/u/out\n";
    // A name ending in a slash cannot be written back under the same name, so the save drops it
    // and names it. The neighbouring z is kept.
    QTest::newRow("slash ending a name") << own + "[Other]\nx/=y\nz=1\n"
                                         << QVariantMap{{"Other/z", "1"}} << QStringList{"Other/x/"};
    // %2f decodes to a slash, so this name also ends in one.
    QTest::newRow("escaped slash ending a name") << own + "[Other]\nx%2f=y\n"
                                                 << QVariantMap() << QStringList{"Other/x/"};
    QTest::newRow("name of three slashes") << own + "[Other]\n%2F%2F%2F=y\nz=1\n"
                                           << QVariantMap{{"Other/z", "1"}} << QStringList{"Other////"};
    // In the first group, the same name reads back unchanged, so nothing is removed.
    QTest::newRow("slash ending a name in the first group, which reads back")
        << "[General]\nx/=y\n" + own << QVariantMap() << QStringList();
    // The header reads as the group GENERAL, whose entry cannot be written back under that name.
    // The Other group after it is kept.
    QTest::newRow("group that only General names") << own + "[%GENERAL]\nk=1\n[Other]\nz=2\n"
                                                   << QVariantMap{{"Other/z", "2"}} << QStringList{"GENERAL/k"};
    // A leading backslash under General reads as "/Autosave"; that entry is dropped, and the real
    // Autosave line is read normally.
    QTest::newRow("backslash before a setting's name") << own + "[General]\n\\Autosave=foreign\nAutosave=Yes\n"
                                                       << QVariantMap() << QStringList{"/Autosave"};
    // A lone surrogate cannot be stored again, so k is dropped. A valid surrogate pair reads back
    // as one character.
    QTest::newRow("unpaired surrogate in a foreign value")
        << own + "[Other]\nk=\\xd800\nz=\\xd83d\\xde00\n"
        << QVariantMap{{"Other/z", QString::fromUtf8("\U0001F600")}} << QStringList{"Other/k"};
    // Comments are not listed among the entries. Every other kind of foreign entry round-trips: a
    // list, padding kept by quotes, escapes, @Point, @ByteArray, a \x escape that reads as é, and
    // a percent-encoded group name.
    QTest::newRow("foreign groups, lists, quotes and escapes")
        << own + "; a comment\n[Other]\nlist=a, \"b,c\", d\nquoted=\" padded \"\nescaped=tab\\there\\nline\n"
                 "point=@Point(1 2)\nbytes=@ByteArray(\\x1\\xff)\nlatin=caf\\xe9\n[Other%20Group]\nk=v\n"
        << QVariantMap{{"Other/list", QStringList{"a", "b,c", "d"}},
                       {"Other/quoted", " padded "},
                       {"Other/escaped", "tab\there\nline"},
                       {"Other/point", QPoint(1, 2)},
                       {"Other/bytes", QByteArray("\x01\xff")},
                       {"Other/latin", QString::fromUtf8("caf\u00e9")},
                       {"Other Group/k", "v"}}
        << QStringList();
    // Doubled backslashes produce names with empty parts that still read back the same, so nothing
    // is removed.
    QTest::newRow("names with empty parts that read back the same") << own + "[Other]\n\\\\k=v\n[Other\\\\]\nj=w\n"
                                                                    << QVariantMap() << QStringList();
}

void TestPrefStore::handEditedStoreSurvivesSaving()
{
    QFETCH(QByteArray, content);
    QFETCH(QVariantMap, kept);
    QFETCH(QStringList, removed);
    StoreFixture store;
    QVERIFY(store.writeStore(content));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    QString error;
    // The load must succeed; the message is printed if it does not.
    QVERIFY2(pref.LoadPrefs(&error), qPrintable(error));
    const QStringList loaded = settingsOf(pref);

    QVERIFY(pref.SavePrefs(&error));
    // Dropping entries does not fail the save. It returns true and reports the dropped names in a
    // single message.
    QCOMPARE(error, removed.isEmpty() ? QString() : removedMessage(store.storeFile(), removed));

    // The saved store loads without complaint, with the same settings and every foreign entry
    // that could be kept.
    error.clear();
    QCOMPARE(loadedSettings(&error), loaded);
    QCOMPARE(error, QString());
    // An independent reader checks the file as the store left it, separate from the record's own
    // load.
    const auto fresh = store.freshReader();
    QCOMPARE(fresh->status(), QSettings::NoError);
    for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry)
        QCOMPARE(fresh->value(entry.key()), entry.value());
    for (const QString& name : removed)
        QVERIFY2(!fresh->allKeys().contains(name), qPrintable(name));

    // Saving it once more changes nothing and tells nothing.
    const QByteArray saved = store.storeBytes();
    QVERIFY(pref.SavePrefs(&error));
    QCOMPARE(error, QString());
    QCOMPARE(store.storeBytes(), saved);
}

void TestPrefStore::settingThatCannotBeStoredAgain()
{
    // An unpaired surrogate reads into a setting, but no text written to the store reads back as it.
    StoreFixture store;
    // The foreign x/ entry would be dropped by a successful save, so the unchanged bytes below
    // prove that no part of the save was written.
    const QByteArray content = "[General]\nColumns=4\nTextid=\\xdc00\n[Other]\nx/=y\n";
    QVERIFY(store.writeStore(content));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    QVERIFY(pref.LoadPrefs());
    // Loading accepts the unpaired surrogate and places it in the setting as a single character.
    QCOMPARE(pref.Textid, QString(QChar(0xdc00)));

    QString error;
    QVERIFY(!pref.SavePrefs(&error));
    // A setting that cannot be stored makes the whole save fail, unlike a foreign entry, which is
    // only dropped.
    QCOMPARE(error, QStringLiteral("Failed to set data for 'Textid'"));
    QCOMPARE(store.storeBytes(), content);
    // The file is unchanged, and the record still holds what was loaded from it, so the two agree.
    QCOMPARE(loadedSettings(), settingsOf(pref));
}

void TestPrefStore::startupTellsWhatItRemoved()
{
    StoreFixture store;
    QVERIFY(store.writeStore("[General]\nColumns=2\n[Other]\nx/=y\n"));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    StartupSettings settings = loadStartupSettings(pref, store.root.path());
    // Start-up saves the store; the removal notice from that save becomes settings.error, and the
    // column count is still read.
    QCOMPARE(settings.error, removedMessage(store.storeFile(), {"Other/x/"}));
    QCOMPARE(settings.columns, std::optional<int>(2));

    // The next start finds a store it can read and has nothing to tell.
    TPLVXPrefSorvPro next;
    StoreFixture::name(next);
    // Listmax was filled and saved by the first start, so the second start reads it back.
    settings = loadStartupSettings(next, store.root.path());
    QCOMPARE(settings.error, QString());
    QCOMPARE(next.Columns, QStringLiteral("2"));
    QCOMPARE(next.Listmax, QStringLiteral("30000"));
}

void TestPrefStore::startupReplacesMissingDirectories()
{
    StoreFixture store;
    const QString existing = store.root.path() + QStringLiteral("/existing");
    const QString startupDir = store.root.path() + QStringLiteral("/start");
    QVERIFY(QDir().mkpath(existing));
    QVERIFY(QDir().mkpath(startupDir));
    QVERIFY(sorvane::test::writeAll(store.root.path() + QStringLiteral("/plain.txt"), "x"));

    const QString deleted = store.root.path() + QStringLiteral("/deleted");
    const QString plainFile = store.root.path() + QStringLiteral("/plain.txt");
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    pref.Openfrom = deleted;
    pref.Saveto = existing;
    // The open directory no longer exists, while the save directory does.
    QVERIFY(pref.SavePrefs());

    StartupSettings settings = loadStartupSettings(pref, startupDir);
    QCOMPARE(settings.error, QString());
    // A missing directory is replaced by the start-up folder, and the replacement is written to
    // the store.
    QCOMPARE(settings.openDirectory, startupDir);
    QCOMPARE(settings.saveDirectory, existing);
    QCOMPARE(store.stored("Default Open Dir"), startupDir);
    QCOMPARE(store.stored("Default Save Dir"), existing);

    // A plain file is no directory either.
    pref.Saveto = plainFile;
    QVERIFY(pref.SavePrefs());
    settings = loadStartupSettings(pref, startupDir);
    QCOMPARE(settings.saveDirectory, startupDir);
    QCOMPARE(store.stored("Default Save Dir"), startupDir);
}

void TestPrefStore::startupLeavesPresentValuesAlone()
{
    StoreFixture store;
    // The numbers read here are not range-checked at start-up: a delimiter of 9 and a Textid of -1
    // are stored back unchanged.
    QVERIFY(store.writeStore("[General]\nListmax=250\nColumns=7\nDelimiter=9\nTextid=-1\n"));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    const StartupSettings settings = loadStartupSettings(pref, store.root.path());
    QCOMPARE(settings.error, QString());
    QCOMPARE(settings.columns, std::optional<int>(7));
    QCOMPARE(store.stored("Listmax"), QStringLiteral("250"));
    QCOMPARE(store.stored("Columns"), QStringLiteral("7"));
    QCOMPARE(store.stored("Delimiter"), QStringLiteral("9"));
    QCOMPARE(store.stored("Textid"), QStringLiteral("-1"));
}

void TestPrefStore::startupSwitches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    // Any non-empty text switches a setting on, including the word No; only empty text leaves it
    // off.
    QTest::newRow("Yes") << "Yes" << true;
    QTest::newRow("lower-case yes") << "yes" << true;
    QTest::newRow("the word No") << "No" << true;
    QTest::newRow("empty") << "" << false;
}

void TestPrefStore::startupSwitches()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    StoreFixture store;
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    pref.Autosave = text;
    pref.Numbers = text;
    pref.Maximise = text;
    QVERIFY(pref.SavePrefs());

    const StartupSettings settings = loadStartupSettings(pref, store.root.path());
    QCOMPARE(settings.autosave, on);
    QCOMPARE(settings.numbers, on);
    QCOMPARE(settings.maximised, on);
    // The stored text is kept as written, without being turned into a fixed yes or no.
    QCOMPARE(store.stored("Maximise"), text);
}

void TestPrefStore::startupStopsAtNonIntegerColumns()
{
    StoreFixture store;
    const QByteArray content = "[General]\nColumns=three\nNumbers=Yes\n";
    QVERIFY(store.writeStore(content));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);

    const StartupSettings settings = loadStartupSettings(pref, store.root.path());
    // The error is the text notIntegerMessage builds from the stored value.
    QCOMPARE(settings.error, QStringLiteral("'three' is not a valid integer value"));
    QVERIFY(!settings.columns.has_value());
    // The steps before the column count are done, the ones after it are not, nothing is saved.
    QVERIFY(settings.numbers);
    QCOMPARE(settings.openDirectory, store.root.path());
    // Listmax is filled before the column count is checked. Delimiter, Textid and DeepScan come
    // after it and stay empty.
    QCOMPARE(pref.Listmax, QStringLiteral("30000"));
    // The invalid text stays in the record as it was read.
    QCOMPARE(pref.Columns, QStringLiteral("three"));
    QCOMPARE(pref.Delimiter, QString());
    QCOMPARE(pref.Textid, QString());
    QCOMPARE(pref.DeepScan, QString());
    QCOMPARE(store.storeBytes(), content);
}

void TestPrefStore::startupFillsDeepScanOnlyWhenEmpty_data()
{
    QTest::addColumn<QByteArray>("line"); // of the store file before start-up
    QTest::addColumn<QString>("expected");
    // An empty line means the store has no DeepScan entry at all.
    QTest::newRow("first start") << QByteArray() << "0";
    QTest::newRow("empty") << QByteArray("DeepScan=") << "0";
    QTest::newRow("off") << QByteArray("DeepScan=0") << "0";
    QTest::newRow("on") << QByteArray("DeepScan=1") << "1";
    QTest::newRow("hand-edited text is kept") << QByteArray("DeepScan=yes") << "yes";
}

void TestPrefStore::startupFillsDeepScanOnlyWhenEmpty()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    StoreFixture store;
    // Columns and Listmax are present, so the rows differ only in DeepScan.
    QVERIFY(store.writeStore("[General]\nColumns=4\nListmax=250\n" + line + '\n'));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    const StartupSettings settings = loadStartupSettings(pref, store.root.path());
    QCOMPARE(settings.error, QString());
    QCOMPARE(pref.DeepScan, expected);
    QCOMPARE(store.stored("DeepScan"), expected);
    // The other settings are read and kept as before.
    QCOMPARE(store.stored("Columns"), QStringLiteral("4"));
    QCOMPARE(store.stored("Listmax"), QStringLiteral("250"));
}

void TestPrefStore::startupReportsFailedSave()
{
    StoreFixture store;
    QVERIFY(QDir().mkpath(store.storeFile()));
    TPLVXPrefSorvPro pref;
    StoreFixture::name(pref);
    pref.Columns = QStringLiteral("2");
    // Not through loadStartupSettings: a folder in place of the file cannot be read either.
    const StartupSettings settings = prepareStartup(pref, store.root.path());
    // The failed save is reported in the result, and the column count is still parsed.
    QCOMPARE(settings.error, QStringLiteral("Failed to create key Sorvane Pro"));
    QCOMPARE(settings.columns, std::optional<int>(2));
    // Defaults are filled in memory even though they could not be saved.
    QCOMPARE(pref.Listmax, QStringLiteral("30000"));
}

QTEST_GUILESS_MAIN(TestPrefStore)
#include "tst_prefstore.moc"
