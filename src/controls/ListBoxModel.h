#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace sorvane {

// The items of a list box: plain texts, one per row. Each change is one model
// notification, however many rows it touches.
class TListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& items() const { return m_items; }
    const QString& item(int row) const { return m_items.at(row); }

    void insertItems(int row, const QStringList& texts);
    void removeItem(int row);
    void setItemText(int row, const QString& text);
    // Replaces everything in one reset.
    void resetItems(QStringList texts);

private:
    QStringList m_items;
};

} // namespace sorvane
