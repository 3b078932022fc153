/*
 * Turns the loaded record into the values the main window starts with, filling empty settings with
 * defaults and writing those back into the record. prepare does the work. prepareStartup always
 * saves the result. loadStartupSettings loads first and saves only when the load succeeded, so a
 * store that failed to load is not overwritten.
 */
#include "prefs/StartupSettings.h"

#include "harvest/IntegerText.h"
#include "prefs/SorvProPref.h"

#include <QFileInfo>

namespace sorvane {

namespace {

enum class Saving { Save, Skip };

// An existing directory stays the folder of its dialog; anything else falls back to the
// start-up directory, which is written into the record too.
QString checkedDirectory(QString& setting, const QString& startupDir)
{
    // Example: an Openfrom of "/gone", or an empty one, becomes startupDir in both the record and
    // the result.
    if (!setting.isEmpty() && QFileInfo(setting).isDir())
        return setting;
    setting = startupDir;
    return startupDir;
}

void fillIfEmpty(QString& setting, const QString& value)
{
    if (setting.isEmpty())
        setting = value;
}

StartupSettings prepare(TPLVXPrefSorvPro& pref, const QString& startupDir, Saving saving)
{
    StartupSettings settings;
    settings.autosave = !pref.Autosave.isEmpty();
    settings.numbers = !pref.Numbers.isEmpty();
    settings.openDirectory = checkedDirectory(pref.Openfrom, startupDir);
    settings.saveDirectory = checkedDirectory(pref.Saveto, startupDir);
    fillIfEmpty(pref.Listmax, QStringLiteral("30000"));
    settings.maximised = !pref.Maximise.isEmpty();
    // An empty Columns is set to "3" in the record, but settings.columns is not set.
    if (pref.Columns.isEmpty()) {
        pref.Columns = QStringLiteral("3");
    } else {
        int columns = 0;
        // Non-numeric Columns text ends here: Delimiter, Textid and DeepScan stay unfilled, and
        // nothing is saved.
        if (!toInteger(pref.Columns, &columns)) {
            settings.error = notIntegerMessage(pref.Columns);
            return settings;
        }
        settings.columns = columns;
    }
    fillIfEmpty(pref.Delimiter, QStringLiteral("0"));
    fillIfEmpty(pref.Textid, QStringLiteral("0"));
    fillIfEmpty(pref.DeepScan, QStringLiteral("0"));
    if (saving == Saving::Save)
        pref.SavePrefs(&settings.error);
    return settings;
}

} // namespace

StartupSettings prepareStartup(TPLVXPrefSorvPro& pref, const QString& startupDir)
{
    return prepare(pref, startupDir, Saving::Save);
}

StartupSettings loadStartupSettings(TPLVXPrefSorvPro& pref, const QString& startupDir)
{
    QString loadError;
    if (pref.LoadPrefs(&loadError))
        return prepare(pref, startupDir, Saving::Save);
    StartupSettings settings = prepare(pref, startupDir, Saving::Skip);
    // The load message replaces any message from prepare.
    settings.error = loadError;
    return settings;
}

} // namespace sorvane
