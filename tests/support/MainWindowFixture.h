#pragma once

#include "mainwindow/MainWindow.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace sorvane::test {

// A fresh main window for one test: the settings store lives in a temporary directory, the
// process's current directory is a temporary start-up directory, and every dialog is answered
// from the test's queue.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // Writes settings before the window is created (values by their stored names).
    void presetStore(const QList<QPair<QString, QString>>& values);
    TForm1& window();
    // Creates the window now (the first window() call does it too).
    TForm1& create();
    void destroy();

    QString dir() const { return m_dir.path(); }
    QString startupDir() const;
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString storeFile() const;

    // Writes a fixture file under the temporary directory and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

    // Address list contents as bytes, top to bottom.
    QByteArrayList addresses() const;
    QStringList fileEntries() const;

private:
    QTemporaryDir m_dir;
    QString m_previousCurrent;
    std::unique_ptr<TForm1> m_window;
};

// Triggers a command's action as the user would; fails the test when the action is disabled.
bool triggerAction(TForm1& window, const QString& name);

} // namespace sorvane::test
