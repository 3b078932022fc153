#include "prefs/StoreRewrite.h"

#include "prefs/StoreContents.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

namespace sorvane {

namespace {

// The entries the store is meant to hold once the settings are set.
struct Intended {
    QStringList names;
    QHash<QString, QVariant> values; // by name, for the names that can be looked up
    QSet<QString> own;               // the settings' names
};

Intended intendedEntries(const StoreContents& current, const QList<StoreSetting>& settings)
{
    Intended intended{current.names, current.values, {}};
    for (const StoreSetting& setting : settings) {
        if (!current.nameSet.contains(setting.name))
            intended.names << setting.name;
        intended.values.insert(setting.name, setting.text);
        intended.own.insert(setting.name);
    }
    return intended;
}

// A name in scratch that no QSettings of this process has read yet.
QString freshName(const QTemporaryDir& scratch)
{
    static std::atomic<quint64> files{0};
    return scratch.filePath(QStringLiteral("check-%1.ini").arg(++files));
}

bool readBytes(const QString& file, QByteArray* bytes)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    *bytes = in.readAll();
    return in.error() == QFileDevice::NoError;
}

bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

// Sets the settings on the copy, where the user's entries keep their places.
bool setInPlace(const QString& copy, const QList<StoreSetting>& settings, QByteArray* content)
{
    {
        QSettings store(copy, QSettings::IniFormat);
        for (const StoreSetting& setting : settings)
            store.setValue(setting.name, setting.text);
        store.sync();
        if (store.status() != QSettings::NoError)
            return false;
    }
    return readBytes(copy, content);
}

// Writes a new store holding the intended entries, all of which can be named.
bool writeAfresh(const Intended& intended, const QTemporaryDir& scratch, QByteArray* content)
{
    const QString file = freshName(scratch);
    {
        QSettings store(file, QSettings::IniFormat);
        for (const QString& name : intended.names)
            store.setValue(name, intended.values.value(name));
        store.sync();
        if (store.status() != QSettings::NoError)
            return false;
    }
    return readBytes(file, content);
}

// The intended entries that do not read back the same from what was written.
QStringList lostEntries(const Intended& intended, const StoreContents& written)
{
    QStringList lost;
    for (const QString& name : intended.names) {
        if (!written.nameSet.contains(name) ||
            (isPlainName(name) && !sameStoredValue(written.values.value(name), intended.values.value(name))))
            lost << name;
    }
    return lost;
}

// Whether the written store holds anything that was not meant to be there.
bool holdsStrangers(const Intended& intended, const StoreContents& written)
{
    const QSet<QString> meant(intended.names.cbegin(), intended.names.cend());
    return std::any_of(written.names.cbegin(), written.names.cend(),
                       [&](const QString& name) { return !meant.contains(name); });
}

// Whether any of the lost entries is the user's, not one of the settings.
bool losesForeign(const Intended& intended, const QStringList& lost)
{
    return std::any_of(lost.cbegin(), lost.cend(), [&](const QString& name) { return !intended.own.contains(name); });
}

// Leaves out the lost foreign entries and every one that cannot be named; returns those left out.
QStringList leaveOut(Intended& intended, const QStringList& lost)
{
    const QSet<QString> lostSet(lost.cbegin(), lost.cend());
    QStringList kept;
    QStringList left;
    for (const QString& name : std::as_const(intended.names)) {
        const bool keep = intended.own.contains(name) || (isPlainName(name) && !lostSet.contains(name));
        (keep ? kept : left) << name;
    }
    intended.names = kept;
    for (const QString& name : std::as_const(left))
        intended.values.remove(name);
    return left;
}

// The first setting that was lost; the first of all when the content could not even be written.
QString firstLost(const QList<StoreSetting>& settings, const QStringList& lost)
{
    for (const StoreSetting& setting : settings) {
        if (lost.contains(setting.name))
            return setting.name;
    }
    return settings.constFirst().name;
}

} // namespace

StoreRewrite rewriteStore(const QString& copy, const QList<StoreSetting>& settings, const QTemporaryDir& scratch)
{
    StoreRewrite rewrite;
    Intended intended = intendedEntries(readStoreContents(copy), settings);
    QByteArray content;
    bool written = setInPlace(copy, settings, &content);
    QStringList lost;
    while (written) {
        const QString check = freshName(scratch);
        if (!writeBytes(check, content))
            break;
        const StoreContents reread = readStoreContents(check);
        lost = lostEntries(intended, reread);
        if (reread.sound && lost.isEmpty() && !holdsStrangers(intended, reread)) {
            rewrite.content = content;
            return rewrite;
        }
        if (!losesForeign(intended, lost))
            break; // nothing left to leave out: the settings themselves do not read back
        rewrite.removed << leaveOut(intended, lost);
        written = writeAfresh(intended, scratch, &content);
    }
    rewrite.removed.clear();
    rewrite.unstorable = firstLost(settings, lost);
    return rewrite;
}

} // namespace sorvane
