#include "prefs/SorvProPref.h"

#include "prefs/StoreContents.h"
#include "prefs/StoreRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace sorvane {

namespace {

// The ten stored values, in the order they are read and written.
struct StoredValue {
    const char* name;
    QString TPLVXPrefSorvPro::*field;
};

const StoredValue storedValues[] = {
    {"Autosave", &TPLVXPrefSorvPro::Autosave},         {"Columns", &TPLVXPrefSorvPro::Columns},
    {"Default Open Dir", &TPLVXPrefSorvPro::Openfrom}, {"Default Save Dir", &TPLVXPrefSorvPro::Saveto},
    {"Delimiter", &TPLVXPrefSorvPro::Delimiter},       {"Maximise", &TPLVXPrefSorvPro::Maximise},
    {"Numbers", &TPLVXPrefSorvPro::Numbers},           {"Textid", &TPLVXPrefSorvPro::Textid},
    {"Listmax", &TPLVXPrefSorvPro::Listmax},           {"DeepScan", &TPLVXPrefSorvPro::DeepScan},
};

QString& storeDirectoryOverride()
{
    static QString directory;
    return directory;
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

QString unreadableMessage(const QString& file)
{
    return QStringLiteral("Cannot read settings file %1").arg(QDir::toNativeSeparators(file));
}

// The notice of a save that left entries of the user's out of the store, naming them.
QString removedMessage(const QString& file, const QStringList& names)
{
    constexpr qsizetype shown = 10;
    QStringList quoted;
    for (const QString& name : names.first(std::min(shown, names.size())))
        quoted << u'"' + name + u'"';
    QString list = quoted.join(QStringLiteral(", "));
    if (names.size() > shown)
        list += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return QStringLiteral("These entries of settings file %1 could not be stored again and were removed: %2")
        .arg(QDir::toNativeSeparators(file), list);
}

// QSettings keeps every file it has parsed in a process-wide cache, which would hide a file
// damaged after its first reading and would keep a failed write as if it had been stored. So
// the store is always worked on through a private copy, made in a fresh scratch folder.
//
// A store file that exists must be a readable regular file that parses without complaint. A
// damaged one is reported rather than read as empty, so that it is never taken for a first
// start and overwritten with the defaults. A missing one gives an empty copy.
bool copyStore(const QString& file, const QTemporaryDir& scratch, QString* copy, QString* error)
{
    *copy = scratch.filePath(QStringLiteral("store.ini"));
    const QFileInfo info(file);
    QByteArray bytes;
    if (info.exists() || info.isSymLink()) {
        QFile in(file);
        if (!info.isFile() || !in.open(QIODevice::ReadOnly)) {
            setError(error, unreadableMessage(file));
            return false;
        }
        bytes = in.readAll();
    }
    QFile out(*copy);
    if (!scratch.isValid() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(*copy)));
        return false;
    }
    out.close();
    if (!readStoreContents(*copy).sound) {
        setError(error, unreadableMessage(file));
        return false;
    }
    return true;
}

// A value read from the store as the text it holds: up to its first NUL character.
QString storedText(const QVariant& value)
{
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

} // namespace

TPLVXPrefSorvPro::TPLVXPrefSorvPro(QObject* owner) : QObject(owner) {}

void TPLVXPrefSorvPro::setStoreDirectory(const QString& directory)
{
    storeDirectoryOverride() = directory;
}

QString TPLVXPrefSorvPro::storeDirectory()
{
    if (!storeDirectoryOverride().isEmpty())
        return storeDirectoryOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString TPLVXPrefSorvPro::storeFile() const
{
    return storeDirectory() + u'/' + Vendor + u'/' + Program_name + QStringLiteral(".ini");
}

bool TPLVXPrefSorvPro::LoadPrefs(QString* error)
{
    if (!hasKey())
        return true;
    // Opening the store makes the vendor folder, even for reading; the file is made only by a save.
    if (!QDir(storeDirectory()).mkpath(Vendor)) {
        setError(error, QStringLiteral("Failed to create key %1").arg(Vendor));
        return false;
    }
    const QTemporaryDir scratch;
    QString copy;
    if (!copyStore(storeFile(), scratch, &copy, error))
        return false;
    const QSettings settings(copy, QSettings::IniFormat);
    for (const StoredValue& stored : storedValues) {
        const QString name = QString::fromLatin1(stored.name);
        const QVariant value = settings.value(name);
        if (settings.contains(name) && value.metaType().id() != QMetaType::QString) {
            setError(error, QStringLiteral("Invalid data type for '%1'").arg(name));
            return false;
        }
        this->*stored.field = storedText(value);
    }
    return true;
}

bool TPLVXPrefSorvPro::SavePrefs(QString* error)
{
    if (hasKey() && !writeValues(error))
        return false;
    return LoadPrefs(error);
}

bool TPLVXPrefSorvPro::writeValues(QString* error)
{
    const QFileInfo vendorFolder(storeDirectory() + u'/' + Vendor);
    if (!vendorFolder.isDir() && !QDir(storeDirectory()).mkpath(Vendor)) {
        setError(error, QStringLiteral("Failed to create key %1").arg(Vendor));
        return false;
    }
    const QString file = storeFile();
    const QFileInfo program(file);
    QFile created(file);
    if (program.exists() ? !program.isFile() : !created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setError(error, QStringLiteral("Failed to create key %1").arg(Program_name));
        return false;
    }
    created.close();

    // The values are set on the copy and the result replaces the file in one piece, so a value
    // that cannot be stored means none is. What is stored has been read back first: entries of
    // the user's that would not read back the same are left out and named, and a value of our
    // own that would not fails the save under its name. Any other failure names the first value.
    const QTemporaryDir scratch;
    QString copy;
    if (!copyStore(file, scratch, &copy, error))
        return false;
    QList<StoreSetting> settings;
    for (const StoredValue& stored : storedValues)
        settings.append({QString::fromLatin1(stored.name), this->*stored.field});
    const StoreRewrite rewrite = rewriteStore(copy, settings, scratch);
    const QString failed = rewrite.unstorable.isEmpty() ? settings.constFirst().name : rewrite.unstorable;
    QSaveFile out(file);
    if (!rewrite.unstorable.isEmpty() || !out.open(QIODevice::WriteOnly) ||
        out.write(rewrite.content) != rewrite.content.size() || !out.commit()) {
        setError(error, QStringLiteral("Failed to set data for '%1'").arg(failed));
        return false;
    }
    if (!rewrite.removed.isEmpty())
        setError(error, removedMessage(file, rewrite.removed));
    return true;
}

} // namespace sorvane
