#pragma once

// Helpers shared by the preference tests: a store in a temporary folder and a way to make a
// folder refuse new files.
#include "prefs/SorvProPref.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace sorvane::test {

inline const QStringList& storedNames()
{
    static const QStringList names = {"Autosave", "Columns", "Default Open Dir", "Default Save Dir", "Delimiter",
                                      "Maximise", "Numbers", "Textid",           "Listmax",          "DeepScan"};
    return names;
}

// A record as the main window owns it, storing under a temporary configuration directory.
struct StoreFixture {
    QTemporaryDir root;

    StoreFixture() { TPLVXPrefSorvPro::setStoreDirectory(root.path() + QStringLiteral("/config")); }
    ~StoreFixture() { TPLVXPrefSorvPro::setStoreDirectory(QString()); }

    static void name(TPLVXPrefSorvPro& pref)
    {
        pref.Vendor = QStringLiteral("PLVX Software");
        pref.Program_name = QStringLiteral("Sorvane Pro");
    }
    QString vendorFolder() const { return root.path() + QStringLiteral("/config/PLVX Software"); }
    QString storeFile() const { return vendorFolder() + QStringLiteral("/Sorvane Pro.ini"); }

    // Writes the store file as it would be left by hand editing.
    bool writeStore(const QByteArray& bytes) const
    {
        QDir().mkpath(vendorFolder());
        QFile file(storeFile());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray storeBytes() const
    {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The stored texts by value name, read back independently of the record.
    QString stored(const QString& valueName) const
    {
        return QSettings(storeFile(), QSettings::IniFormat).value(valueName).toString();
    }
    bool hasStored(const QString& valueName) const
    {
        return QSettings(storeFile(), QSettings::IniFormat).contains(valueName);
    }
    // A reader of the store file that has never seen it: QSettings keeps the files it has read,
    // so it reads a copy under a new name.
    std::unique_ptr<QSettings> freshReader() const
    {
        static int copies = 0;
        const QString copy = root.path() + QStringLiteral("/fresh-%1.ini").arg(++copies);
        QFile::copy(storeFile(), copy);
        return std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }
};

// Makes a folder refuse new files for as long as it lives. Permission bits do not stop the
// super-user, so then the folder is also made immutable; refused() tells whether it worked.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (!refused()) {
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup);
    }
    bool refused() const
    {
        QFile probe(m_path + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_path;
    bool m_immutable = false;
};

} // namespace sorvane::test
