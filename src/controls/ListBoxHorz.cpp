/*
 * Keeps the list's horizontal extent equal to its widest item plus one "X" of margin. Item hooks
 * from TListBox queue added texts or flag a full re-measure. A one-column list measures at once,
 * and a list in columns waits until ScrollWidth, setScrollWidth or extentNeeded calls
 * measurePending. Reading the extent therefore always settles any pending measuring first.
 */
#include "controls/ListBoxHorz.h"

#include <QEvent>
#include <QFontMetrics>

#include <utility>

namespace sorvane {

TListBoxHorz::TListBoxHorz(QWidget* parent) : TListBox(parent) {}

int TListBoxHorz::ItemExtent(const QString& text) const
{
    return QFontMetrics(font()).horizontalAdvance(text + QLatin1Char('X'));
}

int TListBoxHorz::ItemExtent(const char* text) const
{
    return ItemExtent(QString::fromLatin1(text));
}

int TListBoxHorz::ScrollWidth() const
{
    measurePending();
    return horizontalExtent();
}

void TListBoxHorz::setScrollWidth(int pixels)
{
    measurePending();
    setHorizontalExtent(pixels);
}

void TListBoxHorz::measurePending() const
{
    // A pending deletion means the widest item may be gone, so every item is measured again;
    // measuring only the queue could leave the extent too wide.
    if (m_remeasure) {
        const_cast<TListBoxHorz*>(this)->measureAll();
        return;
    }
    if (m_unmeasured.isEmpty())
        return;
    // The queue is emptied before measuring, so a call during the measuring finds nothing left to
    // do.
    const QStringList texts = std::exchange(m_unmeasured, {});
    int widest = horizontalExtent();
    for (const QString& text : texts)
        widest = std::max(widest, ItemExtent(text));
    // Additions can only widen, so the extent is never narrowed here.
    if (widest > horizontalExtent())
        const_cast<TListBoxHorz*>(this)->setHorizontalExtent(widest);
}

void TListBoxHorz::RecalcScrollWidth()
{
    measureAll();
}

void TListBoxHorz::itemDeleted()
{
    m_unmeasured.clear();
    m_remeasure = true;
    if (columns() == 0)
        measureAll();
}

void TListBoxHorz::measureAll()
{
    m_unmeasured.clear();
    // The pending state is reset before setScrollWidth, whose own measurePending call then returns
    // at once instead of measuring again.
    m_remeasure = false;
    int widest = 0;
    for (const QString& text : items())
        widest = std::max(widest, ItemExtent(text));
    setScrollWidth(widest);
}

void TListBoxHorz::WidenScrollWidth(const QString& text)
{
    const int width = ItemExtent(text);
    if (width > ScrollWidth())
        setScrollWidth(width);
}

void TListBoxHorz::itemsAdded(const QStringList& texts)
{
    m_unmeasured.append(texts);
    if (columns() == 0)
        measurePending();
}

void TListBoxHorz::itemsCleared()
{
    m_unmeasured.clear();
    m_remeasure = false;
    // An empty list needs no width, so no measuring is needed.
    setHorizontalExtent(0);
}

void TListBoxHorz::itemReplaced(const QString& text)
{
    // A replacement is a deletion followed by an insertion.
    itemDeleted();
    itemsAdded({text});
}

bool TListBoxHorz::event(QEvent* event)
{
    // Polish and a window id change both count as the window being created, so the tag can be
    // reset more than once for one control.
    if (event->type() == QEvent::Polish || event->type() == QEvent::WinIdChange)
        windowCreated();
    return TListBox::event(event);
}

void TListBoxHorz::windowCreated()
{
    m_about = 0.99;
}

} // namespace sorvane
