#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sorvane {

// The entries of a settings file as QSettings reads them.
struct StoreContents {
    // A file without NUL bytes that QSettings parses without complaint. QSettings reads
    // past a line it cannot parse, so a file that is not sound still lists what it could read.
    bool sound = false;
    QStringList names;               // every entry, named as QSettings names it
    QSet<QString> nameSet;           // the same names, for looking up
    QHash<QString, QVariant> values; // the value of every entry that can be looked up by its name
};

// Reads a settings file. QSettings keeps each file it has parsed, by its path, and parses it
// again only when its size or time changes: to see what a new reader makes of some content,
// give it a file under a name QSettings has not read before.
StoreContents readStoreContents(const QString& file);

// Whether QSettings can look an entry up by this name. It drops empty parts from a name (a
// leading, trailing or doubled slash) before looking, so it cannot find such an entry, yet a
// hand-edited file can hold one ("x/=y" under a group).
bool isPlainName(const QString& name);

// Whether two values read from settings files are the same value: of the same type, and equal
// or, for a type that has no comparison, serialized alike.
bool sameStoredValue(const QVariant& a, const QVariant& b);

} // namespace sorvane
