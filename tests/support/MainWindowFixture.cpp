/*
 * Gives each test its own main window in a temporary directory. The constructor points the
 * settings store at its config folder and makes its start folder the current directory. The
 * destructor destroys the window and restores both. create() and window() build the window lazily,
 * so presetStore values are on disk before it starts. The list accessors read from that window.
 */
#include "MainWindowFixture.h"

#include "TestSupport.h"
#include "controls/Dialogs.h"
#include "controls/ListBox.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTest>

namespace sorvane::test {

MainWindowFixture::MainWindowFixture()
{
    // Saved first so the destructor can put it back.
    m_previousCurrent = QDir::currentPath();
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("start"));
    TPLVXPrefSorvPro::setStoreDirectory(m_dir.filePath(QStringLiteral("config")));
    QDir::setCurrent(startupDir());
    Dialogs::clearTestState();
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes before the store and current directories are reset, so its teardown still
    // uses the test's folders.
    destroy();
    Dialogs::clearTestState();
    QDir::setCurrent(m_previousCurrent);
    TPLVXPrefSorvPro::setStoreDirectory(QString());
}

QString MainWindowFixture::startupDir() const
{
    return m_dir.filePath(QStringLiteral("start"));
}

QString MainWindowFixture::storeFile() const
{
    // Lies under the config folder given to setStoreDirectory; presetStore writes this file as
    // INI.
    return m_dir.filePath(QStringLiteral("config/PLVX Software/Sorvane Pro.ini"));
}

void MainWindowFixture::presetStore(const QList<QPair<QString, QString>>& values)
{
    // Creates the nested folders before QSettings writes the file.
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    QSettings settings(storeFile(), QSettings::IniFormat);
    for (const auto& [name, value] : values)
        settings.setValue(name, value);
    // Flushes now, so the file is complete before the window is created.
    settings.sync();
}

TForm1& MainWindowFixture::create()
{
    // Later calls return the same window; after destroy() a new one is built.
    if (!m_window)
        m_window = std::make_unique<TForm1>();
    return *m_window;
}

TForm1& MainWindowFixture::window()
{
    return create();
}

void MainWindowFixture::destroy()
{
    m_window.reset();
}

QString MainWindowFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_dir.filePath(name);
    writeAll(path, bytes);
    return path;
}

QByteArrayList MainWindowFixture::addresses() const
{
    QByteArrayList list;
    // Dereferences m_window without creating it, so create() or window() must run first;
    // characters outside Latin-1 become '?'.
    for (const QString& item : m_window->addressList()->items())
        list.append(item.toLatin1());
    return list;
}

QStringList MainWindowFixture::fileEntries() const
{
    return m_window->fileList()->items();
}

bool triggerAction(TForm1& window, const QString& name)
{
    QAction* action = window.action(name);
    if (!action) {
        qWarning("no action %s", qPrintable(name));
        return false;
    }
    // Returns false rather than triggering, so the caller can fail the test.
    if (!action->isEnabled()) {
        qWarning("action %s is disabled", qPrintable(name));
        return false;
    }
    action->trigger();
    return true;
}

} // namespace sorvane::test
