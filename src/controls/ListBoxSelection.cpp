/*
 * Keeps TListBox's selected flags in step with the selection model and sets the selection through
 * it. Each selection change reaches mirrorSelection, which updates m_selected and m_selCount and
 * decides whether to report it. The setters run inside a CodeChange and write through the
 * selection model, so m_selected changes only in mirrorSelection.
 */
#include "controls/PlainListBox.h"

#include "controls/ListBoxGuards.h"
#include "controls/ListBoxModel.h"
#include "controls/ListBoxSelectionModel.h"

namespace sorvane {

namespace {

bool selectsOne(QAbstractItemView::SelectionMode mode)
{
    return mode == QAbstractItemView::SingleSelection;
}

} // namespace

void TListBox::mirrorSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    const int rows = int(m_selected.size());
    for (const QItemSelectionRange& range : deselected) {
        // Ranges are clamped to the rows the flags cover, and a flag is counted only when it
        // actually changes, so m_selCount stays equal to the number of true flags.
        for (int row = std::max(0, range.top()); row <= range.bottom() && row < rows; ++row) {
            if (m_selected[size_t(row)]) {
                m_selected[size_t(row)] = false;
                --m_selCount;
            }
        }
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = std::max(0, range.top()); row <= range.bottom() && row < rows; ++row) {
            if (!m_selected[size_t(row)]) {
                m_selected[size_t(row)] = true;
                ++m_selCount;
            }
        }
    }
    // During user input the report waits for the end of the event; outside both input and code
    // changes it goes out at once; inside a code change nothing is reported.
    if (m_inputDepth > 0)
        m_userChanged = true;
    else if (m_codeDepth == 0)
        emit userSelectionChanged();
}

int TListBox::itemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListBox::setItemIndex(int index)
{
    CodeChange change(*this);
    const QModelIndex target = index >= 0 && index < count() ? m_model->index(index) : QModelIndex();
    if (selectsOne(selectionMode())) {
        // An out-of-range index leaves no current row, and the old selection is cleared here.
        if (!target.isValid())
            selectionModel()->clearSelection();
        // In a single-selection list moving the current row also selects it.
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    } else {
        // In other modes only the current row moves and the selection stays as it is.
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    }
}

bool TListBox::isSelected(int index) const
{
    return index >= 0 && index < int(m_selected.size()) && m_selected[size_t(index)];
}

void TListBox::setSelected(int index, bool selected)
{
    if (index < 0 || index >= count() || isSelected(index) == selected)
        return;
    CodeChange change(*this);
    QItemSelectionModel::SelectionFlags how = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (selected && selectsOne(selectionMode()))
        how = QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(m_model->index(index), how);
}

void TListBox::setSelection(const std::vector<bool>& selected)
{
    CodeChange change(*this);
    // Flags beyond the row count are ignored and missing ones mean unselected.
    std::vector<bool> rows(size_t(count()), false);
    for (size_t row = 0; row < rows.size() && row < selected.size(); ++row) {
        if (!selected[row])
            continue;
        rows[row] = true;
        // A single-selection list keeps only the first flagged row: flags 0, 1, 1 select row 1.
        if (selectsOne(selectionMode()))
            break;
    }
    m_selectionModel->assign(std::move(rows));
}

void TListBox::rowsChanged()
{
    m_selectionModel->resync(m_selected);
}

void TListBox::selectAll()
{
    if (selectsOne(selectionMode()) || selectionMode() == QAbstractItemView::NoSelection)
        return;
    setSelection(std::vector<bool>(size_t(count()), true));
}

void TListBox::clearSelection()
{
    // When nothing is selected this skips the call to setSelection.
    if (m_selCount == 0)
        return;
    setSelection({});
}

void TListBox::invertSelection()
{
    std::vector<bool> inverted = m_selected;
    // In a single-selection list setSelection keeps only the first row of the inverted flags.
    inverted.flip();
    setSelection(inverted);
}

} // namespace sorvane
