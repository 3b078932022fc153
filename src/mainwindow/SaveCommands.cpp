// Saving the list or its selection as delimited text or as a web page, and copying the selection.
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/Clipboard.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"
#include "output/Delimited.h"
#include "output/LineWriter.h"
#include "output/WebPage.h"

namespace sorvane {

namespace {
const QString kDelimitedTitle = QStringLiteral("Save as Delimited Text Document?");
const QString kTextFilter = QStringLiteral("text (*.txt)|*.txt");
const QString kWebTitle = QStringLiteral("Save as HMTL Document");
const QString kWebFilter = QStringLiteral("HTML (*.htm)|*.htm");
} // namespace

QString TForm1::chooseSaveFile(const QString& title, const QString& extension, const QString& filter)
{
    // Stores the preference folder in m_saveDir, which askOverflowFile later uses as its start
    // folder.
    m_saveDir = m_pref.Saveto;
    Dialogs::FileRequest request;
    request.title = title;
    request.directory = m_saveDir;
    request.defaultExtension = extension;
    request.filter = filter;
    // An empty name means the dialog was cancelled; every caller returns on it.
    return Dialogs::saveFile(this, request);
}

// Writes the buffer; a failure ends the busy state and closes the progress window before its
// message is shown.
bool TForm1::writeOut(const QString& fileName, const QByteArrayList& lines)
{
    // On success the busy state and progress window are left as they are, for the caller to end.
    const QString error = writeLines(fileName, lines);
    if (error.isEmpty())
        return true;
    endpro();
    Form2->hide();
    Dialogs::notice(this, error);
    return false;
}

// Appends the line of every entry the command saves; the gauge advances for every entry examined.
void TForm1::buildLines(QByteArrayList& lines, bool selectedOnly, const std::function<QByteArray(QByteArrayView)>& line)
{
    // m_addressCount, as Displaystatus last set it, bounds the loop and indexes items, so it must
    // not exceed the list's size.
    const int count = m_addressCount;
    const QStringList items = listbox1->items();
    const std::vector<bool> selected = selectedOnly ? listbox1->selection() : std::vector<bool>();
    for (int i = 0; i < count; ++i) {
        // The selection is looked up only when selectedOnly is true, so the empty vector is never
        // indexed.
        if (!selectedOnly || selected[size_t(i)])
            lines.append(line(items[i].toLatin1()));
        // Set after each entry, so the last entry brings the gauge to its maximum, 100%.
        Form2->setGaugePosition(i + 1);
    }
}

QByteArrayList TForm1::buildDelimited(bool selectedOnly)
{
    // Codes that convertdelimiter or converttextid do not know give empty text, so lines then hold
    // the bare address.
    const QByteArray d = convertdelimiter(m_pref.Delimiter).toLatin1();
    const QByteArray q = converttextid(m_pref.Textid).toLatin1();
    QByteArrayList lines;
    // Reserves exactly as many lines as buildLines will append.
    lines.reserve(selectedOnly ? m_selectedCount : m_addressCount);
    buildLines(lines, selectedOnly, [&](QByteArrayView address) { return delimitedLine(address, q, d); });
    return lines;
}

void TForm1::DelimitedText1Click()
{
    // Does nothing while a scan runs or when the list is empty.
    if (m_scanRunning || m_addressCount == 0)
        return;
    Saveasdelimited();
}

void TForm1::Saveasdelimited()
{
    const QString fileName = chooseSaveFile(kDelimitedTitle, QStringLiteral(".txt"), kTextFilter);
    if (fileName.isEmpty())
        return;
    startpro();
    fixup();
    Form2->show();
    updateform(true, m_addressCount, 0, QStringLiteral("Building Delimited File...Please Wait"));
    const QByteArrayList lines = buildDelimited(false);
    // The gauge is hidden during the write, which reports no progress.
    updateform(false, 0, 0, QStringLiteral("Saving File....Please Wait"));
    if (writeOut(fileName, lines)) {
        endpro();
        Form2->hide();
    }
}

void TForm1::DelimitedText2Click()
{
    if (m_scanRunning || m_selectedCount == 0)
        return;
    startpro();
    const QString fileName = chooseSaveFile(kDelimitedTitle, QStringLiteral(".txt"), kTextFilter);
    if (fileName.isEmpty()) {
        endpro();
        return;
    }
    Form2->show();
    // The maximum is the full count, not the selected count, because buildLines advances the gauge
    // for every entry examined.
    updateform(true, m_addressCount, 0, QStringLiteral("Building Delimited Text File...Please Wait"));
    const QByteArrayList lines = buildDelimited(true);
    updateform(false, 0, 0, QStringLiteral("Save Delimited File...Please Wait"));
    if (writeOut(fileName, lines)) {
        endpro();
        Form2->hide();
    }
}

QByteArrayList TForm1::buildWebPage(bool selectedOnly)
{
    QByteArrayList lines = webPageHead();
    buildLines(lines, selectedOnly, [](QByteArrayView address) { return webPageLink(address); });
    lines += webPageTail();
    return lines;
}

void TForm1::HTML1Click()
{
    if (m_scanRunning || m_addressCount == 0)
        return;
    const QString fileName = chooseSaveFile(kWebTitle, QStringLiteral(".htm"), kWebFilter);
    if (fileName.isEmpty()) {
        // ListBox2 is emptied on every way out of the web page commands, cancelled ones included.
        ListBox2.clear();
        return;
    }
    fixup();
    startpro();
    Form2->show();
    updateform(true, m_addressCount, 0, QStringLiteral("Building Web Page...Please Wait"));
    const QByteArrayList lines = buildWebPage(false);
    updateform(false, 0, 0, QStringLiteral("Saving HTML File...Please Wait"));
    const bool written = writeOut(fileName, lines);
    finishWebPage(written);
}

void TForm1::WebPage1Click()
{
    if (m_scanRunning || m_selectedCount == 0)
        return;
    const QString fileName = chooseSaveFile(kWebTitle, QStringLiteral(".htm"), kWebFilter);
    if (fileName.isEmpty()) {
        ListBox2.clear();
        return;
    }
    Form2->show();
    updateform(true, m_addressCount, 0, QStringLiteral("Building Web Page...Please Wait"));
    fixup();
    startpro();
    // The built page is kept in ListBox2 and written from there until finishWebPage empties it.
    ListBox2 = buildWebPage(true);
    updateform(false, 0, 0, QStringLiteral("Saving HTML File..Please Wait"));
    const bool written = writeOut(fileName, ListBox2);
    finishWebPage(written);
}

void TForm1::finishWebPage(bool written)
{
    // Emptied whether or not the write succeeded; on failure writeOut has already ended the busy
    // state and hidden the window.
    ListBox2.clear();
    if (written) {
        endpro();
        Form2->hide();
    }
}

void TForm1::Copy1Click()
{
    // Uses the list's own selection count rather than the cached m_selectedCount.
    if (m_scanRunning || listbox1->selCount() == 0)
        return;
    startpro();
    // The entries are held as their Latin-1 text already, so the lines share it unconverted.
    QStringList lines;
    Form2->show();
    const int count = m_addressCount;
    updateform(true, count, 0, QStringLiteral("Copying Selection...Please Wait"));
    const QStringList items = listbox1->items();
    const std::vector<bool> selected = listbox1->selection();
    for (int i = 0; i < count; ++i) {
        Form2->setGaugePosition(i);
        if (selected[size_t(i)])
            lines.append(items[i]);
    }
    updateform(false, 0, 0, QStringLiteral("Passing to Clipboard...Please Wait"));
    // The result is kept so that the failure notice comes only after the window is hidden and the
    // busy state has ended.
    const bool copied = Clipboard::setText(joinLines(lines));
    lines.clear();
    endpro();
    Form2->hide();
    if (!copied)
        Dialogs::notice(this, QStringLiteral("Cannot open clipboard"));
}

} // namespace sorvane
