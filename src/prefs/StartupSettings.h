#pragma once

#include <QString>

#include <optional>

namespace sorvane {

class TPLVXPrefSorvPro;

// What the main window applies at start-up, worked out from the preference record.
struct StartupSettings {
    QString error;              // message to show; empty when the preparation completed with nothing to tell
    bool autosave = false;      // the autosave switch
    bool numbers = false;       // the numbers switch
    QString openDirectory;      // initial folder of the open dialog
    QString saveDirectory;      // initial folder of the save dialog
    bool maximised = false;     // window state: maximised, else normal
    std::optional<int> columns; // column count to give the address list; none keeps its 3
};

// The start-up preparation, run right after the start-up LoadPrefs, in this order: the two
// switches (on for any non-empty text), the open and save folders (a stored folder that is not
// an existing directory is replaced by startupDir), "30000" for an empty Listmax, the window
// state (maximised for any non-empty Maximise), the column count ("3" for an empty Columns),
// "0" for an empty Delimiter, then Textid, then DeepScan, and finally SavePrefs.
//
// A Columns text that is not a whole number ends the preparation at that step with
// "'%s' is not a valid integer value": Delimiter, Textid and DeepScan stay as they are, nothing
// is saved, and the fields worked out before it are valid. A failing save gives its message in
// error, and so does a save that had to leave foreign entries out of the store.
StartupSettings prepareStartup(TPLVXPrefSorvPro& pref, const QString& startupDir);

// The whole start-up: LoadPrefs, then the preparation. When the store cannot be read the
// program still has to work: the message is handed back, the preparation runs on what was read
// (filling the defaults for this session) but nothing is saved, so the store is left as it was
// for the user to repair.
StartupSettings loadStartupSettings(TPLVXPrefSorvPro& pref, const QString& startupDir);

} // namespace sorvane
