/*
 * Moves the preference record's texts into the Preferences dialog and back. runPreferences reloads
 * the record, fills the dialog with fillPreferences, runs it modally and, on Close, copies it back
 * with takePreferences and saves. Filling goes through small helpers that each turn one stored
 * text into a widget state or hand back a message. Taking writes numbers as decimal text and tick
 * boxes as "Yes" or empty. Filling the directory pickers changes the process's current directory,
 * so runPreferences remembers it and restores it when filling fails.
 */
#include "prefs/PreferencesCommand.h"

#include "prefs/DirectoryPicker.h"
#include "harvest/IntegerText.h"
#include "prefs/PreferencesForm.h"
#include "prefs/RadioGroup.h"
#include "prefs/SorvProPref.h"
#include "prefs/UpDownBox.h"

#include <QCheckBox>
#include <QDir>

#include <limits>

namespace sorvane {

namespace {

// The only text that ticks a box when filling, and the text taken back for a ticked one.
const QString yes = QStringLiteral("Yes");

bool integerSetting(const QString& text, int* value, QString* error)
{
    if (toInteger(text, value))
        return true;
    *error = notIntegerMessage(text);
    return false;
}

// A spinner's position is a 16-bit signed number; the spinner itself keeps it within its range.
bool spinnerSetting(const QString& text, UpDownBox* spinner, QString* error)
{
    int value = 0;
    if (!integerSetting(text, &value, error))
        return false;
    // Example: "40000" is above 32767 and gives the range message, while "200" goes on to the
    // spinner.
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) {
        *error = rangeCheckMessage();
        return false;
    }
    spinner->setValue(value);
    return true;
}

bool radioSetting(const QString& text, RadioGroup* group, QString* error)
{
    int index = 0;
    if (!integerSetting(text, &index, error))
        return false;
    // Any whole number is accepted here: RadioGroup clamps a too-large index to its last item and
    // clears the selection for a negative one.
    group->setItemIndex(index);
    return true;
}

bool directorySetting(const QString& path, DirectoryPicker* picker, QString* error)
{
    if (picker->openDirectory(path))
        return true;
    *error = cannotOpenDirectoryMessage(path);
    return false;
}

QString yesOrEmpty(bool on)
{
    return on ? yes : QString();
}

} // namespace

bool fillPreferences(TForm4& form, const TPLVXPrefSorvPro& pref, QString* error)
{
    QString message;
    // && stops at the first setting that fails, leaving its message in message and the later
    // widgets untouched.
    const bool filled = spinnerSetting(pref.Listmax, form.UpDown1, &message) &&
                        spinnerSetting(pref.Columns, form.UpDown2, &message) &&
                        radioSetting(pref.Delimiter, form.RadioGroup1, &message) &&
                        radioSetting(pref.Textid, form.RadioGroup2, &message);
    if (filled) {
        // Set only after all four numbers were shown. Only exactly "Yes" ticks a box, while
        // start-up treats any non-empty text as on.
        form.CheckBox3->setChecked(pref.Maximise == yes);
        form.CheckBox1->setChecked(pref.Autosave == yes);
        form.CheckBox2->setChecked(pref.Numbers == yes);
    }
    // The save directory opens before the open directory, so when both succeed the current
    // directory ends at Openfrom.
    if (filled && directorySetting(pref.Saveto, form.dir2, &message) &&
        directorySetting(pref.Openfrom, form.dir1, &message))
        return true;
    if (error)
        *error = message;
    return false;
}

PreferencesOutcome takePreferences(const TForm4& form, TPLVXPrefSorvPro& pref)
{
    PreferencesOutcome outcome;
    outcome.closed = true;
    pref.Listmax = QString::number(form.UpDown1->value());
    outcome.columns = form.UpDown2->value();
    pref.Columns = QString::number(outcome.columns);
    pref.Delimiter = QString::number(form.RadioGroup1->itemIndex());
    pref.Textid = QString::number(form.RadioGroup2->itemIndex());
    pref.Maximise = yesOrEmpty(form.CheckBox3->isChecked());
    outcome.autosave = form.CheckBox1->isChecked();
    pref.Autosave = yesOrEmpty(outcome.autosave);
    outcome.numbers = form.CheckBox2->isChecked();
    pref.Numbers = yesOrEmpty(outcome.numbers);
    pref.Saveto = form.dir2->directory();
    pref.Openfrom = form.dir1->directory();
    return outcome;
}

PreferencesOutcome runPreferences(QWidget* parent, TPLVXPrefSorvPro& pref, const QString& startupDir,
                                  std::function<void()> openHelpContext1)
{
    PreferencesOutcome outcome;
    TForm4 form(parent);
    if (parent)
        form.setWindowModality(Qt::WindowModal);
    form.setHelp(startupDir, std::move(openHelpContext1));
    if (!pref.LoadPrefs(&outcome.error))
        return outcome;

    // Filling opens the pickers, which move the current directory: a dialog that is not shown
    // leaves it where it was.
    const QString currentDir = QDir::currentPath();
    if (!fillPreferences(form, pref, &outcome.error)) {
        QDir::setCurrent(currentDir);
        return outcome;
    }
    if (form.exec() != QDialog::Accepted)
        return outcome;
    outcome = takePreferences(form, pref);
    // A successful save may still leave a notice in error, and closed stays true either way.
    pref.SavePrefs(&outcome.error);
    return outcome;
}

} // namespace sorvane
