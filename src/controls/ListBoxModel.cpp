/*
 * Holds the list's texts in a flat, one-column model. Each change sends one Qt model notification:
 * a row insertion for a whole batch, a removal, a data change or a full reset.
 */
#include "controls/ListBoxModel.h"

namespace sorvane {

int TListBoxModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows, which keeps the model a flat list.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Other roles return nothing, so the view gets no icons, colours or fonts from the model.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_items.at(index.row());
    return {};
}

void TListBoxModel::insertItems(int row, const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    beginInsertRows(QModelIndex(), row, row + int(texts.size()) - 1);
    // Appending at the end avoids rebuilding the list; an insertion inside it joins the front
    // part, the new texts and the rest.
    if (row == m_items.size())
        m_items.append(texts);
    else
        m_items = m_items.mid(0, row) + texts + m_items.mid(row);
    endInsertRows();
}

void TListBoxModel::removeItem(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_items.removeAt(row);
    endRemoveRows();
}

void TListBoxModel::setItemText(int row, const QString& text)
{
    m_items[row] = text;
    const QModelIndex changed = index(row);
    // Only the display and edit roles change, so the view updates just that row's text.
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void TListBoxModel::resetItems(QStringList texts)
{
    beginResetModel();
    m_items = std::move(texts);
    endResetModel();
}

} // namespace sorvane
