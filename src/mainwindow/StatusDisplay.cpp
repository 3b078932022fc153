// The busy state, the status texts and the enabling of the commands.
#include "controls/ListBox.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace sorvane {

void TForm1::Displaystatus()
{
    // Caches the counts that the commands read for their guards and gauge maxima, so it must run
    // after every list change.
    m_addressCount = listbox1->count();
    m_selectedCount = listbox1->selCount();
    m_statusBar1->setText(QStringLiteral("Addresses Displayed: %1   Selected: %2   Files Saved:  %3")
                              .arg(m_addressCount)
                              .arg(m_selectedCount)
                              .arg(m_overflowCount));
    setWindowTitle(QStringLiteral("Email Sorvane Pro "));
    m_statusBar2->setText(QStringLiteral("File Scan List"));
    // Entry commands need at least one entry; selection commands need at least one selected.
    setCommandsEnabled(m_addressCount > 0, m_selectedCount > 0);
}

void TForm1::setCommandsEnabled(bool hasEntries, bool hasSelection)
{
    for (const char* name : {"Find1", "InvertSelection1", "SelectAll1"})
        action(QString::fromLatin1(name))->setEnabled(hasEntries);
    m_saveListMenu->menuAction()->setEnabled(hasEntries);
    for (const char* name : {"Delete1", "ClearSelection1", "Copy1"})
        action(QString::fromLatin1(name))->setEnabled(hasSelection);
    m_saveSelectedMenu->menuAction()->setEnabled(hasSelection);
}

void TForm1::listbox1Click()
{
    Displaystatus();
}

void TForm1::updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message)
{
    Form2->updateform(gaugeShown, maximum, position, message);
}

void TForm1::startpro()
{
    // Disabling Panel1 keeps its controls from taking input while a command works.
    Panel1->setEnabled(false);
    // Override cursors stack, so m_busy makes repeated startpro calls push one cursor, which
    // endpro restores once.
    if (!m_busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    m_busy = true;
}

void TForm1::endpro()
{
    Panel1->setEnabled(true);
    if (m_busy)
        QApplication::restoreOverrideCursor();
    m_busy = false;
}

void TForm1::fixup()
{
    // Repainting the window at once repaints every control in it too.
    repaint();
}

} // namespace sorvane
