#pragma once

#include <QStyledItemDelegate>

namespace sorvane {

class TListBox;

// Draws one list-box item: the style's background and selection, then the text in one
// line with its tabs expanded at the list's tab stops. Every item has the same size: one
// column's width (or the horizontal extent in a one-column list) by the item height.
class TListBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TListBoxDelegate(TListBox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The item size in the list's current layout.
    QSize itemSize() const;

private:
    TListBox* m_list;
};

} // namespace sorvane
