/*
 * Draws and sizes list-box items for TListBox. The style paints each item's background, selection
 * and focus with the text removed, and then the text is drawn in one line, expanding tabs at the
 * list's tab positions. Every item gets the same size from itemSize, which reads the list's
 * columns, viewport width, horizontal extent and item height.
 */
#include "controls/ListBoxDelegate.h"

#include "controls/PlainListBox.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

namespace sorvane {

namespace {

constexpr int textMargin = 2;

} // namespace

TListBoxDelegate::TListBoxDelegate(TListBox* list) : QStyledItemDelegate(list), m_list(list) {}

void TListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString text = item.text;
    // The text is taken out so the style draws only the background, selection and focus frame; the
    // text is drawn below with tab stops the style would not use.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = item.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setWrapMode(QTextOption::NoWrap);
    // Tab positions are whole pixels from the list, converted to the qreal array QTextOption
    // takes; with no positions the default tab spacing applies.
    const QList<int> stops = m_list->tabPositions();
    if (!stops.isEmpty()) {
        QList<qreal> positions;
        positions.reserve(stops.size());
        for (int stop : stops)
            positions.append(stop);
        layout.setTabArray(positions);
    }
    painter->save();
    // Clipping keeps text wider than the cell from spilling into the next column.
    painter->setClipRect(item.rect);
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRectF(item.rect.adjusted(textMargin, 0, 0, 0)), text, layout);
    painter->restore();
}

QSize TListBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    return itemSize();
}

QSize TListBoxDelegate::itemSize() const
{
    const int viewportWidth = m_list->viewport()->width();
    // With columns the viewport is split evenly: a 300 px viewport with 3 columns gives 100 px
    // items. With none the item is as wide as the extent but never narrower than the viewport: an
    // extent of 450 gives 450 and an extent of 0 gives 300.
    const int width =
        m_list->columns() > 0 ? viewportWidth / m_list->columns() : std::max(m_list->horizontalExtent(), viewportWidth);
    // At least 1 px wide, even when the viewport has no width yet.
    return {std::max(1, width), m_list->itemHeight()};
}

} // namespace sorvane
