// Editing the address list by hand and changing its selection.
#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "harvest/IntegerText.h"
#include "harvest/Recognizer.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgressWindow.h"

#include <algorithm>

namespace sorvane {

namespace {

// The list holds 8-bit characters: a typed text with a character outside Latin-1 cannot be held.
bool fitsLatin1(const QString& text)
{
    // Each character must have a code of 255 or less; checking this before toLatin1 keeps that
    // conversion from altering characters the recognizer would then see.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

void TForm1::AddaEntry1Click()
{
    if (m_scanRunning)
        return;
    const QString text = Dialogs::input(this, QStringLiteral("Email Sorvane Pro"), QStringLiteral("Add to list"));
    if (text.isEmpty())
        return;
    startpro();
    // Only a Latin-1 text that Recognizer::checkstring accepts goes in, and an address already
    // present is skipped, so duplicates never reach the list from here.
    if (fitsLatin1(text) && Recognizer::checkstring(text.toLatin1())) {
        if (!containsAddress(text))
            listbox1->addItem(text);
        endpro();
    } else {
        Dialogs::notice(this, QStringLiteral("Entry was invalid"));
    }
    endpro();
    // The status is refreshed and the Listmax warning checked on both paths, after a valid add and
    // after a rejection.
    Displaystatus();
    warnIfOverListmax();
}

// A binary search that relies on the list being sorted by m_order, the comparator buildLayout
// gives it. With five entries: mid is 2; if that entry orders before text, low becomes 3 and mid
// 4; if entry 4 orders after, high becomes 4 and mid 3, and so on until low meets high.
bool TForm1::containsAddress(const QString& text) const
{
    qsizetype low = 0;
    qsizetype high = listbox1->count();
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        const int order = m_order.compare(QStringView(listbox1->item(int(mid))), QStringView(text));
        if (order == 0)
            return true;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

// Compares with Listmax as stored: a value below 1 warns of any entry (the scan alone reads such
// a value as 30000).
void TForm1::warnIfOverListmax()
{
    int listmax = 0;
    // A Listmax that does not parse as an integer gets its own notice instead of a comparison.
    if (!toInteger(m_pref.Listmax, &listmax))
        Dialogs::notice(this, notIntegerMessage(m_pref.Listmax));
    else if (m_addressCount > listmax)
        Dialogs::notice(this, QStringLiteral("Your List may be trunacated on your next scan"));
}

void TForm1::Delete1Click()
{
    if (!m_scanRunning && m_selectedCount > 0 &&
        Dialogs::confirm(this, QStringLiteral("Remove Selected Items")) == Dialogs::Answer::Yes) {
        startpro();
        fixup();
        Form2->show();
        // The count is taken once; the selection vector is indexed up to count - 1, so it must
        // hold at least that many entries.
        const int count = m_addressCount;
        updateform(true, count, 0, QStringLiteral("Deleting Records....Please Wait"));
        const QStringList items = listbox1->items();
        const std::vector<bool> selected = listbox1->selection();
        QStringList keep;
        // Walking backwards lets the gauge run from 1 to count but collects survivors in reverse:
        // with a, b, c and b selected, keep becomes c, a, and the reverse below restores a, c.
        for (int i = count - 1; i >= 0; --i) {
            Form2->setGaugePosition(count - i);
            if (!selected[size_t(i)])
                keep.append(items[i]);
        }
        std::reverse(keep.begin(), keep.end());
        updateform(false, count, 0, QStringLiteral("Rebuilding Indexes...Please Wait"));
        // The survivors replace the whole list inside one beginUpdate/endUpdate pair instead of
        // rows being removed one by one.
        listbox1->clear();
        listbox1->beginUpdate();
        listbox1->addItems(keep);
        listbox1->endUpdate();
        Form2->hide();
        endpro();
    }
    Displaystatus();
}

void TForm1::FindDialog1Find()
{
    if (m_scanRunning || m_addressCount == 0)
        return;
    const QString text =
        Dialogs::input(this, QStringLiteral("Select All With?"), QStringLiteral("Enter text to search for"));
    fixup();
    startpro();
    if (!text.isEmpty()) {
        listbox1->beginUpdate();
        Form2->show();
        const int count = m_addressCount;
        updateform(true, count, 0, QStringLiteral("Searching Records...Please Wait"));
        const QStringList items = listbox1->items();
        // Every entry's selection is rewritten: entries without the text are deselected even if
        // they were selected before. The match is a case-sensitive substring test.
        std::vector<bool> selected(size_t(count), false);
        for (int i = count - 1; i >= 0; --i) {
            Form2->setGaugePosition(count - i);
            selected[size_t(i)] = items[i].contains(text, Qt::CaseSensitive);
        }
        listbox1->setSelection(selected);
        listbox1->endUpdate();
        Form2->hide();
    }
    Displaystatus();
    endpro();
}

void TForm1::ClearSelection1Click()
{
    if (m_scanRunning || m_selectedCount == 0)
        return;
    // Clearing skips the final fixup that inverting and selecting all run.
    runSelectionLoop(
        QStringLiteral("Clearing Selection....Please Wait"), [](bool) { return false; }, false);
}

void TForm1::InvertSelection1Click()
{
    if (m_scanRunning || m_addressCount == 0)
        return;
    runSelectionLoop(
        QStringLiteral("Inverting Selection....Please Wait"), [](bool was) { return !was; }, true);
}

void TForm1::SelectAll1Click()
{
    if (m_scanRunning || m_addressCount == 0)
        return;
    runSelectionLoop(
        QStringLiteral("Selecting All....Please Wait"), [](bool) { return true; }, true);
}

// The bulk selection family: the loop runs from the last entry to the first with the gauge, and
// the list takes the resulting selection in one step.
void TForm1::runSelectionLoop(const QString& message, const std::function<bool(bool)>& action, bool withFixup)
{
    startpro();
    listbox1->beginUpdate();
    Form2->show();
    const int count = m_addressCount;
    updateform(true, count, 0, message);
    std::vector<bool> selected = listbox1->selection();
    // Padding with false covers a selection vector shorter than the count, so every index the loop
    // touches exists.
    selected.resize(size_t(count), false);
    for (int i = count - 1; i >= 0; --i) {
        selected[size_t(i)] = action(selected[size_t(i)]);
        Form2->setGaugePosition(count - i);
    }
    listbox1->setSelection(selected);
    listbox1->endUpdate();
    Form2->hide();
    if (withFixup)
        fixup();
    Displaystatus();
    endpro();
}

} // namespace sorvane
