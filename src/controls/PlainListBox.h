#pragma once

#include <QKeySequence>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace sorvane {

class TListBoxModel;
class TListBoxDelegate;
class TListBoxSelectionModel;

// The plain list box under the program's two list controls: a list of texts shown in one
// column or in several columns side by side (items flow top to bottom, then into the next
// column; sideways scrolling by columns), optionally kept sorted by a comparator of the
// owner, with a cheap per-item selection and suspended redrawing.
//
// The selection is mirrored in a bit vector with a running count, so that reading it never
// walks the selection model's ranges, and whole selections are applied in one step.
class TListBox : public QListView {
    Q_OBJECT
public:
    // <0, 0, >0 like strcmp.
    using Compare = std::function<int(QStringView, QStringView)>;

    explicit TListBox(QWidget* parent = nullptr);
    ~TListBox() override;

    // Items.
    int count() const;
    QString item(int index) const;
    QStringList items() const;
    // Appends, or puts the text at its sorted place when sorted; returns its index.
    int addItem(const QString& text);
    // Adds many at once (one model change); sorted lists merge them in.
    void addItems(const QStringList& texts);
    // Inserts at an index; in a sorted list the text goes to its sorted place instead.
    int insertItem(int index, const QString& text);
    void removeItem(int index);
    void setItemText(int index, const QString& text);
    void clear();

    // Sorting. Without a comparator the order ignores letter case.
    void setSorted(bool sorted, Compare compare = {});
    bool isSorted() const { return m_sorted; }

    // Layout. 0 columns: one column that scrolls vertically, horizontally up to the
    // horizontal extent. n columns: n columns of equal width share the list's width.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // The wanted item height; fonts taller than it get their own height.
    void setItemHeight(int height);
    int itemHeight() const;
    // The width the list can scroll sideways to in a one-column list (0: no extent).
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return m_extent; }
    // Tab stops in pixels used when drawing; empty: the default stops.
    void setTabPositions(const QList<int>& pixels);
    QList<int> tabPositions() const { return m_tabPositions; }

    // Keys bound to the owner's commands. The list leaves them to the commands and never acts on
    // them itself: one that reaches the list (its command is disabled) does nothing.
    void setCommandKeys(const QList<QKeySequence>& keys) { m_commandKeys = keys; }

    // Redrawing is suspended between the outermost pair and done once at its end.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    // Selection.
    int itemIndex() const;
    void setItemIndex(int index);
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    int selCount() const { return m_selCount; }
    std::vector<bool> selection() const { return m_selected; }
    // Selects exactly the rows whose flag is set (missing flags count as not selected).
    void setSelection(const std::vector<bool>& selected);
    void selectAll() override;
    void clearSelection();
    void invertSelection();

signals:
    // The user changed the selection with the mouse or the keyboard. Changes made by
    // code do not raise it.
    void userSelectionChanged();

protected:
    // The view's own selection by rectangle stays in reach beside the selection by row flags.
    using QListView::setSelection;

    // Item hooks for the extent keeping of derived lists; each runs after the change.
    virtual void itemsAdded(const QStringList& texts) { Q_UNUSED(texts); }
    virtual void itemDeleted() {}
    virtual void itemsCleared() {}
    virtual void itemReplaced(const QString& text) { Q_UNUSED(text); }
    virtual void fontChanged() {}
    // The one-column layout is about to use the horizontal extent.
    virtual void extentNeeded() {}

    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CodeChange;
    friend class UserInput;
    void mirrorSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void applyLayout();
    int compareTexts(QStringView a, QStringView b) const;
    int sortedPlace(const QString& text) const;
    int insertAt(int row, const QString& text);
    void mergeSorted(QStringList texts);
    void replaceAll(QStringList texts, std::vector<bool> selected);
    void finishUserInput();
    bool isCommandKey(const QKeyEvent& event) const;
    void rowsChanged();

    TListBoxModel* m_model;
    TListBoxDelegate* m_delegate;
    TListBoxSelectionModel* m_selectionModel;
    std::vector<bool> m_selected;
    int m_selCount = 0;
    bool m_sorted = false;
    Compare m_compare;
    int m_columns = 0;
    int m_itemHeight = 13;
    int m_extent = 0;
    QList<int> m_tabPositions;
    QList<QKeySequence> m_commandKeys;
    int m_updateDepth = 0;
    int m_codeDepth = 0;
    int m_inputDepth = 0;
    bool m_userChanged = false;
};

} // namespace sorvane
