/*
 * Changes the list's items. Texts live in the model; m_selected keeps one selected flag per row
 * and m_selCount counts the true ones. Each change runs inside a CodeChange, so the selection
 * signals it sets off are not reported as the user's. After rows are added or removed, rowsChanged
 * hands m_selected to the selection model, and the subclass hooks itemsAdded, itemDeleted,
 * itemsCleared and itemReplaced are told what changed. A sorted list places texts with
 * compareTexts.
 */
#include "controls/PlainListBox.h"

#include "controls/ListBoxGuards.h"
#include "controls/ListBoxModel.h"

#include <algorithm>
#include <numeric>

namespace sorvane {

int TListBox::count() const
{
    return m_model->rowCount();
}

QString TListBox::item(int index) const
{
    return index >= 0 && index < count() ? m_model->item(index) : QString();
}

QStringList TListBox::items() const
{
    return m_model->items();
}

int TListBox::compareTexts(QStringView a, QStringView b) const
{
    // Without a custom comparison, texts compare case-insensitively.
    return m_compare ? m_compare(a, b) : a.compare(b, Qt::CaseInsensitive);
}

int TListBox::sortedPlace(const QString& text) const
{
    // After any equal entries, so that equal texts keep the order they were added in.
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // For items a, b, b, c and text "b": middle 2 is "b", so low becomes 3; middle 3 is "c",
        // so high becomes 3; the text goes in at 3, after both "b"s.
        if (compareTexts(m_model->item(middle), text) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int TListBox::insertAt(int row, const QString& text)
{
    CodeChange change(*this);
    // The new row's flag is inserted at the same place as the text, so m_selected stays one flag
    // per model row, and the new row is not selected.
    m_selected.insert(m_selected.begin() + row, false);
    m_model->insertItems(row, {text});
    rowsChanged();
    itemsAdded({text});
    return row;
}

int TListBox::addItem(const QString& text)
{
    // A sorted list ignores where the caller wanted the text.
    return insertAt(m_sorted ? sortedPlace(text) : count(), text);
}

int TListBox::insertItem(int index, const QString& text)
{
    if (m_sorted)
        return addItem(text);
    // Out-of-range indexes are clamped: -5 inserts first and 100 in a 3-item list inserts last.
    return insertAt(std::clamp(index, 0, count()), text);
}

void TListBox::addItems(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    CodeChange change(*this);
    QStringList incoming = texts;
    const auto less = [this](const QString& a, const QString& b) { return compareTexts(a, b) < 0; };
    // Stable sorting keeps equal incoming texts in the order given.
    if (m_sorted && !std::is_sorted(incoming.cbegin(), incoming.cend(), less))
        std::stable_sort(incoming.begin(), incoming.end(), less);
    // A batch that sorts at or after the current last item is appended in one insertion; otherwise
    // it is merged. With items a, b and a batch b, c, "b" <= "b" and the batch is appended; with
    // items a, c and a batch b, it is merged.
    if (!m_sorted || count() == 0 || compareTexts(m_model->items().last(), incoming.first()) <= 0) {
        const int row = count();
        m_selected.insert(m_selected.end(), size_t(incoming.size()), false);
        m_model->insertItems(row, incoming);
        rowsChanged();
    } else {
        mergeSorted(incoming);
    }
    itemsAdded(incoming);
}

void TListBox::mergeSorted(QStringList texts)
{
    const QStringList& existing = m_model->items();
    QStringList merged;
    merged.reserve(existing.size() + texts.size());
    std::vector<bool> selected;
    selected.reserve(size_t(merged.capacity()));
    qsizetype old = 0;
    qsizetype added = 0;
    while (old < existing.size() || added < texts.size()) {
        const bool takeNew =
            old == existing.size() || (added < texts.size() && compareTexts(texts.at(added), existing.at(old)) < 0);
        if (takeNew) {
            merged.append(texts.at(added++));
            selected.push_back(false);
        } else {
            selected.push_back(m_selected[size_t(old)]);
            merged.append(existing.at(old++));
        }
    }
    replaceAll(std::move(merged), std::move(selected));
}

void TListBox::replaceAll(QStringList texts, std::vector<bool> selected)
{
    CodeChange change(*this);
    // The reset drops the view's selection, so flags and count start from nothing and are rebuilt
    // below from the saved flags.
    m_model->resetItems(std::move(texts));
    m_selected.assign(size_t(count()), false);
    m_selCount = 0;
    rowsChanged();
    // setSelection runs only when something was selected; the selection change it causes updates
    // m_selected and m_selCount through mirrorSelection.
    if (std::find(selected.begin(), selected.end(), true) != selected.end())
        setSelection(selected);
}

void TListBox::removeItem(int index)
{
    if (index < 0 || index >= count())
        return;
    CodeChange change(*this);
    m_model->removeItem(index);
    // The selection model may already have reported the row as deselected.
    if (m_selected[size_t(index)])
        --m_selCount;
    m_selected.erase(m_selected.begin() + index);
    rowsChanged();
    itemDeleted();
}

void TListBox::setItemText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    if (m_sorted) {
        // The text may belong elsewhere now: out, then in at its place.
        removeItem(index);
        addItem(text);
        return;
    }
    CodeChange change(*this);
    m_model->setItemText(index, text);
    itemReplaced(text);
}

void TListBox::clear()
{
    CodeChange change(*this);
    m_model->resetItems({});
    m_selected.clear();
    m_selCount = 0;
    rowsChanged();
    itemsCleared();
}

void TListBox::setSorted(bool sorted, Compare compare)
{
    // The comparison is stored even when sorting is turned off, and used again if sorting is
    // turned on later.
    m_compare = std::move(compare);
    m_sorted = sorted;
    if (!m_sorted || count() < 2)
        return;
    // Row numbers are sorted instead of texts so each row's selected flag can follow its text to
    // the new place.
    std::vector<int> order(static_cast<size_t>(count()));
    std::iota(order.begin(), order.end(), 0);
    const QStringList& current = m_model->items();
    const auto less = [&](int a, int b) { return compareTexts(current.at(a), current.at(b)) < 0; };
    if (std::is_sorted(order.begin(), order.end(), less))
        return;
    std::stable_sort(order.begin(), order.end(), less);
    QStringList texts;
    texts.reserve(current.size());
    std::vector<bool> selected;
    selected.reserve(order.size());
    for (int row : order) {
        texts.append(current.at(row));
        selected.push_back(m_selected[size_t(row)]);
    }
    replaceAll(std::move(texts), std::move(selected));
}

} // namespace sorvane
