/*
 * Works out list selections on row flags instead of Qt's range lists. select combines the
 * committed flags with the current part, given as row ranges and a command, and show hands the
 * result to the base class as a clear and then a select of runs, both of which reach TListBox
 * through selectionChanged. assign sets the whole selection from code, and resync takes flags
 * after rows move without sending any signal.
 */
#include "controls/ListBoxSelectionModel.h"

namespace sorvane {

namespace {

QItemSelection runsOf(const QAbstractItemModel* model, const std::vector<bool>& rows)
{
    QItemSelection runs;
    const int count = int(rows.size());
    for (int row = 0; row < count; ++row) {
        if (!rows[size_t(row)])
            continue;
        int last = row;
        // Adjacent selected rows become one range: flags 1, 1, 0, 1 give rows 0 to 1 and row 3.
        while (last + 1 < count && rows[size_t(last + 1)])
            ++last;
        runs.append(QItemSelectionRange(model->index(row, 0), model->index(last, 0)));
        row = last;
    }
    return runs;
}

} // namespace

TListBoxSelectionModel::TListBoxSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

std::vector<bool> TListBoxSelectionModel::applied(const std::vector<bool>& base) const
{
    std::vector<bool> rows = base;
    for (const auto& [first, last] : m_current) {
        for (int row = first; row <= last; ++row) {
            // Toggle is tested before Deselect and Select, so a command that combines them acts as
            // a toggle.
            if (m_currentCommand & QItemSelectionModel::Toggle)
                rows[size_t(row)] = !rows[size_t(row)];
            else if (m_currentCommand & QItemSelectionModel::Deselect)
                rows[size_t(row)] = false;
            else if (m_currentCommand & QItemSelectionModel::Select)
                rows[size_t(row)] = true;
        }
    }
    return rows;
}

void TListBoxSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || !model())
        return;
    const size_t count = size_t(model()->rowCount());
    // The flags follow the model's row count before anything is applied, so every row index below
    // is in range.
    m_committed.resize(count, false);
    m_visible.resize(count, false);
    if (command & QItemSelectionModel::Clear) {
        m_committed.assign(count, false);
        m_current.clear();
    }
    // Without Current, the previous current part becomes committed, so the next Shift selection
    // starts from it instead of replacing it.
    if (!(command & QItemSelectionModel::Current)) {
        m_committed = applied(m_committed);
        m_current.clear();
    }
    // With Current and a new command, only the current part is replaced: a Shift+click nearer the
    // anchor drops the rows the earlier one had added.
    if (command & (QItemSelectionModel::Toggle | QItemSelectionModel::Select | QItemSelectionModel::Deselect)) {
        m_currentCommand = command;
        m_current.clear();
        for (const QItemSelectionRange& range : selection) {
            const int first = std::max(0, range.top());
            const int last = std::min(int(count) - 1, range.bottom());
            // Ranges from another model or wholly outside the rows are dropped, and the rest are
            // clamped to the row count.
            if (range.isValid() && range.model() == model() && first <= last)
                m_current.emplace_back(first, last);
        }
    }
    show(applied(m_committed));
}

void TListBoxSelectionModel::show(std::vector<bool> rows)
{
    // An unchanged selection sends no signal.
    if (rows == m_visible)
        return;
    const bool hadSelection = std::find(m_visible.begin(), m_visible.end(), true) != m_visible.end();
    m_visible = std::move(rows);
    // Each step has an empty side, so the base class reports it without comparing ranges.
    if (hadSelection)
        QItemSelectionModel::select(QItemSelection(), QItemSelectionModel::Clear);
    const QItemSelection runs = runsOf(model(), m_visible);
    if (!runs.isEmpty())
        QItemSelectionModel::select(runs, QItemSelectionModel::Select);
}

void TListBoxSelectionModel::reset()
{
    QItemSelectionModel::reset();
    m_committed.clear();
    m_visible.clear();
    m_current.clear();
    m_currentCommand = QItemSelectionModel::NoUpdate;
}

void TListBoxSelectionModel::assign(std::vector<bool> rows)
{
    const size_t count = model() ? size_t(model()->rowCount()) : 0;
    // The flags are padded or cut to the row count, and all of them become committed, with no
    // current part left over.
    rows.resize(count, false);
    m_committed = rows;
    m_current.clear();
    m_currentCommand = QItemSelectionModel::NoUpdate;
    // The shown flags get the right length before show compares them with the new ones.
    m_visible.resize(count, false);
    show(std::move(rows));
}

void TListBoxSelectionModel::resync(std::vector<bool> rows)
{
    // Both copies take the flags and the base class is not called, so no selectionChanged follows;
    // the next select starts from these flags.
    m_committed = rows;
    m_visible = std::move(rows);
    m_current.clear();
    m_currentCommand = QItemSelectionModel::NoUpdate;
}

} // namespace sorvane
