// Start-up, help, About and the Preferences command.
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/AboutBox.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/MainWindow.h"
#include "prefs/PreferencesCommand.h"
#include "prefs/StartupSettings.h"

#include <QDir>

namespace sorvane {

namespace {
const QString kHelpFile = QStringLiteral("Sorvane.hlp");
}

void TForm1::FormCreate()
{
    // The starting folder is kept so the help commands can return to it before opening the help
    // file by its bare name.
    m_startupDir = QDir::currentPath();
    m_helpFile = kHelpFile;
    m_overflowCount = 0;
    m_pref.Vendor = QStringLiteral("PLVX Software");
    m_pref.Program_name = QStringLiteral("Sorvane Pro");
    // Settings are applied before New2Click empties the lists and sets the command states.
    applyStartup();
    New2Click();
    Displaystatus();
}

void TForm1::applyStartup()
{
    const StartupSettings startup = loadStartupSettings(m_pref, m_startupDir);
    m_autosave = startup.autosave;
    m_numbers = startup.numbers;
    m_saveDir = startup.saveDirectory;
    if (startup.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    // A count of 0 or less gives the plain single-column list that scrolls down.
    if (startup.columns)
        listbox1->setColumns(*startup.columns);
    // A load error is shown only after the settings that were read have been applied.
    if (!startup.error.isEmpty())
        Dialogs::notice(this, startup.error);
}

void TForm1::HelpTopics1Click()
{
    QDir::setCurrent(m_startupDir);
    m_helpFile = kHelpFile;
    HelpViewer::showHelpTopics(m_helpFile);
}

void TForm1::About1Click()
{
    showAboutBox(this);
}

void TForm1::Preferences1Click()
{
    if (m_scanRunning)
        return;
    // The callback opens help context 1 from the starting folder.
    const PreferencesOutcome outcome = runPreferences(this, m_pref, m_startupDir, [this] {
        QDir::setCurrent(m_startupDir);
        HelpViewer::showContext(kHelpFile, 1);
    });
    // Columns, autosave and numbers change only when the dialog reports closed; an error is shown
    // either way.
    if (outcome.closed) {
        listbox1->setColumns(outcome.columns);
        m_autosave = outcome.autosave;
        m_numbers = outcome.numbers;
    }
    if (!outcome.error.isEmpty())
        Dialogs::notice(this, outcome.error);
}

} // namespace sorvane
