#pragma once

#include <QItemSelectionModel>

#include <utility>
#include <vector>

namespace sorvane {

// The selection model of a list box. QItemSelectionModel compares every old range with
// every new one when a selection changes, which takes seconds when an alternating
// selection of thousands of rows meets one long range (Shift+End). This one works out
// each new selection on row flags instead and hands it to the base class in two cheap
// steps: clear, then select the runs of selected rows.
//
// Like the base class it keeps a committed selection and a current one (the rows since
// the anchor of a Shift selection), so that Shift+click and Shift+arrow replace only the
// current part.
class TListBoxSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit TListBoxSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void reset() override;

    // Selected rows as flags.
    const std::vector<bool>& rows() const { return m_visible; }
    // Makes exactly these rows the selection (missing flags: not selected), all committed.
    void assign(std::vector<bool> rows);
    // Takes these flags as the committed selection without changing what is selected;
    // used after rows were inserted or removed.
    void resync(std::vector<bool> rows);

private:
    using RowRanges = std::vector<std::pair<int, int>>;
    std::vector<bool> applied(const std::vector<bool>& base) const;
    void show(std::vector<bool> rows);

    std::vector<bool> m_committed;
    std::vector<bool> m_visible;
    RowRanges m_current;
    QItemSelectionModel::SelectionFlags m_currentCommand = QItemSelectionModel::NoUpdate;
};

} // namespace sorvane
