#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace sorvane {

// The program's ten persistent settings, all held as text, and their per-user store.
//
// The store is an INI file read and written through QSettings: the folder named by Vendor in
// the user's configuration directory ($XDG_CONFIG_HOME, usually ~/.config) stands for the vendor
// key, the file Program_name + ".ini" in it for the program key, and the ten values live in its
// [General] section under the names "Autosave", "Columns", "Default Open Dir",
// "Default Save Dir", "Delimiter", "Maximise", "Numbers", "Textid", "Listmax" and "DeepScan":
//     ~/.config/PLVX Software/Sorvane Pro.ini
// A missing file or value reads as the empty string.
//
// Neither LoadPrefs nor SavePrefs shows anything: they return false and hand back the message
// for the caller to show. Each failure ends the operation at the point where it happened. A
// save that succeeds may still hand back a notice to show (see SavePrefs).
class TPLVXPrefSorvPro : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Autosave MEMBER Autosave)
    Q_PROPERTY(QString Columns MEMBER Columns)
    Q_PROPERTY(QString Openfrom MEMBER Openfrom)
    Q_PROPERTY(QString Saveto MEMBER Saveto)
    Q_PROPERTY(QString Delimiter MEMBER Delimiter)
    Q_PROPERTY(QString Maximise MEMBER Maximise)
    Q_PROPERTY(QString Numbers MEMBER Numbers)
    Q_PROPERTY(QString Textid MEMBER Textid)
    Q_PROPERTY(QString Listmax MEMBER Listmax)
    Q_PROPERTY(QString DeepScan MEMBER DeepScan)
    Q_PROPERTY(QString Vendor MEMBER Vendor)
    Q_PROPERTY(QString Program_name MEMBER Program_name)
public:
    explicit TPLVXPrefSorvPro(QObject* owner = nullptr);

    // Reads the ten values in the order Autosave, Columns, Default Open Dir, Default Save Dir,
    // Delimiter, Maximise, Numbers, Textid, Listmax, DeepScan, each into its property. Creates
    // the Vendor folder even when only reading. With Vendor or Program_name empty nothing is read.
    // On a value that is not plain text, stops with "Invalid data type for '%s'": the
    // properties read before it keep their new values, the others their old ones.
    bool LoadPrefs(QString* error = nullptr);
    // Writes the ten properties in the same order (when Vendor and Program_name are set),
    // then reloads them, so that afterwards the properties equal the stored texts. On failure
    // ("Failed to create key %s", "Failed to set data for '%s'") nothing is written, there is no
    // reload and the properties keep what was assigned to them.
    //
    // Nothing is stored that LoadPrefs would refuse or read differently. Entries of other
    // programs or hand edits in the file are kept where they read back the same; those that
    // cannot be are left out, and the save succeeds with a notice naming them in error
    // ("These entries of settings file %s could not be stored again and were removed: ...").
    // A property whose text cannot be stored so that it reads back (an unpaired surrogate)
    // fails the save with "Failed to set data for '%s'" under its own name.
    bool SavePrefs(QString* error = nullptr);

    // The configuration directory the Vendor folder is made in. Tests point it at a
    // temporary directory; an empty text returns to the user's configuration directory.
    static void setStoreDirectory(const QString& directory);
    static QString storeDirectory();
    // The store file of this record: storeDirectory()/Vendor/Program_name.ini.
    QString storeFile() const;

    QString Autosave;
    QString Columns;
    QString Openfrom;
    QString Saveto;
    QString Delimiter;
    QString Listmax;
    QString Maximise;
    QString Numbers;
    QString Textid;
    QString DeepScan; // "1": scan files deeply (documents, archives, mail); "0": raw bytes only
    QString Vendor;
    QString Program_name;

private:
    bool hasKey() const { return !Vendor.isEmpty() && !Program_name.isEmpty(); }
    bool writeValues(QString* error);
};

} // namespace sorvane
