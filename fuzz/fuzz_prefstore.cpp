// The settings store's round trip. The input is the content of a settings file. Whatever the
// store loads without complaint it must save so that the next load, again without complaint,
// gives the same settings; a save that succeeds without a notice keeps every entry of the
// user's; a save that fails leaves the file as it was; and a second save changes nothing.
#include "prefs/SorvProPref.h"
#include "prefs/StoreContents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using sorvane::TPLVXPrefSorvPro;

namespace {

// One configuration directory for the whole run, removed when the fuzzer exits normally.
QTemporaryDir& configDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "settings store round trip broken: %s\n", what);
    std::abort();
}

// Qt's warnings about odd values (unknown types in @Variant and the like) are expected here.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void nameRecord(TPLVXPrefSorvPro& pref)
{
    pref.Vendor = QStringLiteral("PLVX Software");
    pref.Program_name = QStringLiteral("Sorvane Pro");
}

QStringList settingsOf(const TPLVXPrefSorvPro& pref)
{
    return {pref.Autosave, pref.Columns, pref.Openfrom, pref.Saveto,  pref.Delimiter,
            pref.Maximise, pref.Numbers, pref.Textid,   pref.Listmax, pref.DeepScan};
}

QByteArray readFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// What a reader that has never seen them makes of these bytes (QSettings keeps the files it
// has read by their names, so each reading gets a name of its own).
sorvane::StoreContents freshContents(const QByteArray& bytes)
{
    static quint64 readings = 0;
    const QString file = configDirectory().filePath(QStringLiteral("reading-%1.ini").arg(++readings));
    require(writeFile(file, bytes), "a file for reading can be written");
    const sorvane::StoreContents contents = sorvane::readStoreContents(file);
    QFile::remove(file);
    return contents;
}

// Every entry of the original reads back the same after the save, and nothing else is there
// but the settings.
void requireKept(const sorvane::StoreContents& before, const sorvane::StoreContents& after)
{
    const QStringList own = {"Autosave", "Columns", "Default Open Dir", "Default Save Dir", "Delimiter",
                             "Maximise", "Numbers", "Textid",           "Listmax",          "DeepScan"};
    for (const QString& name : before.names) {
        if (own.contains(name))
            continue;
        require(after.nameSet.contains(name), "a foreign entry is kept without a notice");
        if (sorvane::isPlainName(name))
            require(sorvane::sameStoredValue(before.values.value(name), after.values.value(name)),
                    "a foreign entry reads back the same");
    }
    for (const QString& name : after.names)
        require(before.nameSet.contains(name) || own.contains(name), "a save adds only the settings");
}

} // namespace

// A @Variant value holding a list makes QDataStream reserve room for as many items as the
// value claims before it reads one: "@Variant(\0\0\0\t\x7f\xff\xff\xff)" asks for 64 GiB.
// In the program the allocator then either maps memory that is never touched or refuses, and
// Qt (built without exceptions) reads on and finds the list cut short. Here such a request is
// refused at once, as a machine without overcommit would: AddressSanitizer would otherwise
// report it, or spend many seconds on its shadow. Memory really used is still watched
// (-rss_limit_mb).
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The program runs with a QApplication: values of GUI types in the file need one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every save syncs files to disk; in memory that costs nothing, and the store and its
    // scratch copies all live under the temporary folder.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (qEnvironmentVariableIsEmpty("TMPDIR") && memory.isDir() && memory.isWritable())
        qputenv("TMPDIR", "/dev/shm");
    qInstallMessageHandler(quietMessages);
    static QApplication application(*argc, *argv);
    require(configDirectory().isValid(), "a temporary configuration directory");
    TPLVXPrefSorvPro::setStoreDirectory(configDirectory().path());
    require(QDir(configDirectory().path()).mkpath(QStringLiteral("PLVX Software")), "the vendor folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    TPLVXPrefSorvPro first;
    nameRecord(first);
    const QString file = first.storeFile();
    require(writeFile(file, content), "the settings file can be written");
    QString error;
    if (!first.LoadPrefs(&error))
        return 0; // refused with a message, and the file is left for the user to mend
    const QStringList loaded = settingsOf(first);
    const sorvane::StoreContents original = freshContents(content);

    error.clear();
    const bool saved = first.SavePrefs(&error);
    const bool told = !error.isEmpty();
    if (saved) {
        require(error.isEmpty() || error.startsWith(QStringLiteral("These entries of settings file ")),
                "a save that succeeds tells only what it removed");
    } else {
        require(error.startsWith(QStringLiteral("Failed to set data for '")), "a save fails only on a setting");
        require(readFile(file) == content, "a failed save leaves the file as it was");
    }

    TPLVXPrefSorvPro second;
    nameRecord(second);
    error.clear();
    require(second.LoadPrefs(&error) && error.isEmpty(), "the saved file loads without complaint");
    require(settingsOf(second) == loaded, "the saved file loads the same settings");
    if (!saved)
        return 0;
    const QByteArray stored = readFile(file);
    if (!told)
        requireKept(original, freshContents(stored));

    require(second.SavePrefs(&error) && error.isEmpty(), "a second save succeeds without a notice");
    require(readFile(file) == stored, "a second save changes nothing");
    return 0;
}
