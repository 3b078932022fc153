/*
 * Test helpers for the main window. ShowCounter counts Show events on a widget through an event
 * filter. UnexpectedDialogGuard checks every 100 ms for an active modal widget, then records its
 * title and closes it. setList and selectedRows write rows to the address list and read them back.
 */
#include "GuiTestHelpers.h"

#include "controls/ListBox.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace sorvane::test {

ShowCounter::ShowCounter(QWidget* watched)
{
    watched->installEventFilter(this);
}

bool ShowCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        ++shows;
    // Only counts, then passes the event on, so the watched widget still handles it.
    return QObject::eventFilter(watched, event);
}

UnexpectedDialogGuard::UnexpectedDialogGuard()
{
    m_timer.setInterval(100);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen.append(modal->windowTitle());
            // The title is recorded before closing, so a test can report from seen which dialog
            // came up.
            modal->close();
        }
    });
    m_timer.start();
}

void setList(TForm1& form, const QStringList& items, const Rows& selected)
{
    form.addressList()->clear();
    form.addressList()->addItems(items);
    for (int row : selected)
        form.addressList()->setSelected(row, true);
    // Called after the selection is applied, so the status display reflects the chosen rows.
    form.Displaystatus();
}

Rows selectedRows(const TForm1& form)
{
    Rows rows;
    for (int i = 0; i < form.addressList()->count(); ++i)
        if (form.addressList()->isSelected(i))
            rows.append(i);
    return rows;
}

} // namespace sorvane::test
