/*
 * Reads a settings file through QSettings into its entry names, a set of those names for lookup,
 * and the values of the names QSettings can look up. The file counts as sound only when QSettings
 * reports no error and the raw bytes hold no NUL. Stored values are compared by type first, then
 * by equality or by serialized bytes.
 */
#include "prefs/StoreContents.h"

#include <QDataStream>
#include <QFile>
#include <QSettings>

namespace sorvane {

namespace {

bool holdsNul(const QString& file)
{
    QFile in(file);
    // A file that cannot be opened counts as holding a NUL, so readStoreContents never judges it
    // sound.
    return !in.open(QIODevice::ReadOnly) || in.readAll().contains('\0');
}

QByteArray serialized(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QVariant streaming writes the type and then the value, so two values of a type without a
    // comparison can still be compared byte for byte.
    stream << value;
    return bytes;
}

} // namespace

StoreContents readStoreContents(const QString& file)
{
    StoreContents contents;
    const QSettings settings(file, QSettings::IniFormat);
    contents.names = settings.allKeys();
    contents.nameSet = QSet<QString>(contents.names.cbegin(), contents.names.cend());
    for (const QString& name : std::as_const(contents.names)) {
        if (isPlainName(name))
            contents.values.insert(name, settings.value(name));
    }
    contents.sound = settings.status() == QSettings::NoError && !holdsNul(file);
    return contents;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(u'/') && !name.endsWith(u'/') && !name.contains(QStringLiteral("//"));
}

bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType())
        return false;
    return a == b || serialized(a) == serialized(b);
}

} // namespace sorvane
