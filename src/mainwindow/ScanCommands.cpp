// The file scan list commands and the scan run.
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "harvest/ScanRun.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>

namespace sorvane {

// The scan run's display and dialog calls: the progress window, the caption bar, the file scan
// list, Displaystatus and one turn of the event loop after each file.
class TForm1::ScanHooks : public ScanRunHooks {
public:
    // Holds a reference to the form, so it must not outlive it; scan1Click keeps it on the stack
    // for the run.
    explicit ScanHooks(TForm1& form) : m_form(form) {}

    void updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message) override
    {
        m_form.updateform(gaugeShown, maximum, position, message);
    }
    void scanningFile(const QString& path) override
    {
        m_form.m_statusBar2->setText(QStringLiteral("Scanning File : ") + path);
        // Repaints at once because the run does not return to the event loop between files.
        m_form.m_statusBar2->repaint();
    }
    void progress(qint64 position) override { m_form.Form2->setGaugePosition(position); }
    void entryScanned(int index, const QString& entry) override
    {
        m_form.ListBox5->setItemText(index, entry);
        m_form.Displaystatus();
        // One event-loop turn per file lets windows repaint and react; the commands here return
        // early while m_scanRunning is set.
        QCoreApplication::processEvents();
    }
    void overflowCountChanged(int count) override { m_form.m_overflowCount = count; }
    QString askOverflowFile() override
    {
        // The stay-on-top progress window is hidden before the save dialog, and
        // overflowDialogClosed shows it again.
        m_form.Form2->hide();
        return m_form.askOverflowFile();
    }
    void overflowDialogClosed(bool confirmed) override
    {
        if (confirmed)
            m_form.fixup();
        m_form.Form2->show();
    }
    void error(const QString& message) override { Dialogs::notice(&m_form, message); }

private:
    TForm1& m_form;
};

void TForm1::SelectFiles1Click()
{
    if (m_scanRunning)
        return;
    startpro();
    addToFileList(QStringLiteral("Select Files to Add Addresses From"), kAddMarker);
    endpro();
}

void TForm1::RemoveFrom1Click()
{
    if (m_scanRunning)
        return;
    addToFileList(QStringLiteral("Select Files to Remove Addresses From"), kRemoveMarker);
}

void TForm1::addToFileList(const QString& title, QLatin1StringView marker)
{
    Dialogs::FileRequest request;
    request.title = title;
    request.directory = m_pref.Openfrom;
    request.filter = QStringLiteral("Text files (*.TXT)|*.TXT|HTML files (*.HTM)|*.HTM|All Files (*.*)|*.*|");
    request.filterIndex = 3;
    const QStringList chosen = Dialogs::openFiles(this, request);
    // A cancelled dialog leaves every list unchanged.
    if (chosen.isEmpty())
        return;
    // ListBox3 holds only this batch, each path with its marker appended, before the batch joins
    // the scan list.
    ListBox3.clear();
    for (const QString& path : chosen)
        ListBox3.append(path + marker);
    ListBox5->addItems(ListBox3);
}

void TForm1::ClearScanHistory1Click()
{
    if (m_scanRunning)
        return;
    ListBox5->clear();
}

void TForm1::New2Click()
{
    if (m_scanRunning)
        return;
    listbox1->clear();
    ListBox3.clear();
    ListBox5->clear();
    // Recounts, which sets both counts to 0 and disables the list commands.
    Displaystatus();
}

void TForm1::scan1Click()
{
    if (m_scanRunning)
        return;
    // The Files Saved count starts over for each run.
    m_overflowCount = 0;
    ScanHooks hooks(*this);
    ScanSettings settings;
    settings.numbers = m_numbers;
    settings.autosave = m_autosave;
    settings.listmax = m_pref.Listmax;
    settings.saveto = m_pref.Saveto;
    ScanRun run(m_order, settings, hooks, m_opener ? *m_opener : defaultFileOpener());

    // Set first: showing the progress window lets the window system's events through.
    m_scanRunning = true;
    startpro();
    Form2->show();
    updateform(false, 0, 0, QStringLiteral("Preparing to Scan Files....Please Wait"));
    // Seeds the run's master set with the addresses already listed.
    fillMasterSet(run);
    QStringList files = dropFinishedEntries();
    run.run(files);
    // listbox1 is replaced by the master set's contents.
    rebuildAddressList(run);
    m_scanRunning = false;
    Displaystatus();
    // The set is emptied once the list holds its contents.
    run.master().clear();
    Form2->hide();
    fixup();
    endpro();
}

void TForm1::fillMasterSet(ScanRun& run) const
{
    const QStringList entries = listbox1->items();
    for (const QString& entry : entries)
        run.master().insert(entry.toLatin1());
}

// Deletes the entries of earlier runs, last to first, and shows the list without them before the
// first file is scanned. Returns the entries left to scan.
QStringList TForm1::dropFinishedEntries()
{
    // Going from the end keeps the indices of the entries still to check valid after each removal.
    for (int i = ListBox5->count() - 1; i >= 0; --i) {
        if (isFinishedEntry(ListBox5->item(i)))
            ListBox5->removeItem(i);
    }
    ListBox5->repaint();
    return ListBox5->items();
}

void TForm1::rebuildAddressList(ScanRun& run)
{
    const AddressSet& master = run.master();
    QStringList entries;
    entries.reserve(master.size());
    for (qsizetype i = 0; i < master.size(); ++i) {
        const QByteArrayView address = master.at(i);
        // Latin-1 both ways, matching toLatin1 in fillMasterSet, so each byte maps to one
        // character.
        entries.append(QString::fromLatin1(address.data(), address.size()));
    }
    listbox1->clear();
    listbox1->addItems(entries);
}

QString TForm1::askOverflowFile()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("List too large save to file!");
    request.directory = m_saveDir;
    request.filter = QStringLiteral("text (*.txt)|*.txt");
    request.defaultExtension = QStringLiteral(".txt");
    return Dialogs::saveFile(this, request);
}

} // namespace sorvane
