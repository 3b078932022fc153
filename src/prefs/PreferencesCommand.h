#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace sorvane {

class TForm4;
class TPLVXPrefSorvPro;

// What the Preferences command leaves for the main window to apply.
struct PreferencesOutcome {
    bool closed = false;   // left with Close: the record was written back (and saved, unless error)
    bool autosave = false; // the autosave switch, when closed
    bool numbers = false;  // the numbers switch, when closed
    int columns = 0;       // the column count to give the address list at once, when closed
    QString error;         // message to show; empty if none
};

// The Preferences command after its scan-running guard: refreshes the record from the store,
// fills a new dialog from it, shows it modally and, when the user leaves it with Close, writes
// its state back into the record and saves it. Cancel or the window's close command change
// nothing. A setting that cannot be shown (a stored number that is not a whole number or does
// not fit a spinner, a directory that cannot be opened) or a failed load gives the message and
// no dialog. A failed save gives its message; the values taken from the dialog stay in effect.
PreferencesOutcome runPreferences(QWidget* parent, TPLVXPrefSorvPro& pref, const QString& startupDir,
                                  std::function<void()> openHelpContext1);

// The steps of the command, each usable on its own.

// Fills the dialog from the record, in the command's order: list length, column count, the two
// radio groups, the three tick boxes (ticked only for exactly "Yes"), then dir2 and dir1. On the
// first setting that cannot be shown, stops with its message.
bool fillPreferences(TForm4& form, const TPLVXPrefSorvPro& pref, QString* error);

// Copies the dialog's state into the record, in the command's order, without saving it.
PreferencesOutcome takePreferences(const TForm4& form, TPLVXPrefSorvPro& pref);

} // namespace sorvane
