#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace sorvane {

// One text the program keeps in the store, by its name there.
struct StoreSetting {
    QString name;
    QString text;
};

// What a save is to put in place of the store file.
struct StoreRewrite {
    QByteArray content;  // the new content of the store file
    QStringList removed; // foreign entries left out because they would not read back the same
    QString unstorable;  // when not empty: no content reads back with this setting; nothing to write
};

// Sets the settings on copy (a private copy of the store that reads without complaint) and
// works out the content to store, such that the loader reads it without complaint and finds
// each setting and each entry the user put there unchanged.
//
// QSettings writes back what it read, so first the settings are set in place: the user's
// entries keep their order. That content is read back through a new reader. Entries that do
// not come back the same are left out, and the store is written afresh from the entries that
// remain and can be named (an entry whose name QSettings cannot look up cannot be set on a
// new file, so it is left out then too). This repeats until all that remains reads back.
// Temporary files go to scratch.
StoreRewrite rewriteStore(const QString& copy, const QList<StoreSetting>& settings, const QTemporaryDir& scratch);

} // namespace sorvane
